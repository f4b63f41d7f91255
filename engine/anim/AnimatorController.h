#pragma once
// An animator controller asset (JSON): named states, the one entered first, and per state its
// length, whether it loops, the state that follows a one-shot state, the triggers that lead
// to other states, float curves (linear keys) on named properties and events (a method sent
// as a message to the animator's object when its time passes) and behaviours called when the
// state is entered and left (StateMachineBehaviour.h):
//   {"name": "Dissolve", "defaultState": "Play", "states": [{"name": "Play", "length": 1,
//     "loop": false, "next": "Idle", "transitions": [{"trigger": "Again", "to": "Play"}],
//     "curves": [{"property": "m_Rongjie", "keys": [[0, 0], [1, 1]]}],
//     "events": [{"time": 1, "function": "OnDissolveEnd", "parameter": ""}]}]}
// Parsing needs no engine: only the JSON reader.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Result.h"

namespace dh::engine {

struct AnimatorCurve {
    std::string property;
    std::vector<std::pair<float, float>> keys;  // (time, value), by time
    float Evaluate(float time) const;
};

struct AnimatorEvent {
    float time = 0;
    std::string function;
    std::string parameter;
};

struct AnimatorState {
    std::string name;
    float length = 1;
    bool loop = true;
    std::string next;  // after a one-shot state ends; empty: stay at its end
    std::vector<std::pair<std::string, std::string>> transitions;  // trigger -> state
    std::vector<AnimatorCurve> curves;
    std::vector<AnimatorEvent> events;  // by time
    std::vector<std::shared_ptr<const StateMachineBehaviour>> behaviours;
};

class AnimatorController {
  public:
    static Result<std::shared_ptr<AnimatorController>> Parse(std::string_view json);

    const std::string& Name() const { return name_; }
    const std::string& DefaultState() const { return defaultState_; }
    const std::vector<AnimatorState>& States() const { return states_; }
    const AnimatorState* FindState(std::string_view name) const;

  private:
    std::string name_;
    std::string defaultState_;
    std::vector<AnimatorState> states_;
};

}  // namespace dh::engine
