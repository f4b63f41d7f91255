/*
 * Turns the mouse state of each frame into UI events for the objects under the pointer. A frame
 * hook runs Process, which raycasts, takes the front hit and passes it through move, press, drag
 * and release in that order. These steps share data_, which carries the press and drag targets
 * from one frame to the next, and handlers receive that same object.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Services.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Input.h"

namespace dh::engine {
namespace {

// A nested batch can be hit through its own raycaster or the root canvas's; canvases between the
// two are not asked.
bool Raycastable(Canvas& batch) {
    auto usable = [](const Canvas& c) {
        auto* r = c.GetGameObject().GetComponent<GraphicRaycaster>();
        return r && r->Enabled();
    };
    return usable(batch) || usable(*batch.RootCanvas());
}

// From the object itself up to its root; empty for null.
std::vector<GameObject*> Chain(GameObject* go) {
    std::vector<GameObject*> chain;
    for (Transform* t = go ? &go->GetTransform() : nullptr; t; t = t->Parent())
        chain.push_back(&t->GetGameObject());
    return chain;
}

// The enabled event systems of an engine, in the order they were enabled.
struct EnabledEventSystems {
    std::vector<EventSystem*> list;
};

EnabledEventSystems& EnabledSystems() {
    return Services::Current().Get<EnabledEventSystems>();
}

}  // namespace

// The system enabled first is the current one; when it is disabled, the next in the list takes
// over.
EventSystem* EventSystem::Current() {
    const auto& list = EnabledSystems().list;
    return list.empty() ? nullptr : list.front();
}

void EventSystem::OnEnable() {
    EnabledSystems().list.push_back(this);
    hook_ = Engine::Current().AddFrameHook(FrameHook::BeforeUpdate, [this] { Process(); });
}

void EventSystem::OnDisable() {
    std::erase(EnabledSystems().list, this);
    Engine::Current().RemoveFrameHook(hook_);
    hook_ = 0;
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 screen) {
    // Hit boxes derive from the root canvas rectangles, so these must match the screen size before
    // graphics are placed.
    Canvas::UpdateScreenLayouts();
    std::vector<RaycastResult> hits;
    auto batches = Canvas::BatchesInDrawOrder();
    // Both loops run against draw order, so the first hit is the topmost graphic. With batches of
    // order 0 and 5, the hits of 5 come first.
    for (auto b = batches.rbegin(); b != batches.rend(); ++b) {
        if (!Raycastable(**b)) continue;
        const auto placed = (*b)->PlacedGraphicsInDrawOrder();
        for (auto p = placed.rbegin(); p != placed.rend(); ++p)
            if (p->graphic->RaycastTarget() && p->graphic->RaycastWithin(screen, p->box, p->clip))
                hits.push_back(
                    {&p->graphic->GetGameObject(), p->graphic, screen, (*b)->SortingOrder()});
    }
    return hits;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (go == selected_.Get()) return;
    // Sent before selected_ changes, so a Deselect handler still finds the old object selected.
    ExecuteEvents::Execute(selected_.Get(), data_, UiEventKind::Deselect);
    selected_ = go;
    ExecuteEvents::Execute(go, data_, UiEventKind::Select);
}

void EventSystem::Process() {
    if (Current() != this) return;  // one event system delivers; a second one waits its turn
    Input::BeginFrame();
    const glm::vec2 position = Input::MousePosition();
    // Needs the previous frame's position, so it comes before the overwrite: from x 100 to 108
    // gives 8.
    data_.delta = position - data_.position;
    data_.position = position;
    const auto hits = RaycastAll(position);
    data_.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    GameObject* over = data_.pointerCurrentRaycast.gameObject.Get();
    ProcessMove(over);
    // Press comes before release, so a button that goes down and up within one frame can still
    // click.
    if (Input::GetMouseButtonDown(0)) ProcessPress(over);
    if (Input::GetMouseButton(0)) ProcessDrag();
    if (Input::GetMouseButtonUp(0)) ProcessRelease(over);
    ExecuteEvents::Execute(selected_.Get(), data_, UiEventKind::UpdateSelected);
}

// Exit for the objects left (from the old one up to the common ancestor), then enter for the
// ones entered (from the new one up).
void EventSystem::ProcessMove(GameObject* over) {
    GameObject* old = data_.pointerEnter.Get();
    if (old == over) return;
    const auto oldChain = Chain(old);
    const auto newChain = Chain(over);
    GameObject* common = nullptr;
    // Walking up from the new object makes the first match the nearest common ancestor. Moving
    // from child B to child C of one parent exits B and enters C, and the parent hears nothing.
    // Without a common ancestor both chains run to their roots.
    for (GameObject* g : newChain)
        if (std::find(oldChain.begin(), oldChain.end(), g) != oldChain.end()) {
            common = g;
            break;
        }
    for (GameObject* g : oldChain) {
        if (g == common) break;
        ExecuteEvents::Execute(g, data_, UiEventKind::PointerExit);
        std::erase_if(data_.hovered,
                      [g](const Ref<GameObject>& h) { return h.Get() == g || h.IsNull(); });
    }
    // Set between the two loops: exit handlers still see the old object in pointerEnter, enter
    // handlers the new one.
    data_.pointerEnter = over;
    for (GameObject* g : newChain) {
        if (g == common) break;
        ExecuteEvents::Execute(g, data_, UiEventKind::PointerEnter);
        data_.hovered.emplace_back(g);
    }
}

void EventSystem::ProcessPress(GameObject* over) {
    data_.eligibleForClick = true;
    data_.dragging = false;
    // ProcessDrag runs later in this same frame; a zero delta keeps it from sending Drag for
    // movement made before the press.
    data_.delta = {0, 0};
    data_.pressPosition = data_.position;
    data_.pointerPressRaycast = data_.pointerCurrentRaycast;
    data_.Reset();
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy(over, data_, UiEventKind::PointerDown);
    // With no PointerDown handler on the way up, the click handler becomes the press target, so
    // ProcessRelease can still match it.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler(over, UiEventKind::PointerClick);
    const double now = Engine::Current().GetTime().realtimeSinceStartup;
    data_.clickCount = pressed && pressed == data_.pointerPress.Get() && now - data_.clickTime < 0.3
                           ? data_.clickCount + 1
                           : 1;
    data_.clickTime = now;
    data_.pointerPress = pressed;
    data_.rawPointerPress = over;
    data_.pointerDrag = ExecuteEvents::GetEventHandler(over, UiEventKind::Drag);
    // A press where nothing handles Select passes null and so clears the selection.
    SetSelectedGameObject(ExecuteEvents::GetEventHandler(over, UiEventKind::Select));
}

void EventSystem::ProcessDrag() {
    GameObject* drag = data_.pointerDrag.Get();
    if (!drag) return;
    const glm::vec2 moved = data_.position - data_.pressPosition;
    // Compares squared lengths: with a threshold of 10, a move of (6, 8) gives 100 against 100 and
    // starts the drag. BeginDrag goes out once per press, as dragging then stays set until
    // release.
    if (!data_.dragging &&
        glm::dot(moved, moved) >= static_cast<float>(dragThreshold_ * dragThreshold_)) {
        ExecuteEvents::Execute(drag, data_, UiEventKind::BeginDrag);
        data_.dragging = true;
    }
    if (!data_.dragging || data_.delta == glm::vec2(0)) return;
    // A button inside a draggable area thus gets PointerUp but no click. If one object takes both
    // press and drag, the press lives on and the release can still click it.
    if (GameObject* press = data_.pointerPress.Get();
        press && press != drag) {  // a drag ends the press
        ExecuteEvents::Execute(press, data_, UiEventKind::PointerUp);
        data_.eligibleForClick = false;
        data_.pointerPress = nullptr;
        data_.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(drag, data_, UiEventKind::Drag);
}

void EventSystem::ProcessRelease(GameObject* over) {
    GameObject* press = data_.pointerPress.Get();
    ExecuteEvents::Execute(press, data_, UiEventKind::PointerUp);
    // A click needs the release to be over the same click handler as the press; releasing
    // elsewhere gives PointerUp alone.
    if (press && data_.eligibleForClick &&
        ExecuteEvents::GetEventHandler(over, UiEventKind::PointerClick) == press)
        ExecuteEvents::Execute(press, data_, UiEventKind::PointerClick);
    if (data_.dragging)
        ExecuteEvents::Execute(data_.pointerDrag.Get(), data_, UiEventKind::EndDrag);
    // Cleared last, because the handlers above read the press and drag targets from data_.
    data_.eligibleForClick = false;
    data_.dragging = false;
    data_.pointerPress = nullptr;
    data_.rawPointerPress = nullptr;
    data_.pointerDrag = nullptr;
}

}  // namespace dh::engine
