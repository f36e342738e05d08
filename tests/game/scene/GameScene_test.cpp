/*
 * Runs a real game scene on a test stage, feeding it touches, tilt, keys and stepped frames, then
 * reads the results back from the scene, the stored game data, the recorded sounds and the drawn
 * quads. The scene comes up paused, so tests that need motion call unpause() before stepping
 * frames. Time advances only through frames() or stepFrame(); framesIn() turns seconds into a
 * frame count. Coin tests go through takeCoin(), while the side-edge test renders into a recording
 * canvas instead of asking the hero for its state.
 */
#include "game/scene/GameScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/widget.h"
#include "game/screens/FuhuoLayer.h"
#include "game/screens/GameButtonLayer.h"
#include "game/screens/GameTipsLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RankLayer.h"
#include "game/screens/RoleSelectLayer.h"
#include "tests/game/SceneTestSupport.h"

namespace {

using gametest::framesIn;

class GameSceneTest : public gametest::SceneTest {
protected:
    std::string coinSound(int n) const { return std::string(SOUND_FILES[n]); }
    // One coin taken: returns the sound it played.
    std::string takeCoin() {
        // Clearing first makes front() the sound of this very touch. No frame is stepped before
        // the events are read, and a touch without a sound gives an empty string.
        audio->clearEvents();
        touch(addItem(ITEM_SMALLMONEY, {270, height() + 200}));
        auto played = effects();
        return played.empty() ? "" : played.front();
    }
};

TEST_F(GameSceneTest, SetUpBuildsTheLayerStackPausedOnTheStartPanel) {
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(GameScene::getInstance(), game);
    EXPECT_EQ(game->parent(), scene.get());
    EXPECT_EQ(game->getUIRoot(), nullptr);  // the layout tree only lives through the set-up
    struct Slot {
        const char* name;
        eng::Node* node;
        int z;
        bool visible;
    };
    // Expected z-order and first visibility for each layer. A higher z draws later, so ready/go at
    // 18 lies over the start panel at 13.
    const Slot slots[] = {
        {"background", bg, 5, true},
        {"ground", ground, 6, true},
        {"hero", hero, 7, true},
        {"HUD", game->getButtonLayer(), 8, true},
        {"revive", game->getFuhuoLayer(), 11, false},
        {"start panel", game->getRankLayer(), 13, true},
        {"role selection", game->getRoleSelectLayer(), 14, false},
        {"pause", game->getPauseLayer(), 15, false},
        {"ready/go", game->getGameTipsLayer(), 18, true},
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.name);
        // An assertion rather than an expectation, because the next lines dereference the node.
        ASSERT_NE(s.node, nullptr);
        EXPECT_EQ(s.node->parent(), game);
        EXPECT_EQ(s.node->zOrder(), s.z);
        EXPECT_EQ(s.node->isVisible(), s.visible);
    }
    EXPECT_TRUE(game->getIsPause());
    EXPECT_TRUE(bg->getIsPause());
    EXPECT_TRUE(ground->getIsPause());
    EXPECT_TRUE(hero->getIsPause());
    // The HUD is visible in the table above, yet its panel stays disabled until the pause is
    // lifted.
    EXPECT_FALSE(game->getButtonLayer()->getPanel()->isEnabled());
    EXPECT_EQ(hero->position(), (eng::Vec2{270, 200}));
    EXPECT_EQ(hero->getFlyPostion(), (eng::Vec2{270, 420}));
    EXPECT_EQ(hero->getCurState(), HERO_READY);
    EXPECT_EQ(game->getPickMoneyCount(), 0);
    EXPECT_FALSE(game->getIsPickMoney());
}

TEST_F(GameSceneTest, PauseSwitchActsOnlyOnAChange) {
    ASSERT_NE(game, nullptr);
    game->setGamePause(false);
    EXPECT_FALSE(hero->getIsPause());
    EXPECT_TRUE(game->getButtonLayer()->getPanel()->isEnabled());
    hero->setPause(true);       // a marker the switch would undo
    game->setGamePause(false);  // no change: nothing is called
    EXPECT_TRUE(hero->getIsPause());
    game->setGamePause(true);
    EXPECT_TRUE(ground->getIsPause());
    EXPECT_TRUE(bg->getIsPause());
    EXPECT_FALSE(game->getButtonLayer()->getPanel()->isEnabled());
}

TEST_F(GameSceneTest, WhilePausedNothingMovesAndTiltIsIgnored) {
    ASSERT_NE(game, nullptr);
    isolateHero();
    // The streak, the hero's effect and the background are each given a state to advance from, so
    // the unchanged values after three seconds come from the pause.
    game->setShowPickMoney(true);
    hero->addEffect(EFF_SAFE);
    bg->setPositionY(-1000);
    const float heroX = hero->position().x;
    stage.input().accelerate({0.5, 0, 0}, 0);
    frames(framesIn(3));
    EXPECT_EQ(hero->position().x, heroX);
    EXPECT_EQ(game->getPickMoneyTime(), 0);  // the streak does not age
    EXPECT_EQ(hero->getEffTime(), 0);
    EXPECT_EQ(bg->getBgOdd()->position().y, 1440);  // no background step
    for (const auto& obj : ground->getGroundItems()) EXPECT_FALSE(obj->getHasAddToGround());
}

TEST_F(GameSceneTest, TiltMovesTheHeroTwentyFivePointsPerG) {
    ASSERT_NE(game, nullptr);
    unpause();
    hero->setPositionX(270);
    stage.input().accelerate({0.4, 0, 0}, 0);
    EXPECT_FLOAT_EQ(hero->position().x, 280);
    // Tilt acts at once, without a stepped frame, and adds to the current position: 270 + 0.4 * 25
    // = 280, then 280 - 0.2 * 25 = 275. The y component of 0.9 leaves x alone.
    stage.input().accelerate({-0.2, 0.9, 0}, 0);
    EXPECT_FLOAT_EQ(hero->position().x, 275);
}

TEST_F(GameSceneTest, SixteenQuickCoinsClimbTheCoinSoundsAndStartOver) {
    ASSERT_NE(game, nullptr);
    unpause();
    isolateHero();
    std::vector<std::string> played, expected;
    for (int i = 0; i < 16; ++i) {
        played.push_back(takeCoin());
        // Coins 0 to 14 play sounds 0 to 14; the sixteenth (i = 15) wraps to sound 0. The 0.2 s
        // between coins keeps the streak alive, so the wrap is not caused by a timeout.
        expected.push_back(coinSound(i < 15 ? i : 0));
        frames(framesIn(0.2));
    }
    EXPECT_EQ(played, expected);
    EXPECT_EQ(GameData::getInstance()->getMoney(), 16);
}

TEST_F(GameSceneTest, AGapOfASecondEndsTheStreakInWholeTicks) {
    ASSERT_NE(game, nullptr);
    unpause();
    isolateHero();
    EXPECT_EQ(takeCoin(), coinSound(0));
    // The streak ages in ticks of 0.1 s. Waiting 0.95 s and later 1.15 s puts each check half a
    // tick away from a boundary, so frame rounding cannot change the tick count.
    frames(framesIn(0.95));  // nine ticks: 0.9 s
    EXPECT_EQ(takeCoin(), coinSound(1));
    frames(framesIn(1.15));  // eleven ticks
    EXPECT_FALSE(game->getIsPickMoney());
    EXPECT_EQ(takeCoin(), coinSound(0));
}

TEST_F(GameSceneTest, ALaunchedRunClimbsAndTiltSteersTowardAnItem) {
    ASSERT_NE(game, nullptr);
    unpause();
    ground->addFoce(JUMP_SKILL, 3000);
    frames(framesIn(3.0));
    EXPECT_GT(height(), 2000);
    EXPECT_GT(GameData::getInstance()->getScore(), 0);

    // Steer toward the attached item that lies farthest to the side of the hero.
    ItemObj* target = nullptr;
    // Only attached, visible items qualify. Picking the farthest leaves room to steer without
    // passing the target.
    for (const auto& obj : ground->getGroundItems())
        if (obj->getHasAddToGround() && obj->isVisible() &&
            (target == nullptr || std::fabs(obj->position().x - hero->position().x) >
                                      std::fabs(target->position().x - hero->position().x)))
            target = obj.get();
    ASSERT_NE(target, nullptr);
    const float before = std::fabs(target->position().x - hero->position().x);
    // Four frames at 0.3 g move the hero 4 * 0.3 * 25 = 30 points. A gap above 30 means the hero
    // cannot overshoot, so the distance must shrink if the item keeps its x.
    ASSERT_GT(before, 30);
    const double g = target->position().x > hero->position().x ? 0.3 : -0.3;
    for (int i = 0; i < 4; ++i) {
        stage.input().pushAcceleration({g, 0, 0});
        stage.stepFrame();
    }
    EXPECT_LT(std::fabs(target->position().x - hero->position().x), before);
}

TEST_F(GameSceneTest, ANewGameSceneReplacesTheInstance) {
    ASSERT_NE(game, nullptr);
    // Holding the pointer keeps the second scene alive while the instance and its parent are
    // compared.
    eng::Ptr<eng::Scene> second = GameScene::creatGameScene();
    ASSERT_TRUE(second);
    EXPECT_NE(GameScene::getInstance(), game);
    EXPECT_EQ(GameScene::getInstance()->parent(), second.get());
}

TEST_F(GameSceneTest, ParticlesJoinTheirParentAboveItsContent) {
    ASSERT_NE(game, nullptr);
    eng::Node* layer = ground->getItemGround();
    const std::size_t before = layer->childCount();
    creatParticle(layer, EFFECT_GOLD, {100, 200});
    creatParticle(layer, EFFECT_SMOKE, {100, 200});
    creatParticle(layer, static_cast<EffectType>(7), {100, 200});
    // Three calls but two new children: the value 7, cast to EffectType, adds nothing.
    ASSERT_EQ(layer->childCount(), before + 2);
    const eng::Node* last = layer->children().back().get();
    EXPECT_EQ(last->zOrder(), 30);
    EXPECT_EQ(last->position(), (eng::Vec2{100, 200}));
    frames(framesIn(3));  // one-shot systems remove themselves when done
    EXPECT_EQ(layer->childCount(), before);
}

TEST_F(GameSceneTest, TheMusicKeyFlipsTheStoredSoundSetting) {
    const bool before = GameData::getInstance()->getSoundOn();
    // Press and release together must count as one flip; reacting to both would restore the old
    // setting.
    stage.input().key(eng::Key::M, true);
    stage.input().key(eng::Key::M, false);
    frames(1);
    EXPECT_EQ(GameData::getInstance()->getSoundOn(), !before);
    // The fallback is the old value, so a setting that was never written fails the check.
    EXPECT_EQ(eng::prefs().getBool("isSoundOn", before), !before);
}

// Where the hero's pictures are drawn across the screen: the centres of its quads.
std::vector<float> heroQuadsX(const eng::Stage& stage, const Hero* hero) {
    // Canvas that keeps only quads drawn for the hero or its descendants.
    struct Recorder final : eng::Canvas {
        const Hero* hero = nullptr;
        bool inHero = false;
        std::vector<float> xs;
        // Called ahead of a node's drawing. The flag is reset, then the parent chain is walked, so
        // a child picture of the hero counts too.
        void beginNode(const eng::Node& n) override {
            inHero = false;
            for (const eng::Node* p = &n; p != nullptr; p = p->parent())
                if (p == hero) inHero = true;
        }
        void drawTriangles(const eng::Texture*, std::span<const eng::Vertex> v,
                           std::span<const int>, eng::Blend) override {
            if (!inHero) return;
            // Four vertices form one quad, and vertices 0 and 2 are opposite corners, so their
            // mean is the centre: x of 10 and 50 gives 30. An incomplete group at the end is
            // skipped.
            for (std::size_t i = 0; i + 4 <= v.size(); i += 4)
                xs.push_back((v[i].pos.x + v[i + 2].pos.x) / 2);
        }
    } recorder;
    recorder.hero = hero;
    stage.render(recorder);
    return recorder.xs;
}

TEST_F(GameSceneTest, AHeroCrossingASideEdgeShowsOnBothSides) {
    struct Case {
        float x;
        bool copy;  // drawn a second time at the other edge
    };
    for (const Case c :
         {Case{270, false}, Case{200, false}, Case{12, true}, Case{530, true}, Case{60, true}}) {
        SCOPED_TRACE(c.x);
        // No frame is stepped between the move and the render, so the copy has to follow from the
        // position alone.
        hero->setPositionX(c.x);
        const std::vector<float> xs = heroQuadsX(stage, hero);
        // Without this check, a hero that draws nothing would satisfy the cases that expect no
        // copy.
        ASSERT_FALSE(xs.empty());
        bool nearLeft = false, nearRight = false, elsewhere = false;
        for (float x : xs) {
            nearLeft |= x < 100;
            nearRight |= x > 440;
            // A quad may lie within 70 points of the hero or at least 470 away, where the copy
            // belongs. For a hero at 12, a quad at 300 is 288 away and counts as misplaced.
            elsewhere |= std::fabs(x - c.x) > 70 && std::fabs(x - c.x) < 470;
        }
        EXPECT_EQ(nearLeft && nearRight, c.copy);
        EXPECT_FALSE(elsewhere) << "a picture away from the hero and its copy";
    }
}

}  // namespace
