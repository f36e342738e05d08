/*
 * Turns linear progress into curved progress with stateless functions, taking sine, cosine and
 * powers of two from portable_math.
 */
#include "engine/actions/easing.h"

#include "engine/core/portable_math.h"

namespace eng::easing {
namespace {
constexpr float kPi = 3.14159265358979323846f;
}

float linear(float t) { return t; }
float sineIn(float t) { return 1.0f - portable::cos(t * kPi / 2.0f); }
float sineOut(float t) { return portable::sin(t * kPi / 2.0f); }
float sineInOut(float t) { return -0.5f * (portable::cos(kPi * t) - 1.0f); }

// u runs from -1 to 0: at t = 0 the bracket is -1, giving 0; at t = 1 the product vanishes, giving
// 1.
float backOut(float t) {
    constexpr float s = 1.70158f;
    const float u = t - 1.0f;
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}

float elasticOut(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    return portable::exp2(-10.0f * t) * portable::sin((t - period / 4.0f) * 2.0f * kPi / period) +
           1.0f;
}

// Without the guard, t = 0 would give 2^-10, about 0.001.
float exponentialIn(float t) { return t <= 0.0f ? 0.0f : portable::exp2(10.0f * (t - 1.0f)); }
float exponentialOut(float t) { return t >= 1.0f ? 1.0f : 1.0f - portable::exp2(-10.0f * t); }
float exponentialInOut(float t) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    // Doubling splits the curve at t = 0.5, where both halves give 0.5.
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * portable::exp2(10.0f * (t - 1.0f));
    return 0.5f * (2.0f - portable::exp2(-10.0f * (t - 1.0f)));
}

}  // namespace eng::easing
