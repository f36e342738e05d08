#include <gtest/gtest.h>

#include "engine/backends/web/tilt_source.h"
#include "engine/backends/web/touch_tracker.h"

namespace eng {
namespace {

TEST(TouchTracker, TheFirstFingerDrivesTheTouchAndLaterOnesAreIgnored) {
    TouchTracker t;
    auto began = t.down(7, {10, 20});
    ASSERT_TRUE(began);
    EXPECT_EQ(began->phase, TouchPhase::Began);
    EXPECT_EQ(began->point.x, 10);

    EXPECT_FALSE(t.down(8, {100, 100}));  // a second finger
    EXPECT_FALSE(t.move(8, {110, 100}));
    auto moved = t.move(7, {12, 22});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->phase, TouchPhase::Moved);

    auto ended = t.up(7, {13, 23});
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->phase, TouchPhase::Ended);
    EXPECT_FALSE(t.driving());

    // The second finger, still down, does not take over when the first lifts.
    EXPECT_FALSE(t.move(8, {120, 100}));
    EXPECT_FALSE(t.up(8, {120, 100}));
    // A fresh finger after all have lifted drives again.
    auto again = t.down(8, {5, 5});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->phase, TouchPhase::Began);
}

TEST(TouchTracker, CancelEndsTheTouchAsCancelledAndResetForgetsEveryPointer) {
    TouchTracker t;
    ASSERT_TRUE(t.down(1, {0, 0}));
    auto c = t.cancel(1, {0, 0});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->phase, TouchPhase::Cancelled);

    ASSERT_TRUE(t.down(2, {0, 0}));
    EXPECT_FALSE(t.down(3, {0, 0}));
    t.reset();
    EXPECT_FALSE(t.up(2, {0, 0}));  // its end came after the reset: nothing to end
    EXPECT_TRUE(t.down(3, {0, 0}));
}

TEST(TouchTracker, ARepeatedDownOfTheHeldPointerIsNotASecondBegin) {
    TouchTracker t;
    ASSERT_TRUE(t.down(1, {0, 0}));
    EXPECT_FALSE(t.down(1, {0, 0}));
    EXPECT_TRUE(t.up(1, {0, 0}));
}

TEST(TiltSource, MotionWinsWhileItKeepsComingAndTheKeysAreIdle) {
    TiltSource s;
    // No sensor yet: the keys' tilt with the phone held level.
    Vec3 g = s.sample(0, 0.3, true);
    EXPECT_DOUBLE_EQ(g.x, 0.3);
    EXPECT_DOUBLE_EQ(g.z, -1.0);

    s.motion({-0.4, 0.1, -0.9}, 1.0);
    g = s.sample(1.2, 0, false);
    EXPECT_DOUBLE_EQ(g.x, -0.4);
    EXPECT_DOUBLE_EQ(g.y, 0.1);
    // A key held overrides the sensor while it asks for a tilt.
    g = s.sample(1.2, 0.6, true);
    EXPECT_DOUBLE_EQ(g.x, 0.6);
    // Samples stopped coming (sensor gone, page hidden): back to the keys, level.
    EXPECT_TRUE(s.sensorActive(1.5));
    EXPECT_FALSE(s.sensorActive(1.51));
    g = s.sample(2.0, 0, false);
    EXPECT_DOUBLE_EQ(g.x, 0.0);
    s.motion({0.2, 0, -1}, 3.0);
    s.reset();
    EXPECT_FALSE(s.sensorActive(3.0));
}

}  // namespace
}  // namespace eng
