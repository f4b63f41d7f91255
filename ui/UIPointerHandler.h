#pragma once
// The general gesture component: press, long press (held `durationThreshold` seconds without
// dragging), click (a release after neither a long press nor a drag), hover and long hover,
// drags (passed on to an optional scroll view), and a screen-wide press check that names the
// object hit by every new press (`clickName`, empty over empty space). Times are game seconds.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/ScrollRect.h"
#include "ui/UIPointerEvent.h"

namespace dh {

class UIPointerHandler : public engine::Component,
                         public engine::IBeginDragHandler,
                         public engine::IDragHandler,
                         public engine::IEndDragHandler,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IPointerExitHandler,
                         public engine::IPointerEnterHandler,
                         public engine::IPointerClickHandler {
  public:
    float durationThreshold = 1;
    UIVoidEvent onLongPress;
    UIVoidEvent onClick;
    bool isPointerDown = false;
    bool longPressTriggered = false;
    float timePressStarted = 0;
    float enterDurationThreshold = 1;
    UIVoidEvent onLongEnter;
    bool isEnter = false;
    bool longEnterTriggered = false;
    float enterTimeStarted = 0;
    UIVoidEvent onBeginDrag, onDrag, onEndDrag;
    UIVoidEvent onPointerDown;
    UIVoidEvent onLongUp;
    UIVoidEvent onPointerUp;
    UIVoidEvent onPointerExit, onPointerEnter;
    engine::Ref<engine::ScrollRect> scroll;
    bool isDrag = false;
    UIVoidEvent ClickEmpty;
    bool CheckClickEmpty = false;
    std::string clickName;

    void SetScrollRectDragListener(engine::ScrollRect* scrollRect) { scroll = scrollRect; }
    // In a frame that started a press: names the top-most hit object that handles pointer
    // events (or "") in `clickName`, then fires ClickEmpty. Only while CheckClickEmpty is set.
    void CheckClickBtn();

    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;
    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData&) override {}

  protected:
    void Update() override;
    void LateUpdate() override { CheckClickBtn(); }
};

}  // namespace dh
