#pragma once
// A curve of keyframes with tangents, evaluated as cubic Hermite segments between neighbouring
// keys (an infinite tangent holds the left key's value: a step). Before the first and after the
// last key the curve clamps, loops or ping-pongs. An empty curve is 0 everywhere, a curve of
// one key is that key's value.
//
// Authored as JSON:
//   {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2}, {"time": 1, "value": 1}],
//    "preWrapMode": "Clamp", "postWrapMode": "Loop"}
// tangents default to 0 and may be "Infinity" or "-Infinity".
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/Result.h"

namespace dh::engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

enum class CurveWrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys are kept in time order (keys of equal time in the order given).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line through two points (tangents: its slope).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat at both ends (tangents 0).
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd,
                                    float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    // Fails with the reason for anything but the documented shape, or non-finite numbers.
    static Result<AnimationCurve> FromJson(const nlohmann::json& json);

    float Evaluate(float time) const;

    // Index of the new key in time order.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    const std::vector<Keyframe>& Keys() const { return keys_; }
    int Length() const { return static_cast<int>(keys_.size()); }

    CurveWrapMode PreWrapMode() const { return preWrap_; }
    CurveWrapMode PostWrapMode() const { return postWrap_; }
    void SetPreWrapMode(CurveWrapMode mode) { preWrap_ = mode; }
    void SetPostWrapMode(CurveWrapMode mode) { postWrap_ = mode; }

  private:
    // `time` (finite, outside the keys' span, which is above 0) brought into the span by the
    // looping or ping-pong mode of the side it lies on.
    float Wrap(float time) const;
    static float Segment(const Keyframe& a, const Keyframe& b, float time);

    std::vector<Keyframe> keys_;
    CurveWrapMode preWrap_ = CurveWrapMode::Clamp;
    CurveWrapMode postWrap_ = CurveWrapMode::Clamp;
};

}  // namespace dh::engine
