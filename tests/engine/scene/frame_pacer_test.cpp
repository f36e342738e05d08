#include "engine/scene/frame_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/stage.h"

namespace eng {
namespace {

constexpr double kStep = 1.0 / 60.0;

// A display that shows frames every 1/hz seconds, summed the way a real clock's readings add up.
struct FakeDisplay {
    double hz;
    double t = 0;
    double next() { return t += 1.0 / hz; }
};

TEST(FramePacer, At60HzEveryFrameRunsOneStepAndDrawsTheNewest) {
    Stage stage;
    FramePacer pacer(stage);
    EXPECT_EQ(pacer.frame(0).steps, 1);  // the first step is due at once
    FakeDisplay display{60};
    for (int k = 0; k < 3600; ++k) {
        const PacedFrame f = pacer.frame(display.next());
        ASSERT_EQ(f.steps, 1) << "frame " << k;
        ASSERT_EQ(f.fraction, 1.0) << "frame " << k;
        ASSERT_FALSE(f.dropped);
    }
    EXPECT_EQ(stage.frames(), 3601u);
    EXPECT_EQ(stage.drawFraction(), 1.0);
}

TEST(FramePacer, OtherDisplayRatesKeepGameTimeWithRealTimeAndDrawBetweenSteps) {
    for (double hz : {50.0, 90.0, 120.0, 144.0, 240.0}) {
        SCOPED_TRACE(hz);
        Stage stage;
        FramePacer pacer(stage);
        pacer.frame(0);
        FakeDisplay display{hz};
        const int maxSteps = static_cast<int>(std::ceil(60.0 / hz));
        for (int k = 0; k < static_cast<int>(hz) * 10; ++k) {
            const double now = display.next();
            const PacedFrame f = pacer.frame(now);
            ASSERT_LE(f.steps, maxSteps);
            // The drawn moment is `now` itself: between the last two steps, never past the newest.
            const double drawn = stage.time() - (1.0 - f.fraction) * kStep;
            ASSERT_NEAR(drawn, now + kStep, 1e-9) << "frame " << k;
        }
        EXPECT_NEAR(static_cast<double>(stage.frames()), 601.0, 1.0);
    }
}

TEST(FramePacer, AStallRunsAtMostTheCatchUpLimitAndDropsTheRest) {
    Stage stage;
    FramePacerOptions options;
    options.maxCatchUp = 4;
    int before = 0, after = 0;
    options.beforeStep = [&](double dt) {
        EXPECT_EQ(dt, kStep);
        ++before;
    };
    options.afterStep = [&] { ++after; };
    FramePacer pacer(stage, options);
    pacer.frame(10.0);
    const PacedFrame stalled = pacer.frame(10.5);  // 30 steps late
    EXPECT_EQ(stalled.steps, 4);
    EXPECT_TRUE(stalled.dropped);
    EXPECT_EQ(stalled.fraction, 1.0);
    // The dropped time is gone: the next frame owes one step, not the other 26.
    const PacedFrame next = pacer.frame(10.5 + kStep);
    EXPECT_EQ(next.steps, 1);
    EXPECT_FALSE(next.dropped);
    EXPECT_EQ(before, 6);
    EXPECT_EQ(after, 6);
    EXPECT_EQ(stage.frames(), 6u);
}

TEST(FramePacer, TheBackgroundOwesNothing) {
    Stage stage;
    FramePacer pacer(stage);
    pacer.frame(0);
    pacer.frame(kStep);
    stage.stopLoop();
    for (double t = 2 * kStep; t < 30.0; t += 0.1) EXPECT_EQ(pacer.frame(t).steps, 0);
    EXPECT_EQ(stage.drawFraction(), 1.0);
    stage.startLoop();
    // Back in the foreground the game goes on with one step, not half a minute of catch-up.
    EXPECT_EQ(pacer.frame(30.0).steps, 1);
    EXPECT_EQ(pacer.frame(30.0 + kStep).steps, 1);
    EXPECT_EQ(stage.frames(), 4u);
}

TEST(FramePacer, AStepThatStopsTheLoopEndsTheFrame) {
    Stage stage;
    FramePacerOptions options;
    int steps = 0;
    options.afterStep = [&] {
        if (++steps == 2) stage.stopLoop();
    };
    FramePacer pacer(stage, options);
    pacer.frame(0);
    EXPECT_EQ(pacer.frame(3 * kStep).steps, 1);  // three owed; the second stopped the loop
    EXPECT_EQ(pacer.frame(4 * kStep).steps, 0);
}

TEST(FramePacer, AStepThatEndsTheGameEndsTheFrame) {
    Stage stage;
    FramePacerOptions options;
    options.afterStep = [&] { stage.requestEnd(3); };
    FramePacer pacer(stage, options);
    EXPECT_EQ(pacer.frame(1.0).steps, 1);
    EXPECT_EQ(pacer.frame(2.0).steps, 0);
}

TEST(FramePacer, AClockGoingBackwardsOwesNothing) {
    Stage stage;
    FramePacer pacer(stage);
    pacer.frame(5.0);
    EXPECT_EQ(pacer.frame(4.0).steps, 0);
    EXPECT_EQ(pacer.frame(4.0 + kStep).steps, 1);
}

}  // namespace
}  // namespace eng
