#pragma once
// A selectable that fires `onClick` when clicked while interactable.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace dh::engine {

class Button : public Selectable, public IPointerClickHandler {
  public:
    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& data) override;
};

}  // namespace dh::engine
