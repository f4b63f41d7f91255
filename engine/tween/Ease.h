#pragma once
// The standard easing equations (Penner's set) by kind and by name. An easing maps a time in
// [0, duration] to a fraction that starts at 0 and ends at 1; Back overshoots by
// `overshootOrAmplitude`, Elastic swings with that amplitude and `period` (0: 0.3 of the
// duration).
#include <optional>
#include <string_view>

namespace dh::engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
// Back's usual overshoot (about 10 %).
inline constexpr float kDefaultOvershoot = 1.70158f;

float EvaluateEase(Ease ease, float time, float duration,
                   float overshootOrAmplitude = kDefaultOvershoot, float period = 0);
// The same at `fraction` (time / duration, clamped to [0, 1]) of a positive duration.
float EvaluateEaseFraction(Ease ease, float fraction, float duration,
                           float overshootOrAmplitude = kDefaultOvershoot, float period = 0);

// "Linear", "InSine", ... "InOutBounce".
const char* EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);
// The kind with that number, if there is one.
std::optional<Ease> EaseFromNumber(int number);

}  // namespace dh::engine
