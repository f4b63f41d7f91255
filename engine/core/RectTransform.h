#pragma once
// A transform with a rectangle: anchors in the parent's rectangle (0..1), a pivot inside its
// own rectangle (0..1), a size delta added to the anchored span, and an anchored position of
// the pivot relative to the anchor point. The local position stays the one source of truth
// for placement (so Transform's matrices hold); the anchored position is read from it, and a
// change of this rectangle keeps the anchored positions of the rectangles below it.
#include <array>
#include <glm/vec2.hpp>

#include "engine/core/Transform.h"

namespace dh::engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Transform {
  public:
    explicit RectTransform(GameObject& owner) : Transform(owner) {}

    glm::vec2 AnchorMin() const { return anchorMin_; }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    glm::vec2 Pivot() const { return pivot_; }
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    glm::vec2 AnchoredPosition() const;
    // Lower-left and upper-right corners relative to the anchors' corners.
    glm::vec2 OffsetMin() const { return AnchoredPosition() - sizeDelta_ * pivot_; }
    glm::vec2 OffsetMax() const {
        return AnchoredPosition() + sizeDelta_ * (glm::vec2(1) - pivot_);
    }

    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetPivot(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);
    // Anchors, size delta and anchored position together, children re-placed once.
    void SetLayout(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 sizeDelta,
                   glm::vec2 anchoredPosition);

    // The rectangle in local space (the pivot at the origin).
    Rect GetRect() const;
    // Bottom-left, top-left, top-right, bottom-right in world space.
    std::array<glm::vec3, 4> GetWorldCorners() const;

    // The rectangle a child's anchors refer to: the parent's when it is a rectangle, else an
    // empty one at the parent's origin.
    static Rect ParentRect(const Transform& t);

  private:
    glm::vec2 AnchorReference() const;
    // Runs `change` and puts every rectangle below back at its anchored position.
    template <class F>
    void ChangeKeepingChildren(F&& change);

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 sizeDelta_{100.0f};
};

// The object's rectangle transform, replacing a plain transform on first use.
RectTransform& EnsureRectTransform(GameObject& go);

}  // namespace dh::engine
