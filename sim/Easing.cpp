#include "sim/Easing.h"

#include <algorithm>
#include <numbers>

namespace sim {
namespace {

// sin and cos on [0, pi/4]; the other half of [0, pi/2] goes through the complement.
constexpr float kHalfPi = static_cast<float>(std::numbers::pi / 2);
constexpr float kQuarterPi = static_cast<float>(std::numbers::pi / 4);

float sinQuarter(float r) {
    const float z = r * r;
    return r +
           r * z * (-0.16666667f + z * (0.0083333310f + z * (-1.9840874e-4f + z * 2.7525562e-6f)));
}

// 1 - cos, from the polynomial itself: subtracting cos from 1 would lose the small values' digits.
float versineQuarter(float r) {
    const float z = r * r;
    return 0.5f * z - z * z * (0.041666638f + z * (-1.3888378e-3f + z * 2.4390449e-5f));
}

float angle(double t) { return std::clamp(static_cast<float>(t), 0.0f, 1.0f) * kHalfPi; }

}  // namespace

float sineOut(double t) {
    const float x = angle(t);
    return x <= kQuarterPi ? sinQuarter(x) : 1.0f - versineQuarter(kHalfPi - x);
}

float sineIn(double t) {
    const float x = angle(t);
    return x <= kQuarterPi ? versineQuarter(x) : 1.0f - sinQuarter(kHalfPi - x);
}

}  // namespace sim
