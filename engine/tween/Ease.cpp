/*
 * Turns a progress fraction into an eased one, and converts easing kinds to and from names and
 * numbers. EvaluateEase divides time by duration and hands over to EvaluateEaseFraction, which
 * clamps the fraction and picks the equation. The Elastic and Bounce cases share helpers, so their
 * In, Out and InOut forms stay consistent. Nothing here keeps state between calls.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace dh::engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;

// Indexed by the enum's value, so the order must match Ease exactly; EaseFromName relies on the
// same order in reverse.
constexpr std::array<const char*, kEaseCount> kNames = {
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InElastic",  "OutElastic", "InOutElastic", "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce"};

// Four parabolic arcs. As 7.5625 is 2.75 squared, the first arc reaches exactly 1 at t = 1/2.75,
// where the second starts: 7.5625 * (0.5/2.75)^2 + 0.75 = 1. The added constants are the low
// points of the later arcs, each nearer to 1.
float OutBounce(float t) {
    constexpr float k = 7.5625f;
    if (t < 1 / 2.75f) return k * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

// Amplitude below 1 is raised to 1 (the curve must still reach 1); the phase shift makes the
// swing start at 0.
struct ElasticShape {
    float amplitude, period, shift;
};
ElasticShape Elastic(float amplitude, float period, float duration, float defaultShare) {
    // The default period is a share of the duration: 0.3 of 2 seconds gives 0.6.
    if (period == 0) period = duration * defaultShare;
    if (amplitude < 1) return {1, period, period / 4};
    // With amplitude 2, asin(0.5) is a twelfth of a turn, so the shift is period / 12. At
    // amplitude 1 this formula would give the period / 4 used above.
    return {amplitude, period, period / kTwoPi * std::asin(1 / amplitude)};
}

}  // namespace

float EvaluateEase(Ease ease, float time, float duration, float overshootOrAmplitude,
                   float period) {
    // A zero, negative or NaN duration counts as finished, which also avoids the division.
    if (!(duration > 0)) return 1;
    return EvaluateEaseFraction(ease, time / duration, duration, overshootOrAmplitude, period);
}

// The parameter s is the overshoot for Back and the amplitude for Elastic; the other kinds ignore
// it.
float EvaluateEaseFraction(Ease ease, float t, float duration, float s, float period) {
    if (!(t > 0)) t = 0;  // also maps NaN to the start
    if (t > 1) t = 1;
    // The equations over a duration of 1, except Elastic's period, in the duration's units.
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            // The InOut kinds double t and join two half-height curves at 0.5. For t = 0.25 this
            // gives 0.5 * 0.5 * 0.5 = 0.125, and for t = 0.75 the mirrored 0.875.
            t *= 2;
            if (t < 1) return 0.5f * t * t;
            t -= 1;
            return -0.5f * (t * (t - 2) - 1);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            t -= 1;
            return t * t * t + 1;
        case Ease::InOutCubic:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t;
            // Moves the second half to [-1, 0], so the curve settles at 1: t = 0.75 becomes -0.5
            // and gives 0.5 * (-0.125 + 2) = 0.9375.
            t -= 2;
            return 0.5f * (t * t * t + 2);
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            t -= 1;
            return -(t * t * t * t - 1);
        case Ease::InOutQuart:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t * t;
            t -= 2;
            return -0.5f * (t * t * t * t - 2);
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            t -= 1;
            return t * t * t * t * t + 1;
        case Ease::InOutQuint:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t * t * t;
            t -= 2;
            return 0.5f * (t * t * t * t * t + 2);
        case Ease::InExpo:
            // The power alone would give 2^-10, about 0.001, at the start, so 0 is returned
            // exactly; OutExpo does the same at its end.
            return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo:
            return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            t *= 2;
            if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
            return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
        case Ease::InCirc:
            return -(std::sqrt(1 - t * t) - 1);
        case Ease::OutCirc:
            t -= 1;
            return std::sqrt(1 - t * t);
        case Ease::InOutCirc:
            t *= 2;
            if (t < 1) return -0.5f * (std::sqrt(1 - t * t) - 1);
            t -= 2;
            return 0.5f * (std::sqrt(1 - t * t) + 1);
        case Ease::InElastic: {
            if (t == 0 || t == 1) return t;
            const ElasticShape e = Elastic(s, period, duration, 0.3f);
            // The decay uses t as a fraction, but the sine multiplies it by duration because
            // period and shift are in the duration's units.
            t -= 1;
            return -(e.amplitude * std::pow(2.0f, 10 * t) *
                     std::sin((t * duration - e.shift) * kTwoPi / e.period));
        }
        case Ease::OutElastic: {
            if (t == 0 || t == 1) return t;
            const ElasticShape e = Elastic(s, period, duration, 0.3f);
            return e.amplitude * std::pow(2.0f, -10 * t) *
                       std::sin((t * duration - e.shift) * kTwoPi / e.period) +
                   1;
        }
        case Ease::InOutElastic: {
            if (t == 0 || t == 1) return t;
            const ElasticShape e = Elastic(s, period, duration, 0.3f * 1.5f);
            // Maps to [-1, 1], with the swing growing before the middle and fading after it. At 0
            // the amplitude times the sine is -1, so the result is -0.5 + 1 = 0.5.
            t = t * 2 - 1;
            const float swing = std::sin((t * duration - e.shift) * kTwoPi / e.period);
            if (t < 0) return -0.5f * (e.amplitude * std::pow(2.0f, 10 * t) * swing);
            return e.amplitude * std::pow(2.0f, -10 * t) * swing * 0.5f + 1;
        }
        case Ease::InBack:
            // Negative while t is below s / (s + 1): the value first dips under 0, then rises to
            // 1.
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack:
            t -= 1;
            return t * t * ((s + 1) * t + s) + 1;
        case Ease::InOutBack: {
            const float k = s * 1.525f;
            t *= 2;
            if (t < 1) return 0.5f * (t * t * ((k + 1) * t - k));
            t -= 2;
            return 0.5f * (t * t * ((k + 1) * t + k) + 2);
        }
        case Ease::InBounce:
            // OutBounce played backwards and upside down.
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return (1 - OutBounce(1 - t * 2)) * 0.5f;
            return OutBounce(t * 2 - 1) * 0.5f + 0.5f;
    }
    // Reached for a value outside the enum, which then behaves as Linear.
    return t;
}

const char* EaseName(Ease ease) {
    const int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? kNames[static_cast<size_t>(i)] : "Linear";
}

// The match is exact, including case.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<Ease>(i);
    return std::nullopt;
}

std::optional<Ease> EaseFromNumber(int number) {
    if (number < 0 || number >= kEaseCount) return std::nullopt;
    return static_cast<Ease>(number);
}

}  // namespace dh::engine
