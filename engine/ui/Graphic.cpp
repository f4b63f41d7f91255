#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask2D.h"

namespace dh::engine {
namespace {

ScreenBox BoxOf(const RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();
    ScreenBox box{glm::vec2(corners[0]), glm::vec2(corners[0])};
    for (const auto& c : corners) {
        box.min = glm::min(box.min, glm::vec2(c));
        box.max = glm::max(box.max, glm::vec2(c));
    }
    return box;
}

}  // namespace

ScreenBox ScreenBox::Intersect(const ScreenBox& o) const {
    return {glm::max(min, o.min), glm::min(max, o.max)};
}

Canvas* Graphic::GetCanvas() const {
    return GetGameObject().GetComponentInParent<Canvas>();
}

ScreenBox Graphic::ScreenRect() const {
    return BoxOf(GetRectTransform());
}

std::optional<ScreenBox> Graphic::ClipBox() const {
    std::optional<ScreenBox> clip;
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        auto* mask = t->GetGameObject().GetComponent<RectMask2D>();
        if (!mask || !mask->IsActiveAndEnabled()) continue;
        const ScreenBox box = BoxOf(EnsureRectTransform(t->GetGameObject()));
        clip = clip ? clip->Intersect(box) : box;
    }
    return clip;
}

bool Graphic::Raycast(glm::vec2 screen) const {
    if (!ScreenRect().Contains(screen)) return false;
    const auto clip = ClipBox();
    return !clip || clip->Contains(screen);
}

}  // namespace dh::engine
