#pragma once
// The asset of a timeline clip and the behaviour it makes for a playing director. When a
// director builds its graph (Play), each clip with an asset on an unmuted track gets a
// behaviour from CreatePlayable (the owner is the director's object); the director calls
// OnBehaviourPlay when its time enters the clip, OnBehaviourPause when it leaves it, and
// OnPlayableDestroy when the graph goes (Stop, the end with wrap mode None, disabling).
// Timeline assets author clip assets by type name with fields:
//   "clips": [{"start": 0, "duration": 1, "asset": {"type": "AudioPlayableAsset", "fields": {}}}]
// Higher layers register their clip types (Register); an unknown type fails the asset.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace dh::engine {

class GameObject;

class PlayableBehaviour {
  public:
    virtual ~PlayableBehaviour() = default;
    virtual void OnBehaviourPlay() {}
    virtual void OnBehaviourPause() {}
    virtual void OnPlayableDestroy() {}
};

class PlayableAsset {
  public:
    // Reads the asset's fields; null with `error` set for a field it rejects.
    using Factory = std::function<std::shared_ptr<PlayableAsset>(const nlohmann::json& fields,
                                                                 std::string& error)>;

    virtual ~PlayableAsset() = default;
    virtual std::unique_ptr<PlayableBehaviour> CreatePlayable(GameObject& owner) const = 0;

    static void Register(std::string typeName, Factory factory) {
        Factories()[std::move(typeName)] = std::move(factory);
    }
    // Null when the type is not registered (`error` says so) or a field is rejected.
    static std::shared_ptr<PlayableAsset> Create(std::string_view typeName,
                                                 const nlohmann::json& fields, std::string& error) {
        auto it = Factories().find(typeName);
        if (it == Factories().end()) {
            error = "unknown clip asset type \"" + std::string(typeName) + "\"";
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
