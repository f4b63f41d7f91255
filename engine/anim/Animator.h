#pragma once
// Plays an animator controller on its object (scaled time). Enabling it (re)enters the
// controller's default state. Each frame the current state's time advances, its curves are
// applied and its events sent as messages to the object; a one-shot state that ends moves to
// its next state (or holds its end). A trigger set with SetTrigger is taken by the next frame
// when the current state has a transition for it, and dropped otherwise.
// Curves drive either a property bound with BindFloat (a component's field), or, named
// "material.<name>", the float <name> in the property block of the object's renderer.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace dh::engine {

class Animator : public Component {
  public:
    const std::shared_ptr<AnimatorController>& RuntimeAnimatorController() const {
        return controller_;
    }
    // Enters the new controller's default state.
    void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);
    float speed = 1;

    // Enters that state at its start; false (nothing changes) when the controller lacks it.
    bool Play(std::string_view stateName);
    void SetTrigger(std::string_view name) { triggers_.emplace(name); }
    void ResetTrigger(std::string_view name);
    // Empty without a controller.
    const std::string& CurrentStateName() const;
    float StateTime() const { return stateTime_; }
    // State time / length (1 for a zero length).
    float NormalizedTime() const;

    // A component that binds a property unbinds it before it goes away.
    void BindFloat(std::string property, std::function<void(float)> setter);
    void UnbindFloat(const std::string& property) { bindings_.erase(property); }
    // The value a curve last gave the property (0 before any).
    float GetAnimatedFloat(std::string_view property) const;

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    void Enter(const AnimatorState* state);
    void TakeTrigger();
    void Advance(float seconds);
    void ApplyCurves();
    void SendEvents(float from, float to, bool includeFrom);

    std::shared_ptr<AnimatorController> controller_;
    const AnimatorState* state_ = nullptr;
    float stateTime_ = 0;
    bool entered_ = false;  // whether the state has advanced since it was entered
    std::set<std::string, std::less<>> triggers_;
    std::map<std::string, std::function<void(float)>, std::less<>> bindings_;
    std::map<std::string, float, std::less<>> values_;
};

}  // namespace dh::engine
