#pragma once
// Behaviour attached to a state of an animator controller: the animator calls OnStateEnter on
// the first frame it plays the state and OnStateExit when it leaves the state (for another
// state, or when it is disabled). Controller assets author them by type name with fields:
//   "behaviours": [{"type": "AudioState", "fields": {"audioEvent": "Attack"}}]
// Higher layers register their behaviour types (Register); an unknown type fails the asset.
// The behaviours belong to the shared asset, so they keep no per-animator state.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace dh::engine {

class Animator;
struct AnimatorState;

class StateMachineBehaviour {
  public:
    // Reads the behaviour's fields; null with `error` set for a field it rejects.
    using Factory = std::function<std::shared_ptr<StateMachineBehaviour>(
        const nlohmann::json& fields, std::string& error)>;

    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorState& /*state*/) const {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorState& /*state*/) const {}

    static void Register(std::string typeName, Factory factory) {
        Factories()[std::move(typeName)] = std::move(factory);
    }
    // Null when the type is not registered (`error` says so) or a field is rejected.
    static std::shared_ptr<StateMachineBehaviour> Create(std::string_view typeName,
                                                         const nlohmann::json& fields,
                                                         std::string& error) {
        auto it = Factories().find(typeName);
        if (it == Factories().end()) {
            error = "unknown behaviour type \"" + std::string(typeName) + "\"";
            return nullptr;
        }
        return it->second(fields, error);
    }

  private:
    static std::map<std::string, Factory, std::less<>>& Factories() {
        static std::map<std::string, Factory, std::less<>> factories;
        return factories;
    }
};

}  // namespace dh::engine
