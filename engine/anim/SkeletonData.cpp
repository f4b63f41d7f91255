/*
 * Reads a skeleton asset from JSON, checking a field before its value is taken and giving up at
 * the first bad one. Parse walks the list, ParseAnimation reads one entry and ParseEvent one
 * event; failures travel up as text, and Parse puts the asset prefix in front. The caller gets a
 * complete skeleton or a reason, not a partly read one.
 */
#include "engine/anim/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace dh::engine {
namespace {

using nlohmann::json;

// Times are seconds within a day, so that they fit a float.
bool IsTime(const json& j) {
    // The type test must come first, since get<double> throws on a value such as a string.
    return j.is_number() && std::isfinite(j.get<double>()) && j.get<double>() >= 0 &&
           j.get<double>() <= 86400;
}

Result<SkeletonEvent> ParseEvent(const json& j, const std::string& where) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("time") ||
        !IsTime(j["time"]))
        return Failure{where + ": an event needs a name and a time of 0 or more"};
    return SkeletonEvent{j["name"].get<std::string>(), j["time"].get<float>()};
}

Result<SkeletonAnimation> ParseAnimation(const json& j, size_t index) {
    const std::string where = "animation " + std::to_string(index);
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() ||
        j["name"].get_ref<const std::string&>().empty())
        return Failure{where + ": needs a name"};
    SkeletonAnimation animation{j["name"].get<std::string>(), 0, {}};
    if (!j.contains("duration") || !IsTime(j["duration"]))
        return Failure{where + " \"" + animation.name + "\": needs a duration of 0 or more"};
    // Events are not compared with this duration, so one may lie beyond it.
    animation.duration = j["duration"].get<float>();
    if (j.contains("events")) {
        if (!j["events"].is_array()) return Failure{where + ": events must be a list"};
        for (const json& e : j["events"]) {
            auto event = ParseEvent(e, where);
            if (!event) return Failure{event.Error()};
            animation.events.push_back(event.Value());
        }
    }
    // Stable, so events with equal times keep their authored order.
    std::stable_sort(animation.events.begin(), animation.events.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return animation;
}

}  // namespace

Result<std::shared_ptr<SkeletonData>> SkeletonData::Parse(std::string_view text) {
    // The last argument turns exceptions off; bad text comes back as a discarded value instead.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return Failure{"skeleton asset is not valid JSON"};
    if (!j.is_object() || !j.contains("animations") || !j["animations"].is_array())
        return Failure{"skeleton asset needs a list of animations"};
    auto data = std::make_shared<SkeletonData>();
    // The name is optional: a missing one, or one that is not a string, leaves it empty.
    if (j.contains("name") && j["name"].is_string()) data->name_ = j["name"].get<std::string>();
    for (size_t i = 0; i < j["animations"].size(); ++i) {
        auto animation = ParseAnimation(j["animations"][i], i);
        if (!animation) return Failure{"skeleton asset: " + animation.Error()};
        // Looks only at the animations read so far, so the second of a pair is the one refused.
        // Lookup by name relies on this.
        if (data->FindAnimation(animation.Value().name))
            return Failure{"skeleton asset: animation \"" + animation.Value().name +
                           "\" is listed twice"};
        data->animations_.push_back(std::move(animation).Value());
    }
    return data;
}

const SkeletonAnimation* SkeletonData::FindAnimation(std::string_view name) const {
    // The result points into animations_ and lasts no longer than the skeleton does.
    for (const auto& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace dh::engine
