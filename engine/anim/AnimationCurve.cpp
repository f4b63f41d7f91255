/*
 * Builds keyframe curves from code or JSON and evaluates them at a time. Construction and AddKey
 * keep the keys sorted by time, and the binary search in Evaluate depends on that. Evaluate first
 * settles the cases that need no interpolation, then brings a time outside the keys into their
 * span with Wrap, and passes the two neighbouring keys to Segment. The JSON readers report
 * problems through an error string, which FromJson returns together with the index of the failing
 * key.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace dh::engine {
namespace {

// The names stand in the order of CurveWrapMode, because ReadWrap casts the index of a match to
// the enum. A new mode needs its name at the same position.
constexpr std::array<const char*, 3> kWrapNames = {"Clamp", "Loop", "PingPong"};
// More keys than any authored curve needs; a guard against absurd documents.
constexpr size_t kMaxKeys = 10000;

bool ReadFinite(const nlohmann::json& key, const char* name, float& out, std::string& error) {
    // An absent field counts as success and leaves the default in place. ReadKey therefore checks
    // for time and value itself.
    if (!key.contains(name)) return true;
    const nlohmann::json& v = key[name];
    // A value that is not a number becomes NaN, so the one check below rejects wrong types,
    // infinities and numbers too large for a float, such as 1e39.
    const double d = v.is_number() ? v.get<double>() : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) {
        error = std::string(name) + " must be a finite number";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool ReadTangent(const nlohmann::json& key, const char* name, float& out, std::string& error) {
    // JSON has no literal for infinity, so step tangents are written as strings. Other strings are
    // refused here, and numbers go on to ReadFinite.
    if (key.contains(name) && key[name].is_string()) {
        const std::string s = key[name].get<std::string>();
        if (s == "Infinity" || s == "-Infinity") {
            out = (s[0] == '-' ? -1 : 1) * std::numeric_limits<float>::infinity();
            return true;
        }
        error = std::string(name) + " must be a number, \"Infinity\" or \"-Infinity\"";
        return false;
    }
    return ReadFinite(key, name, out, error);
}

bool ReadWrap(const nlohmann::json& json, const char* name, CurveWrapMode& out,
              std::string& error) {
    if (!json.contains(name)) return true;
    const nlohmann::json& v = json[name];
    for (size_t i = 0; i < kWrapNames.size(); ++i)
        if (v.is_string() && v.get<std::string>() == kWrapNames[i]) {
            out = static_cast<CurveWrapMode>(i);
            return true;
        }
    error = std::string(name) + " must be Clamp, Loop or PingPong";
    return false;
}

bool ReadKey(const nlohmann::json& key, Keyframe& out, std::string& error) {
    if (!key.is_object()) {
        error = "every key must be an object";
        return false;
    }
    if (!key.contains("time") || !key.contains("value")) {
        error = "every key needs a time and a value";
        return false;
    }
    return ReadFinite(key, "time", out.time, error) && ReadFinite(key, "value", out.value, error) &&
           ReadTangent(key, "inTangent", out.inTangent, error) &&
           ReadTangent(key, "outTangent", out.outTangent, error);
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // The stable sort keeps keys of equal time in the order given, and that order decides the
    // values on either side of a jump. Times must not be NaN, as the comparison would then give no
    // valid order.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
    const float span = timeEnd - timeStart;
    // The zero check avoids a division by zero when both times are equal. From (0, 0) to (2, 4)
    // the slope is 2, and with it on both inner tangents the cubic becomes a straight line: at
    // time 1 it gives 2.
    const float slope = span != 0 ? (valueEnd - valueStart) / span : 0;
    return AnimationCurve({{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
    return AnimationCurve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({{timeStart, value, 0, 0}, {timeEnd, value, 0, 0}});
}

Result<AnimationCurve> AnimationCurve::FromJson(const nlohmann::json& json) {
    if (!json.is_object() || !json.contains("keys") || !json["keys"].is_array())
        return Failure{"a curve must be an object with an array of keys"};
    const nlohmann::json& keys = json["keys"];
    // The size is checked before the vector for the keys is allocated.
    if (keys.size() > kMaxKeys)
        return Failure{"a curve may have at most " + std::to_string(kMaxKeys) + " keys"};
    std::vector<Keyframe> read(keys.size());
    std::string error;
    for (size_t i = 0; i < keys.size(); ++i)
        if (!ReadKey(keys[i], read[i], error))
            return Failure{"key " + std::to_string(i) + ": " + error};
    AnimationCurve curve(std::move(read));
    if (!ReadWrap(json, "preWrapMode", curve.preWrap_, error) ||
        !ReadWrap(json, "postWrapMode", curve.postWrap_, error))
        return Failure{error};
    return curve;
}

int AnimationCurve::AddKey(Keyframe key) {
    // upper_bound places the new key after existing keys of the same time, as the constructor's
    // stable sort would. With keys at 0, 1 and 1, another key at 1 gets index 3.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const auto index = at - keys_.begin();
    keys_.insert(at, key);
    return static_cast<int>(index);
}

float AnimationCurve::Wrap(float time) const {
    const float first = keys_.front().time;
    const float span = keys_.back().time - first;
    const CurveWrapMode mode = time < first ? preWrap_ : postWrap_;
    const float offset = time - first;
    if (mode == CurveWrapMode::Loop) {
        // fmod keeps the sign of the offset, so times before the first key need one span added.
        // With keys from 1 to 3, time 0 has offset -1, which becomes 1 and gives time 2.
        const float into = std::fmod(offset, span);
        return first + (into < 0 ? into + span : into);
    }
    // A full ping-pong cycle is two spans, and the absolute value mirrors times before the first
    // key. With keys from 1 to 3, time 4 has offset 3, which is beyond the span of 2 and folds
    // back to 1, giving time 2.
    float into = std::fmod(std::abs(offset), 2 * span);
    if (into > span) into = 2 * span - into;
    return first + into;
}

float AnimationCurve::Segment(const Keyframe& a, const Keyframe& b, float time) {
    const float span = b.time - a.time;
    // Keys of equal time leave no span to divide by, so the right key's value is taken.
    if (!(span > 0)) return b.value;
    // An infinite tangent has to be handled before the polynomial, where multiplying it by a
    // weight of zero would give NaN.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // The tangents are slopes per unit of time, while s runs from 0 to 1, so they are scaled by
    // the span. At s = 0 only h00 is 1 and the result is a.value; at s = 1 only h01 is 1 and it is
    // b.value.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    const Keyframe& front = keys_.front();
    const Keyframe& back = keys_.back();
    // NaN would fail each comparison below and make the search return the end of the keys, which
    // must not be dereferenced.
    if (keys_.size() == 1 || std::isnan(time)) return front.value;
    // Outside the keys: the end key's value, unless the side loops or ping-pongs over a span.
    const bool wraps =
        back.time > front.time && std::isfinite(time) && std::isfinite(back.time - front.time);
    // When wraps is false, Wrap would compute fmod with a zero or non-finite operand, so a looping
    // side falls back to the end key's value.
    if (time < front.time && (preWrap_ == CurveWrapMode::Clamp || !wraps)) return front.value;
    if (time > back.time && (postWrap_ == CurveWrapMode::Clamp || !wraps)) return back.value;
    const float t = time < front.time || time > back.time ? Wrap(time) : time;
    // These two checks leave t strictly between the first and last key, so the search below has a
    // key on both sides. They also settle the seam of a loop over 0 to 1: time 1 gives the last
    // key's value, while time 2 wraps to 0 and gives the first key's.
    if (t >= back.time) return back.value;
    if (t <= front.time) return front.value;
    // A time that falls exactly on an inner key makes that key the left one, so its own value
    // comes out. Among keys of equal time the last one is used.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                 [](float v, const Keyframe& k) { return v < k.time; });
    return Segment(*(next - 1), *next, t);
}

}  // namespace dh::engine
