#pragma once
// Passes its object's pointer events on to chosen objects underneath (`goList`; by default the
// enclosing scroll view), so a button inside a scroll view still lets the view be dragged.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace dh {

class UIPassEventHandler : public engine::Component,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler,
                           public engine::IPointerClickHandler,
                           public engine::IPointerDownHandler,
                           public engine::IPointerExitHandler,
                           public engine::IPointerUpHandler {
  public:
    std::vector<engine::Ref<engine::GameObject>> goList;

    // Executes `kind` with the same record on every hit object in goList other than the one
    // currently under the pointer.
    void PassEvent(engine::PointerEventData& data, engine::UiEventKind kind);

    void OnBeginDrag(engine::PointerEventData& d) override {
        PassEvent(d, engine::UiEventKind::BeginDrag);
    }
    void OnDrag(engine::PointerEventData& d) override { PassEvent(d, engine::UiEventKind::Drag); }
    void OnEndDrag(engine::PointerEventData& d) override {
        PassEvent(d, engine::UiEventKind::EndDrag);
    }
    void OnPointerClick(engine::PointerEventData& d) override {
        PassEvent(d, engine::UiEventKind::PointerClick);
    }
    void OnPointerDown(engine::PointerEventData& d) override {
        PassEvent(d, engine::UiEventKind::PointerDown);
    }
    void OnPointerExit(engine::PointerEventData& d) override {
        PassEvent(d, engine::UiEventKind::PointerExit);
    }
    void OnPointerUp(engine::PointerEventData& d) override {
        PassEvent(d, engine::UiEventKind::PointerUp);
    }

  private:
    bool InList(const engine::GameObject* go) const;
};

}  // namespace dh
