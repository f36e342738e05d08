#include "sim/WorldMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The rise fit as plain bisection: 60 halvings, the sine at every midpoint.
float bisectedRise(double t, double moved, double perPoint) {
    const double a = std::numbers::pi * t / (2 * perPoint);
    const double shortest = 2 * a / std::numbers::pi;
    if (moved <= shortest) return static_cast<float>(moved);
    double lo = shortest, hi = 1e5;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (mid * std::sin(a / mid) < moved ? lo : hi) = mid;
    }
    return static_cast<float>((lo + hi) / 2);
}

// Eased rises of many lengths, seen frame by frame: the model's distance is the one plain
// bisection gives, to the bit, at every frame where it fits the distance.
TEST(WorldMotionTest, TheRiseFitIsPlainBisection) {
    struct Case {
        bool shoes, magnet;
        double perPoint;
    };
    const double perPoint = 1.2 / 960;
    int compared = 0;
    for (const Case& c : {Case{false, false, perPoint}, Case{true, false, perPoint * 4 / 5},
                          Case{false, true, 0.8 / 960}}) {
        for (double distance = 120; distance < 2600; distance += 23.7) {
            sim::WorldMotion motion;
            sim::WorldSnapshot s;
            s.hasGame = true;
            s.phase = sim::GamePhase::Running;
            s.rising = true;
            s.shoes = c.shoes;
            s.magnet = c.magnet;
            s.star = true;  // a rise at full speed for a while is not taken for a new bounce
            const double start = 3.25;
            const float startY = -1234.5f;
            const double move = distance * c.perPoint;
            for (int k = 0; k * (1.0 / 60) < move + 0.1; ++k) {
                s.time = start + k * (1.0 / 60);
                const double t = s.time - start;
                const double eased = t < move ? std::sin(t / move * std::numbers::pi / 2) : 1;
                s.worldY = startY - static_cast<float>(distance * eased);
                motion.observe(s);
                ASSERT_EQ(motion.motionStart(), start) << distance << " at frame " << k;
                const double moved = startY - s.worldY;
                const double a = std::numbers::pi * t / (2 * c.perPoint);
                if (k == 0 || moved >= 0.995 * a) continue;  // the guess from the flags stands
                EXPECT_EQ(motion.riseDistance(), bisectedRise(t, moved, c.perPoint))
                    << distance << " at frame " << k;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 3000);
}

}  // namespace
