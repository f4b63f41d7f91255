/*
 * Turns the JSON text of an animator controller into checked states, and answers the lookups and
 * curve evaluations made while it plays. Parse reads the states one by one through ReadState,
 * which uses ReadCurve for its curves, and the first problem ends the parse with a message saying
 * which state it is in. Only when the states are all in place are the default state and the links
 * between states checked, since a state may lead to one listed later. Keys and events are sorted
 * by time on reading, an order that Evaluate and the sending of events build on.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace dh::engine {
namespace {

using nlohmann::json;

// The limit is inclusive and applies to both signs; a value that is not a number is refused before
// it is converted.
bool Finite(const json& v, double limit) {
    return v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= limit;
}

// A missing key and a value that is not a string both give an empty string, so callers test for
// empty to refuse either.
std::string Text(const json& j, const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

Result<AnimatorCurve> ReadCurve(const json& c, const std::string& where) {
    AnimatorCurve curve{Text(c, "property"), {}};
    if (curve.property.empty() || !c.contains("keys") || !c["keys"].is_array())
        return Failure{where + ": a curve needs a property and keys"};
    for (const json& k : c["keys"]) {
        if (!k.is_array() || k.size() != 2 || !Finite(k[0], 86400) || !Finite(k[1], 1e9))
            return Failure{where + ": a key is [time, value]"};
        curve.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
    }
    // Evaluate searches for the segment from the front and needs the keys in time order, while the
    // asset may list them in another.
    std::stable_sort(curve.keys.begin(), curve.keys.end());
    return curve;
}

Result<AnimatorState> ReadState(const json& s, size_t index) {
    std::string where = "state " + std::to_string(index);
    if (!s.is_object() || Text(s, "name").empty()) return Failure{where + ": needs a name"};
    AnimatorState state;
    state.name = Text(s, "name");
    where += " \"" + state.name + "\"";
    if (s.contains("length") && (!Finite(s["length"], 86400) || s["length"].get<double>() < 0))
        return Failure{where + ": length must be 0 or more seconds"};
    if (s.contains("length")) state.length = s["length"].get<float>();
    if (s.contains("loop") && !s["loop"].is_boolean())
        return Failure{where + ": loop must be true or false"};
    // The type was checked just above because value() throws when the key holds something that
    // cannot become a bool.
    state.loop = s.value("loop", true);
    state.next = Text(s, "next");
    // Parse has already made sure that this and the other lists are arrays if present; a missing
    // one reads as empty.
    for (const json& t : s.value("transitions", json::array())) {
        if (!t.is_object() || Text(t, "trigger").empty() || Text(t, "to").empty())
            return Failure{where + ": a transition needs a trigger and a state"};
        state.transitions.emplace_back(Text(t, "trigger"), Text(t, "to"));
    }
    for (const json& c : s.value("curves", json::array())) {
        auto curve = ReadCurve(c, where);
        if (!curve) return Failure{curve.Error()};
        state.curves.push_back(std::move(curve).Value());
    }
    for (const json& e : s.value("events", json::array())) {
        if (!e.is_object() || !e.contains("time") || !Finite(e["time"], 86400) ||
            Text(e, "function").empty())
            return Failure{where + ": an event needs a time and a function"};
        state.events.push_back({e["time"].get<float>(), Text(e, "function"), Text(e, "parameter")});
    }
    for (const json& b : s.value("behaviours", json::array())) {
        std::string error;
        auto behaviour = b.is_object() && !Text(b, "type").empty()
                             ? StateMachineBehaviour::Create(
                                   Text(b, "type"), b.value("fields", json::object()), error)
                             : nullptr;
        // The error is still empty when the entry had no type and Create was not called, which
        // selects the general message.
        if (!behaviour)
            return Failure{where + ": " + (error.empty() ? "a behaviour needs a type" : error)};
        state.behaviours.push_back(std::move(behaviour));
    }
    // A stable sort keeps events of the same time in the order the asset lists them, which is also
    // the order they are sent in.
    std::stable_sort(state.events.begin(), state.events.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return state;
}

}  // namespace

// Holds the first value before the first key and the last value after the last, and is linear
// between. With keys (0, 0), (1, 1), (3, 5) and time 2, the segment from 1 to 3 gives 1 + 4 * 1 /
// 2 = 3.
float AnimatorCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto& [t1, v1] = keys[i];
        // The first key not earlier than the time closes the segment, so the key before it is the
        // segment's start.
        if (time > t1) continue;
        const auto& [t0, v0] = keys[i - 1];
        return t1 > t0 ? v0 + (v1 - v0) * (time - t0) / (t1 - t0) : v1;
    }
    return keys.back().second;
}

Result<std::shared_ptr<AnimatorController>> AnimatorController::Parse(std::string_view text) {
    // With exceptions turned off, the parser reports bad text through a discarded value, tested
    // next.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return Failure{"animator controller is not valid JSON"};
    if (!j.is_object() || !j.contains("states") || !j["states"].is_array())
        return Failure{"animator controller needs a list of states"};
    auto controller = std::make_shared<AnimatorController>();
    controller->name_ = Text(j, "name");
    for (size_t i = 0; i < j["states"].size(); ++i) {
        // Done before ReadState, which loops over these lists without looking at their type.
        for (const char* list : {"transitions", "curves", "events", "behaviours"})
            if (j["states"][i].is_object() && j["states"][i].contains(list) &&
                !j["states"][i][list].is_array())
                return Failure{"animator controller: state " + std::to_string(i) + ": " + list +
                               " must be a list"};
        auto state = ReadState(j["states"][i], i);
        if (!state) return Failure{"animator controller: " + state.Error()};
        controller->states_.push_back(std::move(state).Value());
    }
    controller->defaultState_ = Text(j, "defaultState");
    // Without a named default, the first state listed is used. An empty list of states is accepted
    // too and leaves the default name empty, so looking it up finds nothing.
    if (controller->defaultState_.empty() && !controller->states_.empty())
        controller->defaultState_ = controller->states_.front().name;
    if (!controller->defaultState_.empty() && !controller->FindState(controller->defaultState_))
        return Failure{"animator controller: default state \"" + controller->defaultState_ +
                       "\" is not one of its states"};
    // This check is what lets Animator enter the target of a transition or a next state without
    // testing whether it was found.
    for (const auto& s : controller->states_) {
        bool ok = s.next.empty() || controller->FindState(s.next);
        for (const auto& [trigger, to] : s.transitions) ok = ok && controller->FindState(to);
        if (!ok)
            return Failure{"animator controller: state \"" + s.name +
                           "\" leads to a missing state"};
    }
    return controller;
}

// The first state wins when two share a name. The pointer leads into states_, so it is valid only
// while the controller lives, and whoever keeps it must keep the controller as well.
const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    for (const auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace dh::engine
