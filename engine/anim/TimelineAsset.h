#pragma once
// A timeline asset (JSON): a duration (seconds; the end of its last clip or signal unless
// given) and a tree of tracks. Group tracks hold child tracks; every other track is an output
// that a director binds to a scene object. A track has a name, a kind ("Group", "Animation",
// "Activation", "Audio", "Signal", "Control", ...), clips (start, duration, name), signals
// (time and the message sent to the director's object), a mute flag and, for animation
// tracks, a position offset. A clip may carry an asset that plays along with it
// (PlayableAsset.h):
//   {"duration": 3, "tracks": [{"name": "Cards", "kind": "Group", "children": [
//       {"name": "MinionStage", "kind": "Animation", "clips": [{"start": 0, "duration": 2}]},
//       {"name": "End", "kind": "Signal", "signals": [{"time": 3, "method": "OnEnd"}]}]}]}
// Parsing needs no engine: only the JSON reader.
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/PlayableAsset.h"
#include "engine/core/Result.h"

namespace dh::engine {

struct TimelineClip {
    std::string name;
    double start = 0;
    double duration = 0;
    std::shared_ptr<const PlayableAsset> asset;  // may be null
    double End() const { return start + duration; }
};

struct TimelineSignalMarker {
    double time = 0;
    std::string method;
};

class TrackAsset {
  public:
    std::string name;
    std::string kind;
    bool muted = false;
    glm::vec3 positionOffset{0};
    std::vector<TimelineClip> clips;
    std::vector<TimelineSignalMarker> signals;
    std::vector<std::shared_ptr<TrackAsset>> children;

    bool IsGroup() const { return kind == "Group"; }
    // The end of its last clip or signal, children included.
    double Duration() const;
};

// One output of an asset: the track's name as stream name, and the track.
struct PlayableBinding {
    std::string streamName;
    std::shared_ptr<TrackAsset> sourceObject;
};

class TimelineAsset {
  public:
    // Failure names what is wrong (not JSON, a track without a name or kind, a bad time, a
    // clip on a group track, a clip asset of an unknown type or with a bad field).
    static Result<std::shared_ptr<TimelineAsset>> Parse(std::string_view json);

    double Duration() const { return duration_; }
    const std::vector<std::shared_ptr<TrackAsset>>& RootTracks() const { return roots_; }
    // Null when out of range.
    std::shared_ptr<TrackAsset> GetRootTrack(int index) const;
    // Every non-group track, depth first in authored order.
    const std::vector<PlayableBinding>& Outputs() const { return outputs_; }
    std::shared_ptr<TrackAsset> GetOutputTrack(int index) const;

  private:
    void CollectOutputs(const std::shared_ptr<TrackAsset>& track);

    double duration_ = 0;
    std::vector<std::shared_ptr<TrackAsset>> roots_;
    std::vector<PlayableBinding> outputs_;
};

}  // namespace dh::engine
