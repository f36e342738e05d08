/*
 * Drives a TiltRamp with fixed time steps and checks the tilt it reports. The held-key and stick
 * setters decide target(), while value() closes in on that target at a constant rate as step() is
 * called. The timed tests therefore set inputs first, then step, then read value(); the
 * table-driven test reads target() without stepping.
 */
#include "engine/backends/sdl/tilt_ramp.h"

#include <gtest/gtest.h>

#include <ostream>

namespace eng {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// 0.15 s is 9 frames of 1/60 s.
void frames(TiltRamp& r, int n) {
    for (int i = 0; i < n; ++i) r.step(kFrame);
}

TEST(TiltRamp, AHeldKeyEasesToFullTiltIn0_15sNotAtOnce) {
    TiltRamp r;
    r.setRightHeld(true);
    // Full tilt of 0.6 over 9 frames is about 0.067 a frame: under 0.1 after one, 0.2 after three.
    frames(r, 1);
    EXPECT_GT(r.value(), 0.0);
    EXPECT_LT(r.value(), 0.1);  // no jump
    frames(r, 2);
    EXPECT_NEAR(r.value(), 0.2, 1e-9);
    frames(r, 6);
    EXPECT_NEAR(r.value(), 0.6, 1e-9);
    frames(r, 60);
    EXPECT_NEAR(r.value(), 0.6, 1e-9);  // and stays there
}

TEST(TiltRamp, ReleaseEasesBackToLevel) {
    TiltRamp r;
    r.setLeftHeld(true);
    frames(r, 30);
    EXPECT_NEAR(r.value(), -0.6, 1e-9);
    r.setLeftHeld(false);
    frames(r, 3);
    EXPECT_NEAR(r.value(), -0.4, 1e-9);
    frames(r, 6);
    // Near zero this comparison allows practically no rounding residue, so the last step has to
    // land on level exactly.
    EXPECT_DOUBLE_EQ(r.value(), 0.0);
}

TEST(TiltRamp, SwitchingSidesPassesThroughLevel) {
    TiltRamp r;
    r.setRightHeld(true);
    frames(r, 9);
    r.setRightHeld(false);
    r.setLeftHeld(true);
    // The rate is the same through level, so going from 0.6 to -0.6 takes 18 frames.
    frames(r, 9);
    EXPECT_NEAR(r.value(), 0.0, 1e-9);
    frames(r, 9);
    EXPECT_NEAR(r.value(), -0.6, 1e-9);
}

TEST(TiltRamp, RampTimeDoesNotDependOnTheFrameRate) {
    TiltRamp r;
    r.setRightHeld(true);
    for (int i = 0; i < 18; ++i) r.step(1.0 / 120);
    EXPECT_NEAR(r.value(), 0.6, 1e-9);
}

struct TargetCase {
    const char* name;
    bool left, right;
    double stick;
    double target;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in TargetCase's namespace.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class TiltTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TiltTarget, FollowsKeysAndStick) {
    const TargetCase& c = GetParam();
    TiltRamp r;
    r.setLeftHeld(c.left);
    r.setRightHeld(c.right);
    r.setStick(c.stick);
    EXPECT_NEAR(r.target(), c.target, 1e-9);
}

// Stick travel counts from the dead zone's edge: with linear scaling, half tilt at 0.575 fits an
// edge at 0.15, as (0.575 - 0.15) / 0.85 = 0.5.
INSTANTIATE_TEST_SUITE_P(Cases, TiltTarget,
                         ::testing::Values(TargetCase{"nothing", false, false, 0, 0},
                                           TargetCase{"right", false, true, 0, 0.6},
                                           TargetCase{"left", true, false, 0, -0.6},
                                           TargetCase{"both keys cancel", true, true, 0, 0},
                                           TargetCase{"stick full right", false, false, 1, 0.6},
                                           TargetCase{"stick beyond range", false, false, 3, 0.6},
                                           TargetCase{"stick in dead zone", false, false, 0.1, 0},
                                           TargetCase{"stick half left", false, false, -0.575,
                                                      -0.3},
                                           TargetCase{"key beats stick", true, false, 1, -0.6}),
                         [](const auto& p) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must be unique.
                             std::string n = p.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(TiltRamp, ResetLevelsAtOnceAndForgetsHeldKeys) {
    TiltRamp r;
    r.setRightHeld(true);
    frames(r, 6);
    r.reset();
    EXPECT_EQ(r.value(), 0.0);
    // A key still remembered as held would lift the value to 0.4 here.
    frames(r, 6);
    EXPECT_EQ(r.value(), 0.0);
}

}  // namespace
}  // namespace eng
