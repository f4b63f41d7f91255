#pragma once
// Receives every pointer, selection, submit and cancel event of its object and hands each to
// the listeners registered for that kind. Because it handles them all, events stop at its
// object instead of going on to the parents.
#include <map>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

namespace dh::engine {

class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IUpdateSelectedHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
  public:
    using Entry = UiEvent<PointerEventData&>;

    // The listeners of one kind of event (created empty on first use).
    Entry& Listeners(UiEventKind kind) { return triggers_[kind]; }
    bool HasListeners(UiEventKind kind) const;

    void OnPointerDown(PointerEventData& d) override { Fire(UiEventKind::PointerDown, d); }
    void OnPointerUp(PointerEventData& d) override { Fire(UiEventKind::PointerUp, d); }
    void OnPointerClick(PointerEventData& d) override { Fire(UiEventKind::PointerClick, d); }
    void OnPointerEnter(PointerEventData& d) override { Fire(UiEventKind::PointerEnter, d); }
    void OnPointerExit(PointerEventData& d) override { Fire(UiEventKind::PointerExit, d); }
    void OnBeginDrag(PointerEventData& d) override { Fire(UiEventKind::BeginDrag, d); }
    void OnDrag(PointerEventData& d) override { Fire(UiEventKind::Drag, d); }
    void OnEndDrag(PointerEventData& d) override { Fire(UiEventKind::EndDrag, d); }
    void OnSelect(PointerEventData& d) override { Fire(UiEventKind::Select, d); }
    void OnDeselect(PointerEventData& d) override { Fire(UiEventKind::Deselect, d); }
    void OnUpdateSelected(PointerEventData& d) override { Fire(UiEventKind::UpdateSelected, d); }
    void OnSubmit(PointerEventData& d) override { Fire(UiEventKind::Submit, d); }
    void OnCancel(PointerEventData& d) override { Fire(UiEventKind::Cancel, d); }

  private:
    void Fire(UiEventKind kind, PointerEventData& data);

    std::map<UiEventKind, Entry> triggers_;
};

}  // namespace dh::engine
