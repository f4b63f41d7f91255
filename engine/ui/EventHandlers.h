#pragma once
// Interfaces a component implements to receive pointer and selection events. Declaring one
// also means the event stops at that object instead of going on to its parents.
#include "engine/ui/PointerEventData.h"

namespace dh::engine {

enum class UiEventKind {
    PointerDown,
    PointerUp,
    PointerClick,
    PointerEnter,
    PointerExit,
    BeginDrag,
    Drag,
    EndDrag,
    Select,
    Deselect,
    UpdateSelected,
    Submit,
    Cancel
};

#define DH_UI_HANDLER(Interface, Method)                 \
    class Interface {                                    \
      public:                                            \
        virtual ~Interface() = default;                  \
        virtual void Method(PointerEventData& data) = 0; \
    }

DH_UI_HANDLER(IPointerDownHandler, OnPointerDown);
DH_UI_HANDLER(IPointerUpHandler, OnPointerUp);
DH_UI_HANDLER(IPointerClickHandler, OnPointerClick);
DH_UI_HANDLER(IPointerEnterHandler, OnPointerEnter);
DH_UI_HANDLER(IPointerExitHandler, OnPointerExit);
DH_UI_HANDLER(IBeginDragHandler, OnBeginDrag);
DH_UI_HANDLER(IDragHandler, OnDrag);
DH_UI_HANDLER(IEndDragHandler, OnEndDrag);
DH_UI_HANDLER(ISelectHandler, OnSelect);
DH_UI_HANDLER(IDeselectHandler, OnDeselect);
DH_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected);
DH_UI_HANDLER(ISubmitHandler, OnSubmit);
DH_UI_HANDLER(ICancelHandler, OnCancel);

#undef DH_UI_HANDLER

}  // namespace dh::engine
