/*
 * Checks the hero's states, jumps, tilt, effects, pause and replay without a game scene. Each test
 * starts from a hero in the ready state at (270, 200) with its flight height at 420. Moves are
 * tweens and advance when frames() steps the stage, while the effect timer is driven by calling
 * the hero's update directly. Expected times are turned into frames of 1/60 s, so a test can tell
 * the last frame of a move from the one before it.
 */
#include "game/actors/Hero.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/actions/tween.h"
#include "engine/armature/armature.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_scene.h"
#include "game/actors/ItemType.h"
#include "tests/game/GameTestSupport.h"

namespace {

using gametest::framesIn;

// The hero on its own, placed as the game scene places it. No game scene exists in this
// program, so the hero's calls to it are skipped.
class HeroTest : public gametest::GameTest {
protected:
    HeroTest() {
        // The sheet and the armature have to be in their caches before the hero is created, and
        // the scene has to run before the hero joins it.
        loadGameAssets();
        stage.runWithScene(scene);
        hero = Hero::creatWithLayer(nullptr);
        EXPECT_TRUE(hero);
        // A constructor cannot use ASSERT, so a failed creation leaves hero null and the set-up
        // stops here. That is why every test begins with ASSERT_TRUE(hero).
        if (!hero) return;
        scene->addChild(hero, 7);
        hero->setPosition(270, 200);
        hero->setFlyPostion({270, 420});
        hero->setFirstPostion({270, 200});
        hero->setState(HERO_READY);
    }

    float y() const { return hero->position().y; }
    float lean() const { return hero->getArmature()->rotation(); }
    std::string movement() const { return hero->getArmature()->currentMovement(); }

    eng::Ptr<eng::PhysicsScene> scene = eng::PhysicsScene::create();
    eng::Ptr<Hero> hero;
};

TEST_F(HeroTest, SetUpGivesTheHeroTagScaleAndAHalfSizeBody) {
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->tag(), ITEM_HERO);
    EXPECT_EQ(hero->scale(), 0.8f);
    EXPECT_EQ(hero->getCurState(), HERO_READY);
    EXPECT_EQ(movement(), "");  // the first movement plays at run start
    EXPECT_EQ(hero->getCurEffType(), EFF_NONE);
    EXPECT_FALSE(hero->getEffArmature()->isVisible());
    EXPECT_FALSE(hero->getSmokeParticle()->isVisible());
    EXPECT_FALSE(hero->getStarsParticle()->isVisible());
    EXPECT_EQ(hero->getSmokeParticle()->position(), (eng::Vec2{0, -95}));

    auto* body = dynamic_cast<eng::PhysicsBody*>(hero->body());
    ASSERT_NE(body, nullptr);
    const eng::Size half = hero->getArmature()->contentSize() / 2;
    EXPECT_EQ(body->def().shape, eng::BodyShape::Box);
    EXPECT_EQ(body->def().size, half);
    // The three masks are combined, so this requires bit 0 in every one of them and allows no
    // other bit that all three share.
    EXPECT_EQ(body->def().categoryMask & body->def().collisionMask & body->def().contactTestMask,
              0x1u);
    EXPECT_FALSE(body->def().gravityEnabled);
    EXPECT_FALSE(body->def().rotationEnabled);
}

TEST_F(HeroTest, RoleIndexPicksTheMovementSuffix) {
    ASSERT_TRUE(hero);
    // The suffix is not simply the index plus one: 1 gives 5 and 4 gives 2. Indices outside 0 to
    // 4, such as 7 and -1, fall back to suffix 1. The hero is already in its ready state, so
    // setting the index has to replay the movement by itself.
    const std::pair<int, const char*> cases[] = {{0, "ready1"}, {1, "ready5"}, {2, "ready3"},
                                                 {3, "ready4"}, {4, "ready2"}, {7, "ready1"},
                                                 {-1, "ready1"}};
    for (auto [role, expected] : cases) {
        hero->setCurHeroID(role);
        EXPECT_EQ(movement(), expected) << role;
    }
    hero->setCurHeroID(1);
    hero->setState(HERO_FLY);
    EXPECT_EQ(movement(), "fly5");
}

TEST_F(HeroTest, TheSameStateDoesNotRestartItsMovement) {
    ASSERT_TRUE(hero);
    hero->setState(HERO_FLY);
    // The tween serves as a marker. Entering a new state stops the armature's actions, so if the
    // marker survives, the repeated state was ignored. No frames run here, so it cannot end by
    // itself.
    hero->getArmature()->runAction(eng::rotateTo(1.0f, 10));
    hero->setState(HERO_FLY);
    EXPECT_EQ(hero->getArmature()->runningActionCount(), 1u);
    hero->setState(HERO_FALL);
    EXPECT_EQ(hero->getArmature()->runningActionCount(), 0u);
    EXPECT_EQ(movement(), "fall1");
}

TEST_F(HeroTest, JumpsRiseToTheFlightHeightAndFallsReturnToIt) {
    ASSERT_TRUE(hero);
    struct Case {
        const char* name;
        float from;
        JumpType type;
        float to;
        double seconds;
        HeroState state;
    };
    // Heights are measured from the flight height and not from the start: both normal and platform
    // end at 420 + 50, though the platform jump starts at 200. The skill jump ends at 420 + 300.
    const Case cases[] = {
        {"normal from rest", 420, JUMP_NORMAL, 470, 0.15, HERO_FLY},
        {"platform from the start", 200, JUMP_PLATFORM, 470, 0.81, HERO_FLY},
        {"skill", 420, JUMP_SKILL, 720, 1.0, HERO_SKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hero->setPositionY(c.from);
        hero->addFoce(c.type, 350);
        EXPECT_EQ(hero->getCurState(), c.state);
        // Stops one frame short to show that the move has not ended early. For the platform jump,
        // 0.81 s is 48.6 frames and rounds to 49, so the check falls at frame 48.
        frames(framesIn(c.seconds) - 1);
        EXPECT_NE(y(), c.to);
        frames(1);
        EXPECT_FLOAT_EQ(y(), c.to);
    }
    // Relies on the skill case being last in the table, since that is what leaves the hero at 720.
    hero->doFallDown();  // from 720: 1.5 s
    EXPECT_EQ(hero->getCurState(), HERO_FALL);
    frames(framesIn(1.5) - 1);
    EXPECT_GT(y(), 420);
    frames(1);
    EXPECT_FLOAT_EQ(y(), 420);
}

TEST_F(HeroTest, TiltLeansOnlyWhileFlyingAndWrapsAroundTheScreen) {
    ASSERT_TRUE(hero);
    hero->setState(HERO_FLY);
    struct Lean {
        float dx, degrees;
    };
    // The lean is a fixed 13 degrees to the side of the movement, not in proportion to it: 2 and 5
    // give the same angle, while 1.9 is too small to lean at all.
    for (Lean l : {Lean{2, 13}, Lean{-2, -13}, Lean{1.9f, 0}, Lean{-1.9f, 0}, Lean{5, 13}}) {
        hero->setPositionX(270);
        hero->setPosXInScreen(l.dx);
        frames(framesIn(0.1));
        EXPECT_FLOAT_EQ(lean(), l.degrees) << l.dx;
    }
    hero->setState(HERO_FALL);  // stops the lean tween; falling straightens and never leans
    hero->getArmature()->setRotation(0);
    hero->setPosXInScreen(5);
    frames(6);
    EXPECT_EQ(lean(), 0);

    struct Wrap {
        float x, dx, expected;
    };
    // The screen is 540 wide. Reaching an edge already wraps: 530 + 10 is 540 and becomes 0, and
    // 10 - 10 is 0 and becomes 540. Going past keeps the excess, so 545 becomes 5 and -5 becomes
    // 535. The hero is still falling here, so this also shows that falling does not stop sideways
    // movement.
    for (Wrap w : {Wrap{530, 10, 0}, Wrap{535, 10, 5}, Wrap{10, -10, 540}, Wrap{5, -10, 535},
                   Wrap{100, 25, 125}}) {
        hero->setPositionX(w.x);
        hero->setPosXInScreen(w.dx);
        EXPECT_FLOAT_EQ(hero->position().x, w.expected) << w.x << " + " << w.dx;
    }
}

TEST_F(HeroTest, TiltMovesTheHeroSidewaysDuringAJump) {
    ASSERT_TRUE(hero);
    hero->setPositionY(420);
    hero->addFoce(JUMP_NORMAL, 350);
    frames(2);
    hero->setPosXInScreen(10);
    // With the 2 frames before, 12 have run, more than the 9 of a 0.15 s jump. The jump has ended
    // at 470 and did not pull x back to where it began.
    frames(10);
    EXPECT_FLOAT_EQ(hero->position().x, 280);
    EXPECT_FLOAT_EQ(y(), 470);
}

TEST_F(HeroTest, DeathPlaysOutThenDropsBelowTheScreen) {
    ASSERT_TRUE(hero);
    hero->setPositionY(420);
    hero->callHeroDie();
    EXPECT_EQ(hero->getCurState(), HERO_DIE);
    EXPECT_EQ(movement(), "die1");
    hero->setPosXInScreen(10);  // dead: no tilt
    EXPECT_EQ(hero->position().x, 270);
    // 0.8 s and 0.5 s make 78 frames, and 2 more leave room for the step from one part to the
    // next.
    frames(framesIn(0.8 + 0.5) + 2);
    EXPECT_FLOAT_EQ(y(), 420 - 480);
    EXPECT_EQ(hero->getCurState(), HERO_FLY);
}

TEST_F(HeroTest, EffectsLastFiveSecondsOnTheHerosStep) {
    ASSERT_TRUE(hero);
    hero->addEffect(EFF_SAFE);
    EXPECT_EQ(hero->getCurEffType(), EFF_SAFE);
    EXPECT_TRUE(hero->getEffArmature()->isVisible());
    EXPECT_EQ(hero->getEffArmature()->zOrder(), 51);
    EXPECT_EQ(hero->getEffArmature()->currentMovement(), "safe1");
    // 49 steps make 4.9 s, just short of the limit. Two further steps follow because 50 float
    // steps of 0.1 need not add up to exactly 5.
    for (int i = 0; i < 49; ++i) hero->update(0.1f);
    EXPECT_EQ(hero->getCurEffType(), EFF_SAFE);
    hero->update(0.1f);  // 5 s, give or take the float sum of the steps
    hero->update(0.1f);
    EXPECT_EQ(hero->getCurEffType(), EFF_NONE);
    EXPECT_FALSE(hero->getEffArmature()->isVisible());
    EXPECT_FALSE(hero->getIsEffTiming());

    hero->setPause(true);  // a paused hero's timer stands still
    hero->addEffect(EFF_SHOE);
    // 6 s of steps would outlast the effect if the paused timer ran.
    for (int i = 0; i < 60; ++i) hero->update(0.1f);
    EXPECT_EQ(hero->getCurEffType(), EFF_SHOE);
}

TEST_F(HeroTest, TheParachuteShowsBehindTheHeroOnlyWhileFalling) {
    ASSERT_TRUE(hero);
    hero->setState(HERO_FLY);
    hero->addEffect(EFF_PRCHT);
    EXPECT_EQ(hero->getEffArmature()->zOrder(), 49);
    // Visibility follows the state during update, so a step is needed after each change before it
    // is checked.
    hero->update(0.1f);
    EXPECT_FALSE(hero->getEffArmature()->isVisible());
    hero->doFallDown();
    hero->update(0.1f);
    EXPECT_TRUE(hero->getEffArmature()->isVisible());
}

TEST_F(HeroTest, NothingChangesTheEffectDuringABigJump) {
    ASSERT_TRUE(hero);
    hero->addEffect(EFF_SAFE);
    hero->setShowSkillBigJump(true);  // ends the running effect
    EXPECT_TRUE(hero->getSmokeParticle()->isVisible());
    EXPECT_EQ(hero->getCurEffType(), EFF_NONE);
    EXPECT_FALSE(hero->getEffArmature()->isVisible());
    // The effect asked for during the big jump is dropped and not saved up: ending the jump does
    // not bring it back, and the shoes have to be asked for again.
    hero->addEffect(EFF_SAFE);
    hero->setShowShoesJump(true);
    EXPECT_EQ(hero->getCurEffType(), EFF_NONE);
    hero->setShowSkillBigJump(false);
    EXPECT_FALSE(hero->getSmokeParticle()->isVisible());
    hero->setShowShoesJump(true);
    EXPECT_EQ(hero->getCurEffType(), EFF_SHOE);
}

TEST_F(HeroTest, TheBalloonEnlargesOnTheEffectTimer) {
    ASSERT_TRUE(hero);
    hero->addEffect(EFF_SAFE);
    for (int i = 0; i < 30; ++i) hero->update(0.1f);
    hero->setShowScaleBig(true);  // restarts the running effect's 5 s
    // These 30 frames run the growth but do not count towards the effect: 0.5 s plus the 4.9 s
    // below would already be over 5 s. Without the restart, the 3 s used before would end it even
    // sooner.
    frames(framesIn(0.5));
    EXPECT_FLOAT_EQ(hero->scale(), 2.0f);
    for (int i = 0; i < 49; ++i) hero->update(0.1f);
    EXPECT_EQ(hero->getCurEffType(), EFF_SAFE);
    hero->update(0.1f);
    hero->update(0.1f);
    EXPECT_EQ(hero->getCurEffType(), EFF_NONE);
    EXPECT_FALSE(hero->getIsScaleBig());
    // The end of the effect only starts the shrinking, which takes as long as the growth did.
    frames(framesIn(0.5));
    EXPECT_FLOAT_EQ(hero->scale(), 0.8f);
}

TEST_F(HeroTest, ReplayPutsTheHeroBackAtItsStart) {
    ASSERT_TRUE(hero);
    hero->addFoce(JUMP_SKILL, 3000);
    hero->addEffect(EFF_SHOE);
    hero->setRotation(30);
    frames(20);
    hero->doGameReplay();
    EXPECT_EQ(hero->position(), (eng::Vec2{270, 200}));
    EXPECT_EQ(hero->rotation(), 0);
    EXPECT_EQ(hero->getCurState(), HERO_READY);
    EXPECT_EQ(hero->getCurEffType(), EFF_NONE);
}

TEST_F(HeroTest, ReplayLeavesNothingOfTheLastRunOnTheHero) {
    ASSERT_TRUE(hero);
    hero->addFoce(JUMP_NORMAL, 0);
    hero->setPosXInScreen(5);
    hero->setShowScaleBig(true);
    // 10 of the 30 frames the growth needs, so the death and the replay both come while it is
    // still under way.
    frames(10);
    hero->callHeroDie();
    frames(framesIn(0.2));
    hero->doGameReplay();
    // A second of frames after the replay gives a leftover tween from the jump, lean, growth or
    // death time to show itself; checking straight away could miss it.
    frames(framesIn(1.0));
    EXPECT_EQ(lean(), 0);
    EXPECT_EQ(hero->scale(), 0.8f);
    EXPECT_FALSE(hero->getIsScaleBig());
    auto* body = dynamic_cast<eng::PhysicsBody*>(hero->body());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->def().size, hero->getArmature()->contentSize() / 2);
    EXPECT_EQ(movement(), "ready1");
}

TEST_F(HeroTest, PauseFreezesTheHerosMoves) {
    ASSERT_TRUE(hero);
    hero->setPositionY(200);
    hero->addFoce(JUMP_NORMAL, 350);
    frames(10);
    hero->setPause(true);
    // Taken after the pause, so the comparison shows that none of the 30 frames moved the hero.
    // The later rise to 470 shows that the jump was held and not cancelled.
    const float at = y();
    frames(30);
    EXPECT_EQ(y(), at);
    EXPECT_TRUE(hero->getArmature()->isPaused());
    hero->setPause(false);
    frames(60);
    EXPECT_FLOAT_EQ(y(), 470);
}

}  // namespace
