/*
 * Passes a delivered pointer click on to onClick, if interactable.
 */
#include "engine/ui/Button.h"

namespace dh::engine {

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace dh::engine
