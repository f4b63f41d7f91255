#pragma once
// Single-purpose pointer components: each handles only the event kinds it declares (so those
// events stop at its object) and fires its listener lists. Times are in seconds: game time for
// long press and long hover, real time since start-up for the double click.
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "ui/UIPointerEvent.h"

namespace dh {

class UIPointerClick : public engine::Component, public engine::IPointerClickHandler {
  public:
    UIPointerEvent onClick;
    void OnPointerClick(engine::PointerEventData& data) override { onClick.Invoke(data); }
};

// Fires on a press that comes less than `Interval` seconds after the first press of a pair;
// the first press's time stays in force until a press comes too late and starts a new pair.
class UIPointerDoubleClick : public engine::Component, public engine::IPointerDownHandler {
  public:
    UIPointerEvent onClick;
    float Interval = 0.5f;
    float firstClicked = 0;
    void OnPointerDown(engine::PointerEventData& data) override;
};

class UIPointerDownUp : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler {
  public:
    UIPointerEvent onPressDown, onPressUp;
    void OnPointerDown(engine::PointerEventData& data) override { onPressDown.Invoke(data); }
    void OnPointerUp(engine::PointerEventData& data) override { onPressUp.Invoke(data); }
};

class UIPointerDrag : public engine::Component,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerClickHandler {
  public:
    UIPointerEvent onBeginDrag, onDrag, onEndDrag, onPointerClick;
    UIVoidEvent onPointerDown, onPointerUp;

    // Every UI object hit at the event's position, top-most first (nothing without an event).
    static std::vector<engine::GameObject*> GetPointerClickRaycastObjs(
        const engine::PointerEventData* eventData);

    void OnBeginDrag(engine::PointerEventData& data) override { onBeginDrag.Invoke(data); }
    void OnDrag(engine::PointerEventData& data) override { onDrag.Invoke(data); }
    void OnEndDrag(engine::PointerEventData& data) override { onEndDrag.Invoke(data); }
    void OnPointerDown(engine::PointerEventData&) override { onPointerDown.Invoke(); }
    void OnPointerUp(engine::PointerEventData&) override { onPointerUp.Invoke(); }
    void OnPointerClick(engine::PointerEventData& data) override { onPointerClick.Invoke(data); }
};

// Hover with a long-hover notification after `durationThreshold` game seconds.
class UIPointerEnter : public engine::Component,
                       public engine::IPointerEnterHandler,
                       public engine::IPointerExitHandler {
  public:
    float durationThreshold = 1;
    UIPointerEvent onPointerEnter, onPointerExit;
    UIVoidEvent onLongEnter;
    bool isEnter = false;
    bool longEnterTriggered = false;
    float timePressStarted = 0;

    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

  protected:
    void Update() override;
};

// Long press after `durationThreshold` game seconds (drags do not cancel it); a click after a
// long press does not fire onClick.
class UIPointerLongPress : public engine::Component,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler,
                           public engine::IPointerExitHandler,
                           public engine::IPointerClickHandler {
  public:
    float durationThreshold = 1;
    UIVoidEvent onLongPress, onClick, onPointerUp;
    bool isPointerDown = false;
    bool longPressTriggered = false;
    float timePressStarted = 0;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData&) override { isPointerDown = false; }
    void OnPointerClick(engine::PointerEventData& data) override;

  protected:
    void Update() override;
};

// Stops pointer enter, exit, down and up at its object (a hover-scaling button's settings).
class CommMouseEnterButton_Google : public engine::Component,
                                    public engine::IPointerEnterHandler,
                                    public engine::IPointerExitHandler,
                                    public engine::IPointerDownHandler,
                                    public engine::IPointerUpHandler {
  public:
    float mouseEnterScale = 1;
    UIVoidEvent callBackEnter, callBackExit, callBackUp;
    glm::vec3 ScaleMaxSize{1.1f}, ScaleOriginSize{1}, ScaleMinSize{0.9f};
    bool isTouch = false;

    void OnPointerEnter(engine::PointerEventData&) override {}
    void OnPointerExit(engine::PointerEventData&) override {}
    void OnPointerDown(engine::PointerEventData&) override {}
    void OnPointerUp(engine::PointerEventData&) override {}
};

}  // namespace dh
