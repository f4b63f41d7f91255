/*
 * Tracks the toggles of a group and switches off those that must yield, walking a copied list
 * because listeners may alter the membership meanwhile.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace dh::engine {

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (const auto& t : toggles_)
        if (Toggle* toggle = t.Get(); toggle && toggle->IsOn()) on.push_back(toggle);
    return on;
}

void ToggleGroup::SetAllTogglesOff() {
    const bool allowed = allowSwitchOff_;
    // Without this the last toggle still on would refuse to go off; the group's own setting is put
    // back afterwards.
    allowSwitchOff_ = true;
    for (Toggle* t : ActiveToggles()) t->SetIsOn(false);
    allowSwitchOff_ = allowed;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    if (std::none_of(toggles_.begin(), toggles_.end(),
                     [toggle](const Ref<Toggle>& t) { return t.Get() == toggle; }))
        toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Also drops references whose toggle is gone.
    std::erase_if(toggles_,
                  [toggle](const Ref<Toggle>& t) { return t.Get() == toggle || t.IsNull(); });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
    for (Toggle* t : ActiveToggles())
        if (t != toggle) t->SetIsOn(false);
}

}  // namespace dh::engine
