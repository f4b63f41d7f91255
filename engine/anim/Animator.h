#pragma once
// Plays an animator controller on its object (scaled time). Enabling it (re)enters the
// controller's default state. Each frame the current state's time advances, its curves are
// applied and its events sent as messages to the object; a one-shot state that ends moves to
// its next state (or holds its end). A trigger set with SetTrigger is taken by the next frame
// when the current state has a transition for it, and dropped otherwise.
// Curves are applied before the events of the same frame are sent. A curve drives a property
// bound with BindFloat on this animator; else, named "material.<name>", the float <name> in
// the property block of the object's renderer; else the field of that name of every component
// of the object whose type registered it as animated (RegisterAnimatedFloat).
// The state's behaviours hear when it is entered (its first played frame) and left.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>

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

    // Lets curves named `property` drive `field` of every component of type T (or derived) on
    // an animator's object. For all animators; registering again replaces the field.
    template <class T>
    static void RegisterAnimatedFloat(const std::string& property, float T::*field) {
        RegisterAnimatedFloat(property, typeid(T), [field](Component& c, float value) {
            if (auto* t = dynamic_cast<T*>(&c)) t->*field = value;
        });
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    using FieldSetter = std::function<void(Component&, float)>;
    static void RegisterAnimatedFloat(const std::string& property, std::type_index type,
                                      FieldSetter setter);
    void SetAnimatedFields(const std::string& property, float value);
    void ExitCurrentState();
    void Enter(const AnimatorState* state);
    void TakeTrigger();
    void Advance(float seconds);
    void ApplyCurves();
    void SendEvents(float from, float to, bool includeFrom);

    std::shared_ptr<AnimatorController> controller_;
    const AnimatorState* state_ = nullptr;
    float stateTime_ = 0;
    bool entered_ = false;    // whether the state has advanced since it was entered
    bool enterSent_ = false;  // whether its behaviours have heard that it was entered
    std::set<std::string, std::less<>> triggers_;
    std::map<std::string, std::function<void(float)>, std::less<>> bindings_;
    std::map<std::string, float, std::less<>> values_;
};

}  // namespace dh::engine
