#include "sim/SpikeGuard.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/actors/ItemType.h"
#include "sim/Steering.h"

namespace {

// The hero falls at x 270 while a spike rises towards it: heading for the planned x touches it
// about a third of a second ahead, so the guard has to pick another x.
class SpikeGuardTest : public ::testing::TestWithParam<float> {
protected:
    SpikeGuardTest() {
        seen.hasGame = true;
        seen.phase = sim::GamePhase::Running;
        seen.hero = {270, 420};
        seen.heroBox = {40, 52};
        sim::ItemView spike;
        spike.id = &seen;  // identity only
        spike.kind = ITEM_DICI1;
        spike.screen = spike.world = {270 + GetParam(), 256};
        spike.size = {48, 42};
        spike.visible = spike.attached = spike.takeable = true;
        seen.items.push_back(spike);
        sim::WorldSnapshot before = seen;
        motion.observe(before);
        seen.time = 1.0 / 60;
        motion.observe(seen);
        in.ahead = 0.15;
        in.heroX = 270;
        in.seenHeroX = 270;
    }
    bool clear(float x) const { return sim::guardSpikes(seen, motion, x, in).hitFrame < 0; }

    sim::WorldSnapshot seen;
    sim::WorldMotion motion;
    sim::GuardInput in;
};

// The x it picks is clear, and no x it tries is clear and nearer to the planned one (or as
// near and lower).
TEST_P(SpikeGuardTest, PicksTheNearestClearWay) {
    ASSERT_EQ(motion.mode(), sim::WorldMotion::Mode::Falling);
    const float planned = 270;
    const sim::GuardResult r = sim::guardSpikes(seen, motion, planned, in);
    ASSERT_GE(r.hitFrame, 0);
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(clear(r.x)) << r.x;
    const float away = std::fabs(sim::wrapDelta(planned, r.x));
    for (float x = 0; x < sim::kScreenWidth; x += 15) {
        const float d = std::fabs(sim::wrapDelta(planned, x));
        if (d < away || (d == away && x < r.x)) {
            EXPECT_FALSE(clear(x)) << x << " for " << r.x;
        }
    }
}

// With spikes harmless for the whole look-ahead the plan stands.
TEST_P(SpikeGuardTest, LeavesThePlanWhileProtected) {
    in.protectedFor = 10;
    const sim::GuardResult r = sim::guardSpikes(seen, motion, 270, in);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.x, 270);
}

INSTANTIATE_TEST_SUITE_P(SpikeOffsets, SpikeGuardTest,
                         ::testing::Values(0.0f, 10.0f, -25.0f, 40.0f));

}  // namespace
