/*
 * Drives ClimbState as a small frame-by-frame simulation: addFoce starts a move of the world and
 * the hero, stepTweens advances the running moves by a sixtieth of a second, and when the rise is
 * over a fall runs until the hero dies. Effects end on two separate tick clocks, tickHeroClock and
 * tickManagerClocks, which frames do not advance here. moveEnd goes from rise to fall without
 * stepping the frames between. The tests read the public fields after such calls, so the order of
 * the calls is part of what they state.
 */
#include "tools/mapcheck/climb_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace tools::mapcheck {
namespace {

ClimbState atRest(float height = 1000) { return ClimbState::start(height, 0, 8); }

// One jump and the world move it must lead to. The move can be longer than the distance asked for:
// under the shoes a coin's 350 becomes 550 and a star's 1500 becomes 1700, 200 more in both cases.
struct JumpCase {
    const char* name;
    std::function<void(ClimbState&)> before;
    Jump type;
    float distance;
    double seconds;  // the world's move
    float moved;
    Ease ease;
};

// The expected times are distance over speed: 350 / 0.4375 s is 800 points a second, against 1200
// with the magnet and 1000 with the shoes. In the last row the springboard must leave the running
// skill move as it is, so the numbers expected are still 3000 in 2.25 s.
TEST(MapcheckClimbState, JumpsMoveTheWorldAsTheGameDoes) {
    const JumpCase cases[] = {
        {"coin", {}, Jump::Normal, 350, 0.4375, 350, Ease::SineOut},
        {"coin with the magnet", [](ClimbState& s) { s.setMagnet(true); }, Jump::Normal, 350,
         350.0 / 960 * 0.8, 350, Ease::SineOut},
        {"shoes", {}, Jump::Shoes, 350, 0.35, 350, Ease::SineOut},
        {"coin under the shoes", [](ClimbState& s) { s.addFoce(Jump::Shoes, 350); }, Jump::Normal,
         350, 0.55, 550, Ease::SineOut},
        {"star under the shoes", [](ClimbState& s) { s.addFoce(Jump::Shoes, 350); }, Jump::Star,
         1500, 1.7, 1700, Ease::SineOut},
        {"star", {}, Jump::Star, 1500, 1.875, 1500, Ease::SineOut},
        {"power", {}, Jump::Skill, 3000, 2.25, 3000, Ease::Linear},
        {"springboard during a skill jump", [](ClimbState& s) { s.addFoce(Jump::Skill, 3000); },
         Jump::Platform, 350, 2.25, 3000, Ease::Linear},
    };
    for (const JumpCase& c : cases) {
        ClimbState s = atRest();
        // Rows with {} hold an empty std::function, and calling one throws, hence the test before
        // the call.
        if (c.before) c.before(s);
        s.addFoce(c.type, c.distance);
        EXPECT_NEAR(s.world.seconds, c.seconds, 1e-6) << c.name;
        EXPECT_FLOAT_EQ(s.world.to - s.world.from, c.moved) << c.name;
        EXPECT_EQ(s.world.ease, c.ease) << c.name;
        EXPECT_FALSE(s.falling) << c.name;
    }
}

TEST(MapcheckClimbState, RiseEndsOnTheFrameThatReachesItsTimeThenTheFallRuns) {
    ClimbState s = atRest(1000);
    s.addFoce(Jump::Normal, 350);  // 0.4375 s = 26.25 frames
    // 26 frames are 0.4333 s, just short of 0.4375 s, so the rise must still be running.
    for (int f = 1; f <= 26; ++f) ASSERT_TRUE(s.stepTweens());
    EXPECT_FALSE(s.falling);
    // Sine ease-out: 13 frames in, the world has moved 350 sin(pi/2 * 13/60/0.4375).
    ClimbState half = atRest(1000);
    half.addFoce(Jump::Normal, 350);
    for (int f = 0; f < 13; ++f) ASSERT_TRUE(half.stepTweens());
    EXPECT_NEAR(half.height(), 1000 + 350 * std::sin(std::numbers::pi / 2 * (13.0 / 60) / 0.4375),
                1e-3);

    // Frame 27 stands at 0.45 s, past the end of the rise. The height must still be 1350, so the
    // overshoot may not carry the world further.
    ASSERT_TRUE(s.stepTweens());
    EXPECT_TRUE(s.falling);
    EXPECT_FLOAT_EQ(s.height(), 1350);
    EXPECT_DOUBLE_EQ(s.world.seconds, 1.5);
    EXPECT_FLOAT_EQ(s.world.to, 1350 - 960);
    EXPECT_EQ(s.world.ease, Ease::SineIn);
    EXPECT_DOUBLE_EQ(s.secondsToDeath(), 1.5);
    // stepTweens reports death by returning false, so 89 frames (1.483 s) must return true and the
    // 90th must not.
    for (int f = 1; f < 90; ++f) ASSERT_TRUE(s.stepTweens()) << f;
    EXPECT_FALSE(s.stepTweens());  // 1.5 s: the hero dies
}

TEST(MapcheckClimbState, ParachuteSlowsTheFall) {
    ClimbState s = atRest();
    s.addFoce(Jump::Normal, 350);
    s.addEffect(Effect::Parachute);
    // During the rise the time left covers both legs: the rest of the rise plus the fall to come,
    // which the parachute stretches from 1.5 s to 2.5 s.
    EXPECT_NEAR(s.secondsToDeath(), 0.4375 + 2.5, 1e-6);
    s.moveEnd();
    EXPECT_DOUBLE_EQ(s.world.seconds, 2.5);
}

TEST(MapcheckClimbState, HeroRisesToFlightHeightAndSinksBackToRest) {
    ClimbState s = atRest();
    s.addFoce(Jump::Normal, 350);
    EXPECT_FLOAT_EQ(s.heroY.from, 420);
    EXPECT_FLOAT_EQ(s.heroY.to, 470);
    EXPECT_NEAR(s.heroY.seconds, 0.15, 1e-6);
    // 27 frames outlast the 0.4375 s rise, so the sinking has just been set up: 50 points at 200 a
    // second take 0.25 s.
    for (int f = 0; f < 27; ++f) s.stepTweens();
    ASSERT_TRUE(s.falling);
    EXPECT_FLOAT_EQ(s.heroY.from, 470);
    EXPECT_FLOAT_EQ(s.heroY.to, 420);
    EXPECT_NEAR(s.heroY.seconds, 0.25, 1e-6);

    // The hero is up after 1 s while the world moves for 2.25 s. The skill flag must hold until
    // the fall starts, not just until the hero arrives.
    ClimbState skill = atRest();
    skill.addFoce(Jump::Skill, 3000);
    EXPECT_FLOAT_EQ(skill.heroY.to, 720);
    EXPECT_DOUBLE_EQ(skill.heroY.seconds, 1.0);
    EXPECT_TRUE(skill.skill);
    for (int f = 0; f < 135; ++f) skill.stepTweens();  // 2.25 s
    EXPECT_TRUE(skill.falling);
    EXPECT_FALSE(skill.skill);
    EXPECT_NEAR(skill.heroY.seconds, 1.5, 1e-6);  // 720 -> 420 at 200 points a second
}

TEST(MapcheckClimbState, BodyIsHalfTheArmatureAtTheNodeScale) {
    // The body is half the armature and the result is half of the body: 100 * 0.8 / 4 = 20, and at
    // scale 2, 100 * 2 / 4 = 50.
    ClimbState s = atRest();
    EXPECT_FLOAT_EQ(s.heroHalfWidth(100), 20);  // 40 x 52 at scale 0.8
    EXPECT_FLOAT_EQ(s.heroHalfHeight(130), 26);
    s.setShowScaleBig(true);
    for (int f = 0; f < 30; ++f) s.stepTweens();  // 0.5 s to scale 2
    EXPECT_FLOAT_EQ(s.heroHalfWidth(100), 50);
    EXPECT_FLOAT_EQ(s.heroHalfHeight(130), 65);
}

TEST(MapcheckClimbState, EffectsEndOnTheirClocks) {
    ClimbState shield = atRest();
    shield.addEffect(Effect::Safe);
    for (int t = 1; t < 50; ++t) shield.tickHeroClock();
    EXPECT_EQ(shield.effect, Effect::Safe);
    shield.tickHeroClock();
    EXPECT_EQ(shield.effect, Effect::None);

    // The shoes' 10 s end clears whatever effect is on by then.
    ClimbState shoes = atRest();
    shoes.addFoce(Jump::Shoes, 350);
    EXPECT_EQ(shoes.effect, Effect::Shoe);
    for (int t = 1; t < 95; ++t) shoes.tickManagerClocks();
    // Put on after 94 ticks, the parachute replaces Shoe. It is only six ticks old when the 100th
    // tick ends the shoes and takes it along.
    shoes.addEffect(Effect::Parachute);
    for (int t = 95; t < 100; ++t) shoes.tickManagerClocks();
    EXPECT_TRUE(shoes.shoes);
    EXPECT_EQ(shoes.effect, Effect::Parachute);
    shoes.tickManagerClocks();
    EXPECT_FALSE(shoes.shoes);
    EXPECT_EQ(shoes.effect, Effect::None);

    ClimbState balloon = atRest();
    balloon.setShowScaleBig(true);
    for (int t = 0; t < 50; ++t) balloon.tickHeroClock();
    EXPECT_FALSE(balloon.scaleBig);
    // Only the target of the scale is checked, as no stepTweens runs here to move the scale
    // itself.
    EXPECT_FLOAT_EQ(balloon.heroScale.to, 0.8f);

    ClimbState magnet = atRest();
    magnet.setMagnet(true);
    for (int t = 1; t < 50; ++t) magnet.tickManagerClocks();
    EXPECT_TRUE(magnet.magnet);
    magnet.tickManagerClocks();
    EXPECT_FALSE(magnet.magnet);
}

TEST(MapcheckClimbState, BigJumpsEndEffectsAndIgnoreNewOnes) {
    ClimbState s = atRest();
    s.addEffect(Effect::Safe);
    s.addFoce(Jump::Skill, 3000);
    EXPECT_EQ(s.effect, Effect::None);
    s.addEffect(Effect::Parachute);
    EXPECT_EQ(s.effect, Effect::None);
    // The end of the big move lifts the block, so the same parachute that was ignored above is now
    // taken.
    s.moveEnd();
    EXPECT_FALSE(s.smoke);
    s.addEffect(Effect::Parachute);
    EXPECT_EQ(s.effect, Effect::Parachute);
}

TEST(MapcheckClimbState, KeyTellsApartWhatClimbsDifferently) {
    ClimbState a = atRest();
    a.addFoce(Jump::Normal, 350);
    ClimbState b = a;
    b.money = 20;
    b.setGone(3);
    EXPECT_EQ(a.key(), b.key());  // money and taken items are not part of it
    ClimbState c = a;
    c.stepTweens();
    EXPECT_NE(a.key(), c.key());
    ClimbState d = a;
    d.unarm(2);
    EXPECT_NE(a.key(), d.key());
    // With false the key leaves out what unarm changed, so the two states compare equal again.
    EXPECT_EQ(a.key(false), d.key(false));
}

}  // namespace
}  // namespace tools::mapcheck
