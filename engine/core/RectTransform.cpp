/*
 * Works out rectangles and anchored positions from anchors, pivot and size delta, asking up the
 * chain of parent rectangles on each call and caching nothing. Because the local position is what
 * is stored, a change of size, anchors or pivot would alter the anchored positions read below it.
 * Those setters therefore go through ChangeKeepingChildren, which saves these positions, makes the
 * change and writes them back.
 */
#include "engine/core/RectTransform.h"

#include <vector>

#include "engine/core/GameObject.h"

namespace dh::engine {
namespace {

void CollectRects(const Transform& t, std::vector<std::pair<RectTransform*, glm::vec2>>& out) {
    for (Transform* child : t.Children()) {
        if (auto* rect = dynamic_cast<RectTransform*>(child))
            out.emplace_back(rect, rect->AnchoredPosition());
        CollectRects(*child, out);
    }
}

}  // namespace

Rect RectTransform::ParentRect(const Transform& t) {
    if (auto* parent = dynamic_cast<const RectTransform*>(t.Parent())) return parent->GetRect();
    return {};
}

Rect RectTransform::GetRect() const {
    const Rect parent = ParentRect(*this);
    // A parent 200 wide, anchors 0 and 1 and a size delta of -20 give 200 * 1 - 20 = 180, starting
    // at x = -90 for a pivot of 0.5. With equal anchors the parent's size drops out.
    const glm::vec2 size = parent.Size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference() const {
    const Rect parent = ParentRect(*this);
    // The pivot's fraction of the way along the anchored span: a parent from x = -100, 200 wide,
    // with anchors 0.25 and 0.75 and pivot 0.5, gives -100 + 200 * 0.5 = 0.
    return parent.Min() + parent.Size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
}

glm::vec2 RectTransform::AnchoredPosition() const {
    return glm::vec2(LocalPosition()) - AnchorReference();
}

template <class F>
void RectTransform::ChangeKeepingChildren(F&& change) {
    std::vector<std::pair<RectTransform*, glm::vec2>> below;  // parents before their children
    // Read before the change, while the old rectangles still give the positions to keep.
    CollectRects(*this, below);
    change();
    for (auto& [rect, anchored] : below) rect->SetAnchoredPosition(anchored);
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    const glm::vec2 p = AnchorReference() + v;
    SetLocalPosition({p.x, p.y, LocalPosition().z});
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    SetLayout(v, anchorMax_, sizeDelta_, AnchoredPosition());
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    SetLayout(anchorMin_, v, sizeDelta_, AnchoredPosition());
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
    SetLayout(anchorMin_, anchorMax_, v, AnchoredPosition());
}

void RectTransform::SetPivot(glm::vec2 v) {
    // The rectangle stays where it is: the pivot moves inside it.
    const glm::vec2 size = GetRect().Size();
    const glm::vec2 anchored = AnchoredPosition() + (v - pivot_) * size;
    ChangeKeepingChildren([&] {
        pivot_ = v;
        SetAnchoredPosition(anchored);
    });
}

void RectTransform::SetLayout(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 sizeDelta,
                              glm::vec2 anchoredPosition) {
    ChangeKeepingChildren([&] {
        anchorMin_ = anchorMin;
        anchorMax_ = anchorMax;
        sizeDelta_ = sizeDelta;
        // Comes last because AnchorReference reads the anchors assigned above.
        SetAnchoredPosition(anchoredPosition);
    });
}

void RectTransform::SetOffsetMin(glm::vec2 v) {
    const glm::vec2 offset = v - OffsetMin();
    // Moves the lower-left corner and holds the upper-right one. With size delta 100, pivot 0.5
    // and position 0, going from -50 to -30 is an offset of 20: the size becomes 80 and the
    // position 10, so the upper corner stays at 10 + 40 = 50.
    SetLayout(anchorMin_, anchorMax_, sizeDelta_ - offset,
              AnchoredPosition() + offset * (glm::vec2(1) - pivot_));
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
    const glm::vec2 offset = v - OffsetMax();
    SetLayout(anchorMin_, anchorMax_, sizeDelta_ + offset, AnchoredPosition() + offset * pivot_);
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = GetRect();
    const glm::mat4 toWorld = LocalToWorldMatrix();  // once for the four corners
    auto at = [&toWorld](float x, float y) { return glm::vec3(toWorld * glm::vec4(x, y, 0, 1)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height),
            at(r.x + r.width, r.y)};
}

RectTransform& EnsureRectTransform(GameObject& go) {
    if (auto* rect = dynamic_cast<RectTransform*>(&go.GetTransform())) return *rect;
    // This destroys the old transform, so pointers and references to it taken earlier must not be
    // used afterwards.
    return go.ReplaceTransform<RectTransform>();
}

}  // namespace dh::engine
