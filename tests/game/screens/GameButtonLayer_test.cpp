// The HUD on the real game scene: the skill and invincibility buttons' guards and charges,
// counts written "%d", the indicators, and touches that end elsewhere.
#include "game/screens/GameButtonLayer.h"

#include <gtest/gtest.h>

#include "game/actors/Hero.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RankLayer.h"
#include "game/world/GroundManage.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

constexpr int kSkillButton = 190;
constexpr int kWudiButton = 191;
constexpr int kPauseButton = 189;

// startRun() builds a new game scene and replaces game, and hud(), ground() and button() read
// through that pointer. A widget fetched before a second startRun() belongs to the old scene, so
// fetch it again afterwards.
class GameButtonLayerTest : public gametest::ScreenTest {
protected:
    // A running game: launched, and (when wanted) with its launch skill jump over.
    void startRun(int skill, int wudi, bool skillJumpOver) {
        // The order matters: freshInstall() empties the store and drops the player data, then the
        // counts are written, and the getInstance() below builds the data again from them.
        freshInstall();
        store().setInt("skillCount", skill);
        store().setInt("wudiCount", wudi);
        GameData::getInstance()->saveTeach();
        game = openGame();
        ASSERT_NE(game, nullptr);
        // Tag 10 is the start button. The ready/go count-in takes 3.0 s, after which the game is
        // no longer paused and the launch skill jump is on.
        tap(game->getRankLayer()->getPanel()->childWidget(10));
        run(3.0);
        ASSERT_FALSE(game->getIsPause());
        if (skillJumpOver) {
            // Long enough for the launch jump to end, short enough that the hero is still falling.
            // An unbroken fall kills him after 1.5 s, so a longer wait would leave the guards
            // facing a dead hero.
            run(2.3);
            ASSERT_FALSE(ground()->isUseSkillJump());
            ASSERT_FALSE(ground()->isDead());
        }
    }
    GameButtonLayer* hud() const { return game->getButtonLayer(); }
    GroundManage* ground() const { return game->getGroundManage(); }
    eng::Widget* button(int tag) const { return hud()->getPanel()->childWidget(tag); }

    GameScene* game = nullptr;
};

TEST_F(GameButtonLayerTest, SkillDoesNothingDuringASkillJumpOrWhileDead) {
    startRun(2, 0, false);
    ASSERT_TRUE(ground()->isUseSkillJump());
    tap(button(kSkillButton));
    EXPECT_EQ(GameData::getInstance()->getSkillCount(), 2);
    EXPECT_EQ(hud()->getSkillLabel()->text(), "2");

    // The second run starts with 2 charges again, so an unchanged 2 is due to the death guard
    // alone.
    startRun(2, 0, true);
    ground()->callHeroDie();
    tap(button(kSkillButton));
    EXPECT_EQ(GameData::getInstance()->getSkillCount(), 2);
    EXPECT_FALSE(ground()->isUseSkillJump());
}

TEST_F(GameButtonLayerTest, SkillUsesAChargeWhenThereIsOneAndJumpsAnyway) {
    struct Case {
        int count, left;
    };
    // The row 0, 0 shows that the jump needs no charge and that the count stops at zero. 13 to 12
    // checks a label of two digits.
    for (const Case c : {Case{2, 1}, Case{0, 0}, Case{13, 12}}) {
        SCOPED_TRACE(c.count);
        startRun(c.count, 0, true);
        tap(button(kSkillButton));
        EXPECT_TRUE(ground()->isUseSkillJump());
        EXPECT_EQ(game->getCurHero()->getCurState(), HERO_SKILL);
        EXPECT_EQ(GameData::getInstance()->getSkillCount(), c.left);
        EXPECT_EQ(store().getInt("skillCount", -1), c.left);
        EXPECT_EQ(hud()->getSkillLabel()->text(), std::to_string(c.left));
    }
}

TEST_F(GameButtonLayerTest, InvincibilityDuringASkillJumpSpendsAChargeWithoutEffect) {
    // The launch jump is still on here. Unlike the skill button, this one takes the charge (1 to
    // 0) and then gives no shield.
    startRun(0, 1, false);
    ASSERT_TRUE(ground()->isUseSkillJump());
    tap(button(kWudiButton));
    EXPECT_EQ(GameData::getInstance()->getWudiCount(), 0);
    EXPECT_EQ(store().getInt("wudiCount", -1), 0);
    EXPECT_EQ(hud()->getWudiLabel()->text(), "0");
    EXPECT_EQ(game->getCurHero()->getCurEffType(), EFF_NONE);
}

TEST_F(GameButtonLayerTest, InvincibilityGivesTheShieldWithOrWithoutACharge) {
    struct Case {
        int count, left;
    };
    for (const Case c : {Case{3, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.count);
        startRun(0, c.count, true);
        tap(button(kWudiButton));
        EXPECT_EQ(game->getCurHero()->getCurEffType(), EFF_SAFE);
        EXPECT_EQ(GameData::getInstance()->getWudiCount(), c.left);
        EXPECT_EQ(hud()->getWudiLabel()->text(), std::to_string(c.left));
    }
}

TEST_F(GameButtonLayerTest, InvincibilityDoesNothingWhileDead) {
    startRun(0, 2, true);
    ground()->callHeroDie();
    tap(button(kWudiButton));
    EXPECT_EQ(GameData::getInstance()->getWudiCount(), 2);
    EXPECT_EQ(game->getCurHero()->getCurEffType(), EFF_NONE);
}

TEST_F(GameButtonLayerTest, CountsAreWrittenAsPlainDecimals) {
    struct Case {
        int n;
        const char* text;
    };
    for (const Case c : {Case{0, "0"}, Case{7, "7"}, Case{12, "12"}, Case{1005, "1005"}}) {
        SCOPED_TRACE(c.n);
        freshInstall();
        store().setInt("skillCount", c.n);
        store().setInt("wudiCount", c.n);
        store().setInt("gamemoney", c.n);
        game = openGame();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(hud()->getSkillLabel()->text(), c.text);
        EXPECT_EQ(hud()->getWudiLabel()->text(), c.text);
        EXPECT_EQ(hud()->getMoneyLabel()->text(), c.text);
        // The score is not read from the store here: it is added to the new player data and
        // reaches its label through refshHeight().
        GameData::getInstance()->addScore(c.n);
        game->refshHeight();
        EXPECT_EQ(hud()->getScoreLabel()->text(), c.text);
    }
}

TEST_F(GameButtonLayerTest, IndicatorsShowOneAtMost) {
    game = openGame();
    ASSERT_NE(game, nullptr);
    auto shown = [&] {
        std::vector<int> v;
        for (int i = 0; i < 6; ++i)
            if (hud()->getIndicator(static_cast<ItemShow>(i))->isVisible()) v.push_back(i);
        return v;
    };
    EXPECT_TRUE(shown().empty());
    struct Case {
        bool show;
        ItemShow which;
        std::vector<int> shown;
    };
    // The rows share one layer, so each starts from what the last one left. Showing the balloon
    // replaces the magnet, and hiding the shoes while the shield shows clears the shield, so a
    // hide ignores which item it names.
    const Case cases[] = {
        {true, ITEM_SHOW_MAGNET, {0}},  {true, ITEM_SHOW_BALLOON, {5}},
        {false, ITEM_SHOW_BALLOON, {}}, {true, ITEM_SHOW_SHIELD, {1}},
        {false, ITEM_SHOW_SHOES, {}},   {true, ITEM_SHOW_SKILL, {2}},
        {true, ITEM_SHOW_NONE, {}},     {true, ITEM_SHOW_PARACHUTE, {3}},
        {false, ITEM_SHOW_NONE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        game->showItemInTop(c.show, c.which);
        EXPECT_EQ(shown(), c.shown);
    }
    EXPECT_EQ(hud()->getIndicator(ITEM_SHOW_BALLOON)->tag(), 683);
}

TEST_F(GameButtonLayerTest, ATouchReleasedOrCancelledOffTheButtonDoesNothing) {
    startRun(5, 5, true);
    eng::Widget* skill = button(kSkillButton);
    const eng::Vec2 at =
        skill->toWorld({skill->contentSize().width / 2, skill->contentSize().height / 2});
    // Touch 3 starts on the button and lifts at (270, 100), away from it; touch 4 is cancelled
    // while still on it. Neither may count as a tap.
    stage.input().touch(stage.runningScene(), eng::TouchPhase::Began, 3, at);
    stage.input().touch(stage.runningScene(), eng::TouchPhase::Ended, 3, {270, 100});
    stage.input().touch(stage.runningScene(), eng::TouchPhase::Began, 4, at);
    stage.input().touch(stage.runningScene(), eng::TouchPhase::Cancelled, 4, at);
    EXPECT_FALSE(ground()->isUseSkillJump());
    EXPECT_EQ(GameData::getInstance()->getSkillCount(), 5);
}

TEST_F(GameButtonLayerTest, PauseOpensThePauseDialog) {
    startRun(0, 0, false);
    tap(button(kPauseButton));
    EXPECT_TRUE(game->getPauseLayer()->isVisible());
    EXPECT_TRUE(game->getIsPause());
    EXPECT_FALSE(hud()->getPanel()->isEnabled());
    // The HUD panel is disabled by now, so these taps change nothing and the dialog stays open.
    tap(button(kPauseButton));
    tap(button(kSkillButton));
    EXPECT_TRUE(game->getPauseLayer()->isVisible());
}

}  // namespace
