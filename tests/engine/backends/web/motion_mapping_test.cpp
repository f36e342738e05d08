#include "engine/backends/web/motion_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eng {
namespace {

constexpr double kG = 9.80665;

struct Case {
    const char* what;
    MotionReading reading;  // m/s^2 as the browser reports it
    double angle;
    MotionMapping mapping;
    Vec3 want;  // g, screen axes, game convention
};

// Readings are what each browser reports for the pose named; the game wants right tilt = +x
// and face up = z of -1 whatever the browser, on the axes of the screen the player sees.
TEST(MotionMapping, EachBrowserFamilysReadingsGiveTheGamesSample) {
    const MotionMapping w3c{MotionSigns::W3C, false};
    const MotionMapping ios{MotionSigns::Inverted, false};
    const Case cases[] = {
        {"W3C face up", {0, 0, kG}, 0, w3c, {0, 0, -1}},
        {"W3C right edge down", {-kG / 2, 0, kG * 0.866}, 0, w3c, {0.5, 0, -0.866}},
        {"W3C left edge down", {kG / 2, 0, kG * 0.866}, 0, w3c, {-0.5, 0, -0.866}},
        {"W3C upright (top up)", {0, kG, 0}, 0, w3c, {0, -1, 0}},
        {"iOS face up", {0, 0, -kG}, 0, ios, {0, 0, -1}},
        {"iOS right edge down", {kG / 2, 0, -kG * 0.866}, 0, ios, {0.5, 0, -0.866}},
        {"W3C flipped by the player", {-kG / 2, 0, kG}, 0, {MotionSigns::W3C, true}, {-0.5, 0, 1}},
        {"iOS flipped by the player",
         {kG / 2, 0, 0},
         0,
         {MotionSigns::Inverted, true},
         {-0.5, 0, 0}},
        // Screen turned a quarter counter-clockwise (landscape, device top at the left):
        // tipping the screen's right edge down lowers the device's bottom edge, so its top
        // rises (W3C: +y), and the screen's top is the device's right edge (raised: +x).
        {"landscape 90, screen right edge down", {0, kG / 2, 0}, 90, w3c, {0.5, 0, 0}},
        {"landscape 90, screen top up", {kG, 0, 0}, 90, w3c, {0, -1, 0}},
        // Turned clockwise, the screen's right edge is the device's top.
        {"landscape 270, screen right edge down", {0, -kG / 2, 0}, 270, w3c, {0.5, 0, 0}},
        {"landscape -90 = 270", {0, -kG / 2, 0}, -90, w3c, {0.5, 0, 0}},
        {"upside down 180, screen right edge down", {kG / 2, 0, 0}, 180, w3c, {0.5, 0, 0}},
        {"an odd angle snaps to the nearest quarter", {0, kG / 2, 0}, 88, w3c, {0.5, 0, 0}},
        {"a missing angle is portrait", {-kG / 2, 0, 0}, std::nan(""), w3c, {0.5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Vec3> g = mapMotion(c.reading, c.angle, c.mapping);
        ASSERT_TRUE(g.has_value());
        EXPECT_NEAR(g->x, c.want.x, 1e-9);
        EXPECT_NEAR(g->y, c.want.y, 1e-9);
        EXPECT_NEAR(g->z, c.want.z, 1e-3);
    }
}

TEST(MotionMapping, QuarterTurnsKeepTheOtherAxisExactlyZero) {
    for (double angle : {0.0, 90.0, 180.0, 270.0, -90.0, 450.0}) {
        const auto g = mapMotion({0, 0, kG}, angle, {});
        ASSERT_TRUE(g.has_value());
        EXPECT_EQ(g->x, 0.0) << angle;
        EXPECT_EQ(g->y, 0.0) << angle;
    }
}

TEST(MotionMapping, AReadingWithoutNumbersGivesNoSample) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(mapMotion({nan, 0, 0}, 0, {}).has_value());
    EXPECT_FALSE(mapMotion({0, inf, 0}, 0, {}).has_value());
    EXPECT_FALSE(mapMotion({0, 0, -inf}, 0, {}).has_value());
}

TEST(MotionMapping, AppleMobileBrowsersUseTheInvertedSigns) {
    EXPECT_EQ(motionSignsFor(true), MotionSigns::Inverted);
    EXPECT_EQ(motionSignsFor(false), MotionSigns::W3C);
}

}  // namespace
}  // namespace eng
