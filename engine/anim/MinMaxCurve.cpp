/*
 * Reads a setting that is a constant, a curve or a blend of two from JSON, and works out its value
 * at a time. FromJson runs the small readers in turn over one result; each leaves the default in
 * place when its key is missing, and fills the shared error text and returns false when the value
 * is bad. Evaluate then picks the fields that matter by mode alone.
 */
#include "engine/anim/MinMaxCurve.h"

#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace dh::engine {
namespace {

// The position in this list is cast to MinMaxCurveMode, so the order must match the enum: index 2
// is TwoCurves in both.
constexpr std::array<const char*, 4> kModeNames = {"Constant", "Curve", "TwoCurves",
                                                   "TwoConstants"};

bool ReadNumber(const nlohmann::json& json, const char* name, float& out, std::string& error) {
    if (!json.contains(name)) return true;
    const nlohmann::json& v = json[name];
    // NaN stands in for a value that is not a number, so the one check below refuses both cases.
    const double d = v.is_number() ? v.get<double>() : std::numeric_limits<double>::quiet_NaN();
    // The range is tested as a double, before the conversion to float: 1e39 is finite here but
    // does not fit a float.
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) {
        error = std::string(name) + " must be a finite number";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool ReadCurve(const nlohmann::json& json, const char* name, AnimationCurve& out,
               std::string& error) {
    if (!json.contains(name)) return true;
    Result<AnimationCurve> curve = AnimationCurve::FromJson(json[name]);
    if (!curve) {
        error = std::string(name) + ": " + curve.Error();
        return false;
    }
    out = std::move(curve).Value();
    return true;
}

bool ReadMode(const nlohmann::json& json, MinMaxCurveMode& out, std::string& error) {
    if (!json.contains("mode")) return true;
    const nlohmann::json& v = json["mode"];
    for (size_t i = 0; i < kModeNames.size(); ++i)
        if (v.is_string() && v.get<std::string>() == kModeNames[i]) {
            out = static_cast<MinMaxCurveMode>(i);
            return true;
        }
    error = "mode must be Constant, Curve, TwoCurves or TwoConstants";
    return false;
}

}  // namespace

Result<MinMaxCurve> MinMaxCurve::FromJson(const nlohmann::json& json) {
    MinMaxCurve out;
    std::string error;
    if (json.is_number()) {
        // Wrapped in an object so that a bare number passes the same checks as an authored
        // constantMax; the mode stays at its default, Constant.
        nlohmann::json wrapped = {{"constantMax", json}};
        if (!ReadNumber(wrapped, "constantMax", out.constantMax, error)) return Failure{error};
        return out;
    }
    if (!json.is_object()) return Failure{"a min-max curve must be a number or an object"};
    // The chain stops at the first reader that fails, so error describes that one. Fields the mode
    // does not use are still read, and a bad one fails the whole curve.
    if (!ReadMode(json, out.mode, error) ||
        !ReadNumber(json, "constantMin", out.constantMin, error) ||
        !ReadNumber(json, "constantMax", out.constantMax, error) ||
        !ReadNumber(json, "curveMultiplier", out.curveMultiplier, error) ||
        !ReadCurve(json, "curveMin", out.curveMin, error) ||
        !ReadCurve(json, "curveMax", out.curveMax, error))
        return Failure{error};
    return out;
}

float MinMaxCurve::Evaluate(float time, float lerpFactor) const {
    // The factor is not clamped: 0.25 between 1 and 2 gives 1.25, and a factor above 1 goes past
    // the maximum.
    auto lerp = [lerpFactor](float a, float b) { return a + (b - a) * lerpFactor; };
    switch (mode) {
        case MinMaxCurveMode::Constant:
            return constantMax;
        case MinMaxCurveMode::TwoConstants:
            return lerp(constantMin, constantMax);
        case MinMaxCurveMode::Curve:
            return curveMax.Evaluate(time) * curveMultiplier;
        case MinMaxCurveMode::TwoCurves:
            // Blended first, then scaled: curve values 1 and 3 with factor 0.5 and multiplier 2
            // give 4. The constant modes leave the multiplier out.
            return lerp(curveMin.Evaluate(time), curveMax.Evaluate(time)) * curveMultiplier;
    }
    // Reached only if mode holds a value outside the enum.
    return constantMax;
}

}  // namespace dh::engine
