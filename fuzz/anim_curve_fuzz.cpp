// Reads arbitrary text as an animation curve and as a min-max curve. A curve that reads keeps
// its keys in time order, clamps to its end keys outside them, and evaluates anywhere (NaN and
// infinite times included) without faults.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/MinMaxCurve.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kTimes[] = {0,     0.25f,   0.5f, 1,   -1,   2.5f,  1e-30f, -1e30f,
                            1e30f, 3.4e38f, -7,   100, kInf, -kInf, kNaN};

void CheckCurve(const dh::engine::AnimationCurve& curve) {
    const auto& keys = curve.Keys();
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time) std::abort();
    for (float t : kTimes) curve.Evaluate(t);
    for (const auto& k : keys) curve.Evaluate(k.time);
    if (keys.size() < 2) return;
    using dh::engine::CurveWrapMode;
    if (curve.PreWrapMode() == CurveWrapMode::Clamp &&
        curve.Evaluate(std::nextafter(keys.front().time, -INFINITY)) != keys.front().value)
        std::abort();
    if (curve.PostWrapMode() == CurveWrapMode::Clamp &&
        curve.Evaluate(std::nextafter(keys.back().time, INFINITY)) != keys.back().value)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const nlohmann::json json =
        nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return 0;
    if (auto curve = dh::engine::AnimationCurve::FromJson(json)) CheckCurve(curve.Value());
    if (auto minMax = dh::engine::MinMaxCurve::FromJson(json)) {
        CheckCurve(minMax.Value().curveMin);
        CheckCurve(minMax.Value().curveMax);
        for (float t : kTimes)
            for (float blend : {0.0f, 0.5f, 1.0f}) minMax.Value().Evaluate(t, blend);
    }
    return 0;
}
