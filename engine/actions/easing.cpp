/*
 * Computes the easing curves as pure functions; the exponential and elastic ones treat their ends
 * separately, since their formulas only come close to 0 or 1 there.
 */
#include "engine/actions/easing.h"

#include <cmath>

namespace eng::easing {
namespace {
constexpr float kPi = 3.14159265358979323846f;
}

float linear(float t) { return t; }
float sineIn(float t) { return 1.0f - std::cos(t * kPi / 2.0f); }
float sineOut(float t) { return std::sin(t * kPi / 2.0f); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1.0f); }

float backOut(float t) {
    constexpr float s = 1.70158f;
    const float u = t - 1.0f;
    // At t = 0, u is -1 and the product is -1, giving 0; at t = 1, u is 0, giving 1.
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}

float elasticOut(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - period / 4.0f) * 2.0f * kPi / period) + 1.0f;
}

float exponentialIn(float t) { return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)); }
float exponentialOut(float t) { return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t); }
float exponentialInOut(float t) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    // Each half gets its own 0 to 1 range: t = 0.25 becomes 0.5 and yields about 0.016.
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t - 1.0f)));
}

}  // namespace eng::easing
