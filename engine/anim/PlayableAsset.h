#pragma once
// The asset of a timeline clip and the behaviour it makes for a playing director. When a
// director builds its graph (Play), each clip with an asset on an unmuted track gets a
// behaviour from CreatePlayable (the owner is the director's object); the director calls
// OnBehaviourPlay when its time enters the clip, OnBehaviourPause when it leaves it, and
// OnPlayableDestroy when the graph goes (Stop, the end with wrap mode None, disabling).
// Timeline assets author clip assets by type name with fields:
//   "clips": [{"start": 0, "duration": 1, "asset": {"type": "AudioPlayableAsset", "fields": {}}}]
// Higher layers register their clip types (Register); an unknown type fails the asset.
#include <memory>

#include "engine/anim/NamedFactories.h"

namespace dh::engine {

class GameObject;

class PlayableBehaviour {
  public:
    virtual ~PlayableBehaviour() = default;
    virtual void OnBehaviourPlay() {}
    virtual void OnBehaviourPause() {}
    virtual void OnPlayableDestroy() {}
};

class PlayableAsset : public NamedFactories<PlayableAsset> {
  public:
    static constexpr const char* kAuthoredKind = "clip asset";

    virtual ~PlayableAsset() = default;
    virtual std::unique_ptr<PlayableBehaviour> CreatePlayable(GameObject& owner) const = 0;
};

}  // namespace dh::engine
