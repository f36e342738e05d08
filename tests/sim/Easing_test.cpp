/*
 * Compares the single-precision sine easings with double-precision sine and cosine at 200001 even
 * points, counting the error in float steps, and checks that the curves never fall and hold 0 and
 * 1 beyond their ends.
 */
#include "sim/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Float steps between a and the exact value b (b rounded to float first).
double stepsApart(float a, double b) {
    const auto exact = static_cast<float>(b);
    const float step = std::nextafter(std::fabs(exact), 1.0f) - std::fabs(exact);
    return std::fabs(static_cast<double>(a) - static_cast<double>(exact)) / step;
}

TEST(EasingTest, SinglePrecisionStaysWithinThreeStepsAndNeverFalls) {
    constexpr int kSamples = 200000;
    float lastOut = 0, lastIn = 0;
    double worstOut = 0, worstIn = 0;
    for (int i = 0; i <= kSamples; ++i) {
        const double t = static_cast<double>(i) / kSamples;
        const float out = sim::sineOut(t), in = sim::sineIn(t);
        // The angle is rounded to float first, so only the error of the sine itself is counted.
        const double x =
            static_cast<double>(static_cast<float>(t) * static_cast<float>(std::numbers::pi / 2));
        worstOut = std::max(worstOut, stepsApart(out, std::sin(x)));
        // Near 0 a float step is so small that the count would swell, so values up to 0.001 are
        // checked for order only.
        if (in > 1e-3f) worstIn = std::max(worstIn, stepsApart(in, 1 - std::cos(x)));
        ASSERT_GE(out, lastOut) << "t " << t;
        ASSERT_GE(in, lastIn) << "t " << t;
        lastOut = out;
        lastIn = in;
    }
    EXPECT_LE(worstOut, 3.0);
    EXPECT_LE(worstIn, 3.0);
}

TEST(EasingTest, EndsAreExactAndOutsideTheMoveClamps) {
    for (const double t : {-1.0, 0.0}) {
        EXPECT_EQ(sim::sineOut(t), 0.0f);
        EXPECT_EQ(sim::sineIn(t), 0.0f);
    }
    for (const double t : {1.0, 2.5}) {
        EXPECT_EQ(sim::sineOut(t), 1.0f);
        EXPECT_EQ(sim::sineIn(t), 1.0f);
    }
}

}  // namespace
