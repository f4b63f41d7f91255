/*
 * Runs a state machine over an object's properties, one step per frame. Update first lets a
 * waiting trigger switch the state, then Advance moves the state's time, applies curves and sends
 * events, carrying time left over from a finished one-shot state into the next. State changes go
 * through Enter, which tells the old state's behaviours they are left and resets the time; the new
 * state's behaviours hear of it only when Advance first plays it. Behaviours and messages can
 * change the state in the middle of this, so Advance compares state_ with the state it began with
 * after such calls and stops if they differ.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace dh::engine {
namespace {

constexpr std::string_view kMaterialPrefix = "material.";
// State changes taken in one frame at most (states of length 0 leading to each other).
constexpr int kMaxStatesPerFrame = 16;

// property -> the component types with an animated field of that name.
using AnimatedFields =
    std::map<std::string, std::map<std::type_index, std::function<void(Component&, float)>>,
             std::less<>>;

// A function-local static is built on first use, so types can register from static initialisers in
// other source files whatever order those run in.
AnimatedFields& Fields() {
    static AnimatedFields fields;
    return fields;
}

}  // namespace

void Animator::RegisterAnimatedFloat(const std::string& property, std::type_index type,
                                     FieldSetter setter) {
    // Keyed by type as well as property, so several types can share a property name while a
    // repeated registration replaces the earlier setter.
    Fields()[property].insert_or_assign(type, std::move(setter));
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    triggers_.clear();
    Enter(controller_ ? controller_->FindState(controller_->DefaultState()) : nullptr);
}

bool Animator::Play(std::string_view stateName) {
    const AnimatorState* state = controller_ ? controller_->FindState(stateName) : nullptr;
    // Checked before Enter, so an unknown name leaves the current state and its time untouched.
    if (!state) return false;
    Enter(state);
    return true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
}

const std::string& Animator::CurrentStateName() const {
    // The method returns a reference, so the empty name must outlive the call.
    static const std::string none;
    return state_ ? state_->name : none;
}

float Animator::NormalizedTime() const {
    if (!state_ || state_->length <= 0) return 1;
    return stateTime_ / state_->length;
}

void Animator::BindFloat(std::string property, std::function<void(float)> setter) {
    bindings_[std::move(property)] = std::move(setter);
}

float Animator::GetAnimatedFloat(std::string_view property) const {
    auto it = values_.find(property);
    return it == values_.end() ? 0 : it->second;
}

void Animator::OnEnable() {
    triggers_.clear();
    Enter(controller_ ? controller_->FindState(controller_->DefaultState()) : nullptr);
}

void Animator::OnDisable() {
    ExitCurrentState();
}

void Animator::Enter(const AnimatorState* state) {
    ExitCurrentState();
    state_ = state;
    stateTime_ = 0;
    entered_ = false;
}

void Animator::ExitCurrentState() {
    // Exit is sent only to behaviours that were told of the entry: a state entered and left before
    // Advance played it stays silent.
    if (!enterSent_ || !state_) return;
    // Cleared before the calls, so a behaviour that changes the state from OnStateExit does not
    // set off a second exit for the same state.
    enterSent_ = false;
    const auto keep = controller_;  // a behaviour may replace the controller
    const AnimatorState& left = *state_;
    for (const auto& b : std::vector(left.behaviours)) b->OnStateExit(*this, left);
}

void Animator::Update() {
    if (!state_) return;
    TakeTrigger();
    Advance(Engine::Current().GetTime().deltaTime * speed);
}

void Animator::TakeTrigger() {
    // The order of the state's transitions decides, not the order in which triggers were set: with
    // transitions for A then B and both set, A is taken and B is dropped below.
    for (const auto& [trigger, to] : state_->transitions)
        if (auto it = triggers_.find(trigger); it != triggers_.end()) {
            triggers_.erase(it);
            Enter(controller_->FindState(to));
            // Stops here because the loop still walks the transitions of the state just left.
            break;
        }
    triggers_.clear();
}

void Animator::Advance(float seconds) {
    const auto keep = controller_;  // a behaviour or an event may replace the controller
    for (int n = 0; n < kMaxStatesPerFrame && state_; ++n) {
        const AnimatorState* state = state_;
        if (!enterSent_) {
            // Set before the calls, so that if a behaviour switches state from OnStateEnter, this
            // state's behaviours still get their exit.
            enterSent_ = true;
            for (const auto& b : std::vector(state->behaviours)) b->OnStateEnter(*this, *state);
            if (state_ != state) return;  // a behaviour changed the state
        }
        const float from = stateTime_;
        // A negative step, as from a negative speed, counts as zero; state time does not run
        // backwards.
        float to = from + (seconds > 0 ? seconds : 0);
        const bool ends = !state->loop && to >= state->length;
        if (ends) to = state->length;
        if (state->loop && state->length > 0 && to >= state->length) {
            stateTime_ = std::fmod(to, state->length);
            ApplyCurves();
            // A looping state that wraps sends its events in two spans: with length 1, going from
            // 0.9 by 0.3 sends those in (0.9, 1], then those in [0, 0.2]. The curves have already
            // been applied at 0.2.
            SendEvents(from, state->length, !entered_);
            if (state_ != state) return;
            SendEvents(0, stateTime_, true);
        } else {
            stateTime_ = to;
            ApplyCurves();
            // The start is included only on the state's first step, so an event at time 0 is sent;
            // later its start was the end of the previous span and has been dealt with.
            SendEvents(from, to, !entered_);
        }
        if (state_ != state) return;  // an event changed the state
        entered_ = true;
        if (!ends || state->next.empty()) return;
        // The unused time goes to the next state: at 0.9 of length 1 with a step of 0.3, the next
        // state starts with 0.2 in this same frame.
        seconds = from + seconds - state->length;
        Enter(controller_->FindState(state->next));
    }
}

void Animator::ApplyCurves() {
    for (const auto& curve : state_->curves) {
        const float value = curve.Evaluate(stateTime_);
        // Recorded whichever target the curve drives, so GetAnimatedFloat also works for a
        // property that nothing receives.
        values_[curve.property] = value;
        if (auto it = bindings_.find(curve.property); it != bindings_.end()) {
            it->second(value);
        } else if (curve.property.starts_with(kMaterialPrefix)) {
            auto* renderer = GetGameObject().GetComponent<Renderer>();
            if (!renderer) continue;
            MaterialPropertyBlock block;
            // The current block is read first so that setting one float keeps the other values it
            // holds.
            renderer->GetPropertyBlock(block);
            block.SetFloat(std::string_view(curve.property).substr(kMaterialPrefix.size()), value);
            renderer->SetPropertyBlock(block);
        } else {
            SetAnimatedFields(curve.property, value);
        }
    }
}

void Animator::SetAnimatedFields(const std::string& property, float value) {
    auto it = Fields().find(property);
    if (it == Fields().end()) return;
    // The registered type is not compared here; each setter does its own dynamic_cast and ignores
    // components that do not match.
    for (const auto& c : GetGameObject().Components())
        if (!c->IsDestroying())
            for (const auto& [type, set] : it->second) set(*c, value);
}

void Animator::SendEvents(float from, float to, bool includeFrom) {
    const AnimatorState* state = state_;
    // Walks a copy and tests state_ before each message, so the rest of the events are dropped
    // once a message has moved the animator to another state.
    for (const auto& e : std::vector(state->events))
        if ((e.time > from || (includeFrom && e.time == from)) && e.time <= to && state_ == state)
            GetGameObject().SendMessage(e.function, e.parameter);
}

}  // namespace dh::engine
