/*
 * Keeps three flags, pointer inside, pointer down and selected, and derives one visual state from
 * them together with interactability. The event handlers and setters change their part and call
 * ApplyState, which tints the target graphic. Since the state is computed on demand and not
 * stored, a new input to it needs an ApplyState call to become visible.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"

namespace dh::engine {

void Selectable::Awake() {
    // A graphic assigned earlier is kept; the object's own is only the default.
    if (targetGraphic_.IsNull()) targetGraphic_ = GetGameObject().GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool interactable) {
    interactable_ = interactable;
    ApplyState();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // White undoes the state tint, which would otherwise stay on the graphic being released.
    if (Graphic* old = targetGraphic_.Get()) old->SetTint(glm::vec4(1));
    targetGraphic_ = graphic;
    ApplyState();
}

void Selectable::SetColors(const ColorBlock& colors) {
    colors_ = colors;
    ApplyState();
}

// The order of the tests is the priority. A held control whose pointer has left is no longer
// Pressed, but becomes so again on re-entry because pointerDown_ is still set.
Selectable::SelectionState Selectable::CurrentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ApplyState() {
    Graphic* graphic = targetGraphic_.Get();
    if (!graphic) return;
    switch (CurrentSelectionState()) {
        case SelectionState::Normal:
            return graphic->SetTint(colors_.normalColor);
        case SelectionState::Highlighted:
            return graphic->SetTint(colors_.highlightedColor);
        case SelectionState::Pressed:
            return graphic->SetTint(colors_.pressedColor);
        case SelectionState::Selected:
            return graphic->SetTint(colors_.selectedColor);
        case SelectionState::Disabled:
            return graphic->SetTint(colors_.disabledColor);
    }
}

void Selectable::OnDisable() {
    // Forgets the interaction, so enabling the control again does not bring back an old press or
    // hover.
    pointerInside_ = pointerDown_ = selected_ = false;
    ApplyState();
}

void Selectable::OnPointerDown(PointerEventData&) {
    pointerDown_ = true;
    ApplyState();
}
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    ApplyState();
}
void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyState();
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyState();
}
void Selectable::OnSelect(PointerEventData&) {
    selected_ = true;
    ApplyState();
}
void Selectable::OnDeselect(PointerEventData&) {
    selected_ = false;
    ApplyState();
}

}  // namespace dh::engine
