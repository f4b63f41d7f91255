#pragma once
// Script-friendly callbacks for every pointer and selection event of one object: plain
// callbacks (one each, assigned directly) and four events with add/remove. Each callback
// receives the listener's own object; the drag callbacks receive the event record.
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

namespace dh {

class UIEventListener : public engine::Component,
                        public engine::IPointerClickHandler,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler,
                        public engine::ISelectHandler,
                        public engine::IUpdateSelectedHandler,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
  public:
    using VoidDelegate = std::function<void(engine::GameObject*)>;
    using VoidDelegateWithBool = std::function<void(engine::GameObject*, bool)>;
    using VoidDelegateEventData = std::function<void(engine::PointerEventData&)>;

    VoidDelegate onClick;
    engine::UiEvent<engine::GameObject*> clickEvent;
    VoidDelegateWithBool onPress;
    engine::UiEvent<engine::GameObject*, bool> pressEvent;
    VoidDelegate onDown;
    engine::UiEvent<engine::GameObject*> downEvent;
    VoidDelegate onEnter, onExit, onUp;
    engine::UiEvent<engine::GameObject*> upEvent;
    VoidDelegate onSelect, onUpdateSelected;
    VoidDelegateEventData onBeginDrag, onDrag, onEndDrag;

    // The object's listener, added when it has none.
    static UIEventListener* Get(engine::GameObject& go);

    void OnPointerClick(engine::PointerEventData& data) override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;
    void OnSelect(engine::PointerEventData& data) override;
    void OnUpdateSelected(engine::PointerEventData& data) override;
    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

  private:
    engine::GameObject* Self() const { return &GetGameObject(); }
};

}  // namespace dh
