#pragma once
// A value that is a constant, a curve, or a blend between two constants or two curves: the
// particle system's kind of setting. Evaluated at a time with a blend factor (0 the minimum,
// 1 the maximum); curves are scaled by the curve multiplier.
//
// Authored as JSON: a number (a constant), or
//   {"mode": "TwoConstants", "constantMin": 1, "constantMax": 2}
//   {"mode": "Curve", "curveMultiplier": 2, "curveMax": {curve}}
//   {"mode": "TwoCurves", "curveMin": {curve}, "curveMax": {curve}}
#include <nlohmann/json_fwd.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Result.h"

namespace dh::engine {

enum class MinMaxCurveMode { Constant, Curve, TwoCurves, TwoConstants };

class MinMaxCurve {
  public:
    MinMaxCurve() = default;
    explicit MinMaxCurve(float constant) : constantMax(constant) {}
    MinMaxCurve(float min, float max)
        : mode(MinMaxCurveMode::TwoConstants), constantMin(min), constantMax(max) {}
    MinMaxCurve(float multiplier, AnimationCurve curve)
        : mode(MinMaxCurveMode::Curve), curveMultiplier(multiplier), curveMax(std::move(curve)) {}
    MinMaxCurve(float multiplier, AnimationCurve min, AnimationCurve max)
        : mode(MinMaxCurveMode::TwoCurves),
          curveMultiplier(multiplier),
          curveMin(std::move(min)),
          curveMax(std::move(max)) {}

    static Result<MinMaxCurve> FromJson(const nlohmann::json& json);

    float Evaluate(float time, float lerpFactor = 1) const;

    MinMaxCurveMode mode = MinMaxCurveMode::Constant;
    float constantMin = 0;
    float constantMax = 0;  // the constant of mode Constant
    float curveMultiplier = 1;
    AnimationCurve curveMin;
    AnimationCurve curveMax;  // the curve of mode Curve
};

}  // namespace dh::engine
