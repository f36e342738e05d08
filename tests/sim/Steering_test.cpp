#include "sim/Steering.h"

#include "sim/ChainSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/actors/Hero.h"
#include "game/actors/ItemType.h"
#include "game/data/GameRules.h"

namespace {

// From 20 to 520 is 500 to the right but only 40 to the left across the edge, hence -40. From 539
// to 1 is -538, or 2 after adding 540. Exactly half the width, 0 to 270, is expected to come out
// positive.
TEST(SteeringTest, TheShorterWayRoundTheScreen) {
    struct Case {
        float from, to, delta;
    };
    for (const Case& c :
         {Case{20, 520, -40}, Case{520, 20, 40}, Case{100, 300, 200}, Case{300, 100, -200},
          Case{0, 270, 270}, Case{270, 270, 0}, Case{539, 1, 2}})
        EXPECT_FLOAT_EQ(sim::wrapDelta(c.from, c.to), c.delta) << c.from << " -> " << c.to;
    EXPECT_FLOAT_EQ(sim::wrapX(-10), 530);
    EXPECT_FLOAT_EQ(sim::wrapX(545), 5);
    EXPECT_FLOAT_EQ(sim::wrapX(200), 200);
}

// A world seen while the hero falls: the items below rise towards it.
class FallingWorld : public ::testing::Test {
protected:
    FallingWorld() {
        seen.hasGame = true;
        seen.phase = sim::GamePhase::Running;
        seen.hero = {270, 420};
        seen.heroBox = {40, 52};
        seen.heroState = HERO_FALL;
    }
    void add(int kind, float x, float y) {
        sim::ItemView v;
        v.id = &seen.items + seen.items.size() + 1;
        v.kind = kind;
        v.screen = v.world = {x, y};
        v.size = kind == ITEM_DICI1 ? eng::Size{48, 42} : eng::Size{32, 32};
        v.visible = v.attached = v.takeable = true;
        seen.items.push_back(v);
    }
    // The motion model after `seen` and, a frame later, `seen` with the world moved by `move`
    // (the second snapshot is `now`).
    void watch(float move, sim::WorldMotion& motion, sim::WorldSnapshot& now) const {
        sim::WorldSnapshot a = seen;
        a.time = 0;
        motion.observe(a);
        now = seen;
        now.time = 1.0 / 60;
        now.worldY += move;
        for (sim::ItemView& v : now.items) v.screen.y += move;
        motion.observe(now);
    }
    sim::SteeringPlan plan(float heroX) {
        seen.hero.x = heroX;
        sim::WorldMotion motion;
        sim::WorldSnapshot b;
        watch(0, motion, b);
        EXPECT_EQ(motion.mode(), sim::WorldMotion::Mode::Falling);
        return sim::planSteering(b, motion, heroX, limits);
    }

    sim::WorldSnapshot seen;
    sim::SteeringLimits limits;
};

// The coin at height 300 is 120 below the hero's 420, the other one 570 below, so the nearer one
// arrives first although it was added last.
TEST_F(FallingWorld, AimsAtTheItemThatRisesToTheHeroFirst) {
    add(ITEM_SMALLMONEY, 400, -150);
    add(ITEM_SMALLMONEY, 100, 300);
    const sim::SteeringPlan p = plan(270);
    ASSERT_TRUE(p.hasTarget);
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_GT(p.arrival, 0);
}

// Both coins are at the same height, so only the way sideways differs: 180 to the first, and 40
// across the edge to the second instead of 500 inside the screen.
TEST_F(FallingWorld, GoesTheShortWayAcrossTheEdge) {
    add(ITEM_SMALLMONEY, 200, 300);
    add(ITEM_SMALLMONEY, 520, 300);
    const sim::SteeringPlan p = plan(20);
    ASSERT_TRUE(p.hasTarget);
    EXPECT_FLOAT_EQ(p.x, 520);
}

// Wrapping does not help with the first coin, as the other way round is 280.
TEST_F(FallingWorld, LeavesOutWhatItCannotReachInTime) {
    add(ITEM_SMALLMONEY, 10, 400);  // arrives at once, 260 points away
    add(ITEM_SMALLMONEY, 270, 100);
    const sim::SteeringPlan p = plan(270);
    ASSERT_TRUE(p.hasTarget);
    EXPECT_FLOAT_EQ(p.x, 270);
}

// The magnet and the star lie straight below the hero and would arrive before the coin, so neither
// distance nor time can be what rules them out.
TEST_F(FallingWorld, LeavesOutWhatDoesNotBounce) {
    add(ITEM_CITIE, 270, 300);  // the magnet gives no jump
    add(ITEM_BLUESTAR, 270, 250);
    add(ITEM_SMALLMONEY, 350, 100);
    const sim::SteeringPlan p = plan(270);
    ASSERT_TRUE(p.hasTarget);
    EXPECT_FLOAT_EQ(p.x, 350);
}

// The coins are both 170 aside, at 100 and at 440, and the left one arrives first. The spike at
// 185 is halfway to it, which is what turns the plan to the right.
TEST_F(FallingWorld, KeepsClearOfASpikeOnTheWayUnlessShielded) {
    add(ITEM_SMALLMONEY, 100, 300);
    add(ITEM_DICI1, 185, 380);  // passes the hero's height while it would cross
    add(ITEM_SMALLMONEY, 440, 250);
    sim::SteeringPlan p = plan(270);
    ASSERT_TRUE(p.hasTarget);
    EXPECT_FLOAT_EQ(p.x, 440) << "without money or a protection the spike kills";

    seen.heroEffect = EFF_SAFE;
    p = plan(270);
    ASSERT_TRUE(p.hasTarget);
    EXPECT_FLOAT_EQ(p.x, 100) << "the shield takes the spike";
}

// Chains of bounces after a first one: a coin above the first is met on the rise; a spike on the
// way there stops the chain unless the hero is shielded; a coin the rise pushes far below the
// screen is gone before the fall could bring it back.
TEST_F(FallingWorld, ChainsGoOnOnlyWhereTheHeroCanGetSafely) {
    struct Case {
        const char* what;
        float nextX, nextY;
        bool spike;
        bool shield;
        bool followed;
    };
    for (const Case& c : {Case{"a coin above", 400, 550, false, false, true},
                          Case{"a spike on the way", 400, 550, true, false, false},
                          Case{"a spike, shielded", 400, 550, true, true, true},
                          Case{"a coin pushed out of the world", 270, -150, false, false, false}}) {
        // All cases run inside one test, so the fixture is not rebuilt between them and the items
        // and the effect must be set afresh.
        seen.items.clear();
        seen.heroEffect = c.shield ? EFF_SAFE : EFF_NONE;
        add(ITEM_SMALLMONEY, 270, 440);  // met at once
        add(ITEM_SMALLMONEY, c.nextX, c.nextY);
        if (c.spike) add(ITEM_DICI1, c.nextX, c.nextY + 80);  // rises in its way first
        sim::WorldMotion motion;
        sim::WorldSnapshot a = seen;
        motion.observe(a);
        sim::WorldSnapshot b = seen;
        b.time = 1.0 / 60;
        motion.observe(b);
        sim::ChainSearch::Limits l;
        l.spikesSafeUntil = sim::spikesHarmlessFor(b, motion);
        sim::ChainSearch chains;
        chains.reset(b, motion, l);
        // The chain starts from the coin added first, so the order of the add calls above matters.
        const sim::ChainSearch::Result r = chains.after(b.items[0], 0.02, 350);
        EXPECT_EQ(r.followed, c.followed) << c.what;
        if (c.followed) {
            // The top of the next jump is the next coin's height plus the 350 handed in above: 550
            // + 350 = 900.
            EXPECT_FLOAT_EQ(r.apex, c.nextY + 350) << c.what;
        }
    }
}

TEST_F(FallingWorld, StepsAsideFromASpikeWithNothingToReach) {
    add(ITEM_DICI1, 270, 300);
    const sim::SteeringPlan p = plan(270);
    EXPECT_FALSE(p.hasTarget);
    EXPECT_GE(std::fabs(sim::wrapDelta(270, p.x)), (48 + 40) / 2.0f);
    EXPECT_EQ(p.asideUntil, 0);
}

// The launch: a skill jump, the world moving down at constant speed; whatever the hero touches
// meanwhile is taken without a bounce.
class SkillJumpWorld : public FallingWorld {
protected:
    SkillJumpWorld() {
        seen.hero = {270, 720};
        seen.heroState = HERO_SKILL;
        seen.rising = seen.skill = true;
    }
    sim::SteeringPlan plan() {
        watch(-kPerFrame, motion, now);
        EXPECT_EQ(motion.mode(), sim::WorldMotion::Mode::Rising);
        return sim::planSteering(now, motion, 270, limits);
    }
    static constexpr float kPerFrame = rules::kSkillJumpDistance / 135;  // 3000 in 2.25 s
    sim::WorldMotion motion;
    sim::WorldSnapshot now;
};

TEST_F(SkillJumpWorld, WaitsBesideWhatTheJumpBringsPastTheHero) {
    // At the hero's height when the jump's move ends, then carried back up past it by the fall.
    add(ITEM_SMALLMONEY, 400, 720 + rules::kSkillJumpDistance - kPerFrame);
    const sim::SteeringPlan p = plan();
    const double jumpEnds = now.time + motion.riseEndsIn();
    ASSERT_TRUE(p.hasTarget);
    EXPECT_FLOAT_EQ(p.x, 400);
    // Beside it, on the hero's side, until the jump is over; then over to it.
    EXPECT_NEAR(p.asideUntil, jumpEnds, 0.05);
    EXPECT_LT(p.asideX, 400);
    EXPECT_GE(std::fabs(sim::wrapDelta(p.asideX, 400)), (32 + 40) / 2.0f);
    EXPECT_GT(p.arrival + now.time + limits.lead, jumpEnds);
}

TEST_F(SkillJumpWorld, WaitsWhereTheJumpTakesNothingElse) {
    // Two coins the jump brings past the hero and the fall back up to it, about a second after
    // the jump, alike but for the way over; beside the nearer one (on the right) the jump sweeps
    // two more that waiting there would take.
    const float metInTheFall = 720 + rules::kSkillJumpDistance - 480;
    add(ITEM_SMALLMONEY, 270, metInTheFall);
    add(ITEM_SMALLMONEY, 130, metInTheFall);
    add(ITEM_SMALLMONEY, 314, 1500);
    add(ITEM_SMALLMONEY, 314, 2000);
    const sim::SteeringPlan p = plan();
    ASSERT_TRUE(p.hasTarget);
    EXPECT_FLOAT_EQ(p.x, 130);
    EXPECT_GT(p.asideUntil, 0);
}

}  // namespace
