#pragma once
// A scroll view: dragging moves the content rectangle inside the viewport (its own rectangle
// unless set), horizontally and/or vertically; with clamped movement the content never
// uncovers the viewport (content smaller than the viewport stays where it is on that axis).
// The normalized position is 0 at the left/bottom end and 1 at the right/top end.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

namespace dh::engine {

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    enum class MovementType { Unrestricted, Clamped };

    UiEvent<glm::vec2> onValueChanged;

    RectTransform* Content() const;
    void SetContent(RectTransform* content);
    // The own rectangle unless set.
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* viewport);
    bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool on) { horizontal_ = on; }
    bool Vertical() const { return vertical_; }
    void SetVertical(bool on) { vertical_ = on; }
    MovementType GetMovementType() const { return movementType_; }
    void SetMovementType(MovementType type) { movementType_ = type; }

    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 position);
    bool Dragging() const { return dragging_; }

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

  protected:
    void Awake() override { EnsureRectTransform(GetGameObject()); }

  private:
    // Moves the content by `worldDelta` (screen pixels) on the enabled axes, clamped when asked.
    void MoveContent(glm::vec2 worldDelta);

    Ref<GameObject> content_;
    Ref<GameObject> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Clamped;
    bool dragging_ = false;
    glm::vec2 lastPointer_{0};
};

}  // namespace dh::engine
