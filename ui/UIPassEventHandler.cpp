/*
 * Raycasts at the pointer's position and sends the event again to those hit objects that `goList`
 * names.
 */
#include "ui/UIPassEventHandler.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/ScrollRect.h"

namespace dh {
namespace {

// The search begins at the object itself, so its own ScrollRect wins over an ancestor's.
engine::ScrollRect* EnclosingScrollView(engine::GameObject& go) {
    for (engine::Transform* t = &go.GetTransform(); t; t = t->Parent())
        if (auto* scroll = t->GetGameObject().GetComponent<engine::ScrollRect>()) return scroll;
    return nullptr;
}

}  // namespace

bool UIPassEventHandler::InList(const engine::GameObject* go) const {
    return std::any_of(goList.begin(), goList.end(), [go](const auto& r) { return r.Get() == go; });
}

void UIPassEventHandler::PassEvent(engine::PointerEventData& data, engine::UiEventKind kind) {
    const auto hits = engine::EventSystem::RaycastAll(data.position);
    // A view found here stays in `goList`, so later events skip the search; without one, each
    // event searches again.
    if (goList.empty())
        if (auto* scroll = EnclosingScrollView(GetGameObject()))
            goList.emplace_back(&scroll->GetGameObject());
    const engine::GameObject* current = data.pointerCurrentRaycast.gameObject.Get();
    for (const engine::RaycastResult& hit : hits) {
        engine::GameObject* go = hit.gameObject.Get();
        // The null test must precede InList, which would match null against a dead handle.
        if (go && go != current && InList(go)) engine::ExecuteEvents::Execute(go, data, kind);
    }
}

}  // namespace dh
