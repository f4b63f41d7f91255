/*
 * Builds a tree of tracks from timeline JSON and refuses the whole asset at the first bad field,
 * with a message that carries the path of tracks down to it. Parse walks the root list; ReadTrack
 * checks one track, runs the clip, signal and offset readers over it, then recurses into its
 * children. As a root is finished, its non-group tracks join the flat output list and its end
 * extends the duration, which an authored value then replaces. The tree and the outputs share the
 * same track objects.
 */
#include "engine/anim/TimelineAsset.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace dh::engine {
namespace {

using nlohmann::json;

// Deeper trees than this are refused (a malicious asset could exhaust the stack).
constexpr int kMaxTrackDepth = 16;
constexpr double kMaxSeconds = 86400;

// A missing key counts as failure, so a caller with an optional time has to look for the key
// first. On failure out keeps its old value.
bool ReadTime(const json& j, const char* key, double& out) {
    if (!j.contains(key)) return false;
    const json& v = j[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
        v.get<double>() > kMaxSeconds)
        return false;
    out = v.get<double>();
    return true;
}

// A missing key and a value of another type both read as empty text, so callers need only test for
// empty.
std::string Text(const json& j, const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

Result<void> ReadClips(const json& j, TrackAsset& track, const std::string& where) {
    if (!j.contains("clips")) return {};
    if (!j["clips"].is_array()) return Failure{where + ": clips must be a list"};
    // An empty list is accepted on a group; only actual clips are refused.
    if (track.IsGroup() && !j["clips"].empty()) return Failure{where + ": a group holds no clips"};
    for (const json& c : j["clips"]) {
        TimelineClip clip;
        if (!c.is_object() || !ReadTime(c, "start", clip.start) ||
            !ReadTime(c, "duration", clip.duration))
            return Failure{where + ": a clip needs a start and a duration of 0 or more"};
        clip.name = Text(c, "name");
        // Once the key is there it has to yield an asset, so null or a list is refused and not
        // ignored.
        if (c.contains("asset")) {
            const json& a = c["asset"];
            std::string error;
            if (a.is_object() && !Text(a, "type").empty())
                clip.asset = PlayableAsset::Create(Text(a, "type"),
                                                   a.value("fields", json::object()), error);
            // If Create was not reached, error is still empty, and that selects the message about
            // the missing type.
            if (!clip.asset)
                return Failure{where + ": " +
                               (error.empty() ? "a clip asset needs a type" : error)};
        }
        track.clips.push_back(std::move(clip));
    }
    return {};
}

Result<void> ReadSignals(const json& j, TrackAsset& track, const std::string& where) {
    if (!j.contains("signals")) return {};
    if (!j["signals"].is_array()) return Failure{where + ": signals must be a list"};
    for (const json& s : j["signals"]) {
        TimelineSignalMarker marker;
        if (!s.is_object() || !ReadTime(s, "time", marker.time) || Text(s, "method").empty())
            return Failure{where + ": a signal needs a time and a method"};
        marker.method = Text(s, "method");
        track.signals.push_back(std::move(marker));
    }
    // Stable, so signals at the same time stay in authored order, which is the order the director
    // sends them in. Clips are left as authored.
    std::stable_sort(track.signals.begin(), track.signals.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return {};
}

Result<void> ReadOffset(const json& j, TrackAsset& track, const std::string& where) {
    if (!j.contains("positionOffset")) return {};
    const json& v = j["positionOffset"];
    bool ok = v.is_array() && v.size() == 3;
    // Having ok in the condition keeps v from being indexed when it is not a list of 3, and ends
    // the loop at the first bad number.
    for (size_t i = 0; ok && i < 3; ++i)
        ok = v[i].is_number() && std::isfinite(v[i].get<double>()) &&
             std::fabs(v[i].get<double>()) < 1e9;
    if (!ok) return Failure{where + ": positionOffset must be 3 numbers"};
    track.positionOffset = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return {};
}

Result<std::shared_ptr<TrackAsset>> ReadTrack(const json& j, const std::string& where, int depth) {
    // Roots have depth 0, so 17 levels pass and a track at depth 17 is refused before its fields
    // are read.
    if (depth > kMaxTrackDepth) return Failure{where + ": tracks nest too deep"};
    if (!j.is_object()) return Failure{where + ": a track must be an object"};
    auto track = std::make_shared<TrackAsset>();
    track->name = Text(j, "name");
    track->kind = Text(j, "kind");
    // The kind is not checked against a list; whatever is not "Group" loads as an output track.
    if (track->name.empty() || track->kind.empty())
        return Failure{where + ": a track needs a name and a kind"};
    // Grows with the nesting, as in: track 0 "Cards" child 1 "End".
    const std::string here = where + " \"" + track->name + "\"";
    if (j.contains("muted")) {
        if (!j["muted"].is_boolean()) return Failure{here + ": muted must be true or false"};
        track->muted = j["muted"].get<bool>();
    }
    // Has to follow the reading of kind, because ReadClips asks IsGroup.
    for (auto step : {ReadClips, ReadSignals, ReadOffset})
        if (auto r = step(j, *track, here); !r) return Failure{r.Error()};
    if (j.contains("children")) {
        // Unlike clips, even an empty list of children is refused on a track that is not a group.
        if (!j["children"].is_array() || !track->IsGroup())
            return Failure{here + ": only a group track holds a list of children"};
        for (size_t i = 0; i < j["children"].size(); ++i) {
            auto child =
                ReadTrack(j["children"][i], here + " child " + std::to_string(i), depth + 1);
            if (!child) return Failure{child.Error()};
            track->children.push_back(std::move(child).Value());
        }
    }
    return track;
}

}  // namespace

// Muted tracks count as well. A clip from 0 to 2 and a signal at 3 give 3, and a track with no
// content gives 0.
double TrackAsset::Duration() const {
    double end = 0;
    for (const auto& c : clips) end = std::max(end, c.End());
    for (const auto& s : signals) end = std::max(end, s.time);
    for (const auto& child : children) end = std::max(end, child->Duration());
    return end;
}

Result<std::shared_ptr<TimelineAsset>> TimelineAsset::Parse(std::string_view text) {
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return Failure{"timeline asset is not valid JSON"};
    if (!j.is_object() || !j.contains("tracks") || !j["tracks"].is_array())
        return Failure{"timeline asset needs a list of tracks"};
    auto asset = std::make_shared<TimelineAsset>();
    for (size_t i = 0; i < j["tracks"].size(); ++i) {
        auto track = ReadTrack(j["tracks"][i], "track " + std::to_string(i), 0);
        if (!track) return Failure{"timeline asset: " + track.Error()};
        asset->roots_.push_back(track.Value());
        asset->CollectOutputs(track.Value());
        asset->duration_ = std::max(asset->duration_, track.Value()->Duration());
    }
    // An authored duration wins even when it is shorter: with a clip ending at 3 and a duration of
    // 2, the asset lasts 2, and a director does not reach signals after that.
    if (j.contains("duration") && !ReadTime(j, "duration", asset->duration_))
        return Failure{"timeline asset: duration must be 0 or more seconds"};
    return asset;
}

// A group is left out itself but still searched, so its children appear in its place.
void TimelineAsset::CollectOutputs(const std::shared_ptr<TrackAsset>& track) {
    if (!track->IsGroup()) outputs_.push_back({track->name, track});
    for (const auto& child : track->children) CollectOutputs(child);
}

std::shared_ptr<TrackAsset> TimelineAsset::GetRootTrack(int index) const {
    if (index < 0 || index >= static_cast<int>(roots_.size())) return nullptr;
    return roots_[index];
}

// Counts outputs, not roots. If the only root is a group holding MinionStage and End, index 0
// gives MinionStage here, while GetRootTrack(0) gives the group.
std::shared_ptr<TrackAsset> TimelineAsset::GetOutputTrack(int index) const {
    if (index < 0 || index >= static_cast<int>(outputs_.size())) return nullptr;
    return outputs_[index].sourceObject;
}

}  // namespace dh::engine
