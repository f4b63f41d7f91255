/*
 * Flips a toggle's state, shows or hides its graphic to match, and lets its group turn the others
 * off before its own listeners hear the change.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/ToggleGroup.h"

namespace dh::engine {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    ToggleGroup* group = group_.Get();
    if (!on && group && !group->AllowSwitchOff() && group->ActiveToggles().size() == 1) return;
    // The state changes before the group is told: the group then counts two toggles on, so the
    // older one is allowed to go off.
    SetIsOnWithoutNotify(on);
    if (on && group) group->NotifyToggleOn(this);
    onValueChanged.Invoke(on);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
    group_ = group;
    if (!group) return;
    group->RegisterToggle(this);
    if (isOn_) group->NotifyToggleOn(this);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::SetGraphic(Graphic* graphic) {
    graphic_ = graphic;
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace dh::engine
