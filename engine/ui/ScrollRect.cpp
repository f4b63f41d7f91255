/*
 * Scrolls a content rectangle under a viewport by comparing their world-space bounds. Drag steps
 * and SetNormalizedPosition both become a world delta for MoveContent, which drops disabled axes,
 * clamps if asked, shifts the anchored position and then fires onValueChanged. Bounds are measured
 * anew on each call, so changes of size or layout need no notice. Without content, these calls do
 * nothing.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace dh::engine {
namespace {

struct Bounds {
    glm::vec2 min, max;
};

// Takes the extremes over the corners, so a rotated rectangle yields its enclosing axis-aligned
// box.
Bounds WorldBounds(const RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();
    Bounds b{glm::vec2(corners[0]), glm::vec2(corners[0])};
    for (const auto& c : corners) {
        b.min = glm::min(b.min, glm::vec2(c));
        b.max = glm::max(b.max, glm::vec2(c));
    }
    return b;
}

// Null when the object is gone or its transform is not a RectTransform; callers must test for it.
RectTransform* RectOf(const Ref<GameObject>& go) {
    return go ? dynamic_cast<RectTransform*>(&go->GetTransform()) : nullptr;
}

}  // namespace

RectTransform* ScrollRect::Content() const {
    return RectOf(content_);
}

void ScrollRect::SetContent(RectTransform* content) {
    content_ = content ? &content->GetGameObject() : nullptr;
}

RectTransform* ScrollRect::Viewport() const {
    // A viewport that was set but no longer resolves also falls back to the own rectangle.
    if (RectTransform* v = RectOf(viewport_)) return v;
    return &EnsureRectTransform(GetGameObject());
}

void ScrollRect::SetViewport(RectTransform* viewport) {
    viewport_ = viewport ? &viewport->GetGameObject() : nullptr;
}

void ScrollRect::MoveContent(glm::vec2 worldDelta) {
    RectTransform* content = Content();
    if (!content) return;
    if (!horizontal_) worldDelta.x = 0;
    if (!vertical_) worldDelta.y = 0;
    if (movementType_ == MovementType::Clamped) {
        const Bounds c = WorldBounds(*content), v = WorldBounds(*Viewport());
        for (int axis = 0; axis < 2; ++axis) {
            // Besides keeping small content still, this guarantees lo < hi below, which std::clamp
            // relies on.
            if (c.max[axis] - c.min[axis] <= v.max[axis] - v.min[axis]) {
                worldDelta[axis] = 0;
                continue;
            }
            // Content min may go down to (view max - content size) and up to view min.
            const float lo = v.max[axis] - c.max[axis];  // most negative move
            const float hi = v.min[axis] - c.min[axis];  // most positive move
            // With the view at 0..100 and content at 0..300, the move is held to -200..0. Content
            // lying at 50..350 is pulled back by at least 50, even for a zero delta.
            worldDelta[axis] = std::clamp(worldDelta[axis], lo, hi);
        }
    }
    if (worldDelta == glm::vec2(0)) return;
    // The anchored position is in the parent's units: under a parent scaled by 2, a world move of
    // 10 adds 5.
    const glm::vec3 scale = content->Parent() ? content->Parent()->LossyScale() : glm::vec3(1);
    content->SetAnchoredPosition(content->AnchoredPosition() + worldDelta / glm::vec2(scale));
    onValueChanged.Invoke(NormalizedPosition());
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    RectTransform* content = Content();
    if (!content) return {0, 0};
    const Bounds c = WorldBounds(*content), v = WorldBounds(*Viewport());
    glm::vec2 n(0);
    for (int axis = 0; axis < 2; ++axis) {
        const float range = (c.max[axis] - c.min[axis]) - (v.max[axis] - v.min[axis]);
        // Content at -50..250 in a view at 0..100 has a range of 200 and reads 50 / 200 = 0.25. An
        // axis without range stays 0.
        if (range > 0) n[axis] = (v.min[axis] - c.min[axis]) / range;
    }
    return n;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
    RectTransform* content = Content();
    if (!content) return;
    const Bounds c = WorldBounds(*content), v = WorldBounds(*Viewport());
    glm::vec2 delta(0);
    for (int axis = 0; axis < 2; ++axis) {
        const float range = (c.max[axis] - c.min[axis]) - (v.max[axis] - v.min[axis]);
        // The inverse of NormalizedPosition: for 0.5 in that example the content's min must be at
        // -100, so the delta is -50.
        if (range > 0) delta[axis] = (v.min[axis] - range * position[axis]) - c.min[axis];
    }
    MoveContent(delta);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    dragging_ = true;
    lastPointer_ = data.position;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_) return;
    MoveContent(data.position - lastPointer_);
    // Updated even when the move was clamped, so content follows at once when the pointer turns
    // back.
    lastPointer_ = data.position;
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

}  // namespace dh::engine
