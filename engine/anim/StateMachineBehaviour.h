#pragma once
// Behaviour attached to a state of an animator controller: the animator calls OnStateEnter on
// the first frame it plays the state and OnStateExit when it leaves the state (for another
// state, or when it is disabled). Controller assets author them by type name with fields:
//   "behaviours": [{"type": "AudioState", "fields": {"audioEvent": "Attack"}}]
// Higher layers register their behaviour types (Register); an unknown type fails the asset.
// The behaviours belong to the shared asset, so they keep no per-animator state.
#include <memory>

#include "engine/anim/NamedFactories.h"

namespace dh::engine {

class Animator;
struct AnimatorState;

class StateMachineBehaviour : public NamedFactories<StateMachineBehaviour> {
  public:
    static constexpr const char* kAuthoredKind = "behaviour";

    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorState& /*state*/) const {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorState& /*state*/) const {}
};

}  // namespace dh::engine
