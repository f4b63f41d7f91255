#pragma once
// Keeps at most one of its toggles on: a toggle of the group turned on turns the others off.
// Unless `allowSwitchOff` is set, the toggle that is on stays on when clicked again.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dh::engine {

class Toggle;

class ToggleGroup : public Component {
  public:
    bool AllowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool allow) { allowSwitchOff_ = allow; }

    // The toggles that are on (at most one while the toggles go through the group).
    std::vector<Toggle*> ActiveToggles() const;
    bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
    void SetAllTogglesOff();

  private:
    friend class Toggle;
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // `toggle` was turned on: every other one goes off (their listeners hear it).
    void NotifyToggleOn(Toggle* toggle);

    bool allowSwitchOff_ = false;
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace dh::engine
