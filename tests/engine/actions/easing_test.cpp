/*
 * Compares the easing curves with their formulas, computed separately in double precision, and
 * checks their ends and overshoot.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions/easing.h"

namespace eng::easing {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(Easing, MatchesFormulasAtSamplePoints) {
    // Includes 0 and 1, where the elastic and exponential formulas switch to exact values: 2^(10 *
    // (0 - 1)) would give about 0.001 instead of 0.
    for (double t : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
        const float f = static_cast<float>(t);
        EXPECT_NEAR(sineIn(f), 1 - std::cos(t * kPi / 2), 1e-5) << t;
        EXPECT_NEAR(sineOut(f), std::sin(t * kPi / 2), 1e-5) << t;
        EXPECT_NEAR(sineInOut(f), -0.5 * (std::cos(kPi * t) - 1), 1e-5) << t;
        const double u = t - 1, s = 1.70158;
        EXPECT_NEAR(backOut(f), u * u * ((s + 1) * u + s) + 1, 1e-5) << t;
        const double p = 0.3;
        const double el =
            (t == 0 || t == 1) ? t : std::pow(2, -10 * t) * std::sin((t - p / 4) * 2 * kPi / p) + 1;
        EXPECT_NEAR(elasticOut(f, 0.3f), el, 1e-5) << t;
        EXPECT_NEAR(exponentialIn(f), t == 0 ? 0 : std::pow(2, 10 * (t - 1)), 1e-5) << t;
        EXPECT_NEAR(exponentialOut(f), t == 1 ? 1 : 1 - std::pow(2, -10 * t), 1e-5) << t;
    }
}

TEST(Easing, EndsAreExactAndBackOutOvershoots) {
    for (auto fn :
         {sineIn, sineOut, sineInOut, backOut, exponentialIn, exponentialOut, exponentialInOut}) {
        // The start has the wider tolerance, which leaves room for a curve beginning at 2^-10,
        // about 0.00098.
        EXPECT_NEAR(fn(0.0f), 0.0f, 1e-3);
        EXPECT_NEAR(fn(1.0f), 1.0f, 1e-6);
    }
    // The formulas give about 1.08 here and about 1.35 for the elastic curve below.
    EXPECT_GT(backOut(0.7f), 1.0f);
    EXPECT_GT(elasticOut(0.15f, 0.3f), 1.0f);
    EXPECT_NEAR(exponentialInOut(0.5f), 0.5f, 1e-6);
}

}  // namespace
}  // namespace eng::easing
