// The start panel on the real game scene: the badge of the best score, stamina, the start
// button's role and run, and the way back to the menu.
#include "game/screens/RankLayer.h"

#include <gtest/gtest.h>

#include "game/actors/Hero.h"
#include "game/menu/MenuPageScene.h"
#include "game/screens/GameTipsLayer.h"
#include "game/screens/RoleSelectLayer.h"
#include "game/world/GroundManage.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

// In order of rising score, two tags apart: badge index i has tag 12 + 2i, so 22 is index 5.
// TheBestScorePicksExactlyOneBadge turns tags back into indexes this way.
constexpr int kBadgeTags[] = {12, 14, 16, 18, 20, 22, 24, 26, 28};

class RankLayerTest : public gametest::ScreenTest {
protected:
    // EXPECT_ does not stop the caller, so the scene is also returned for the test to ASSERT_ on
    // before rank() or button() reads game.
    GameScene* open() {
        game = openGame();
        EXPECT_NE(game, nullptr);
        return game;
    }
    RankLayer* rank() const { return game->getRankLayer(); }
    eng::Widget* button(int tag) const { return rank()->getPanel()->childWidget(tag); }
    // Tags of the badges shown.
    std::vector<int> shownBadges() const {
        std::vector<int> shown;
        for (int tag : kBadgeTags)
            if (rank()->getPanel()->childWidget(tag)->isVisible()) shown.push_back(tag);
        return shown;
    }

    GameScene* game = nullptr;
};

struct BadgeCase {
    int best;
    std::vector<int> shown;
};

TEST_F(RankLayerTest, TheBestScorePicksExactlyOneBadge) {
    // The pairs sit on both sides of a limit: 999 gives none and 1000 the first badge, 69999 gives
    // tag 22 and 70000 tag 24. From 100000 on the last badge stays.
    const BadgeCase cases[] = {
        {0, {}},       {999, {}},     {1000, {12}},  {1999, {12}},   {2000, {14}},
        {69999, {22}}, {70000, {24}}, {99999, {26}}, {100000, {28}}, {100001, {28}},
    };
    for (const BadgeCase& c : cases) {
        SCOPED_TRACE(c.best);
        freshInstall();
        store().setInt("historyScore", c.best);
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(shownBadges(), c.shown);
        // rankBadgeFor() has to agree with the panel: best 70000 shows tag 24, and (24 - 12) / 2 =
        // 6. With no badge it returns -1.
        EXPECT_EQ(rankBadgeFor(c.best), c.shown.empty() ? -1 : (c.shown[0] - 12) / 2);
    }
}

TEST_F(RankLayerTest, StartingARunUsesOneStaminaShownAtTheNextRefresh) {
    struct Case {
        int stamina, left;
    };
    // Starting at stamina 0 leaves 0, not -1.
    for (const Case c : {Case{3, 2}, Case{0, 0}, Case{12, 11}}) {
        SCOPED_TRACE(c.stamina);
        freshInstall();
        store().setInt("tiliCount", c.stamina);
        GameData::getInstance()->saveTeach();
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(rank()->getTiliLabel()->text(), std::to_string(c.stamina));
        tap(button(10));
        EXPECT_EQ(GameData::getInstance()->getTiliCount(), c.left);
        EXPECT_EQ(store().getInt("tiliCount", -1), c.left);
        EXPECT_EQ(rank()->getTiliLabel()->text(), std::to_string(c.stamina))
            << "not rewritten at start";
        EXPECT_GT(game->getGameTipsLayer()->childCount(), 0u) << "the run starts even at 0";
        // The label was written when the scene was built and keeps the old number until refsh().
        game->refsh();
        EXPECT_EQ(rank()->getTiliLabel()->text(), std::to_string(c.left));
    }
}

TEST_F(RankLayerTest, ASecondTapOnStartStartsNothing) {
    store().setInt("tiliCount", 5);
    GameData::getInstance()->saveTeach();
    ASSERT_NE(open(), nullptr);
    tap(button(10));
    EXPECT_FALSE(rank()->isVisible());
    EXPECT_FALSE(rank()->getPanel()->isEnabled());
    // The first tap hid and disabled the panel, so this one takes no second stamina (5 to 4, not
    // 3) and adds no second picture to the count-in.
    tap(button(10));
    EXPECT_EQ(GameData::getInstance()->getTiliCount(), 4);
    EXPECT_EQ(game->getGameTipsLayer()->childCount(), 1u);
}

TEST_F(RankLayerTest, StartGivesTheHeroTheCurrentRole) {
    struct Case {
        int role, suffix;
    };
    // The hero's number is not the role id, nor a fixed step from it: 0 gives 1, 1 gives 5, 4
    // gives 2.
    for (const Case c : {Case{0, 1}, Case{1, 5}, Case{4, 2}}) {
        SCOPED_TRACE(c.role);
        freshInstall();
        store().setInt("s_curRoleID", c.role);
        GameData::getInstance()->saveTeach();
        ASSERT_NE(open(), nullptr);
        tap(button(10));
        EXPECT_EQ(game->getCurHero()->getHeroNum(), c.suffix);
    }
}

TEST_F(RankLayerTest, ButtonsDoNothingWhileThePanelIsDisabled) {
    ASSERT_NE(open(), nullptr);
    rank()->setEnable(false);
    // Start, role selection and back in turn. The frame afterwards is needed because a cross-fade
    // would show in the stage from the next frame on. The untouched 10 is the stamina an empty
    // store starts with.
    for (int tag : {10, 9, 8}) tap(button(tag));
    frames(1);
    EXPECT_EQ(GameData::getInstance()->getTiliCount(), 10);
    EXPECT_FALSE(game->getRoleSelectLayer()->isVisible());
    EXPECT_FALSE(stage.inTransition());
    EXPECT_EQ(stage.runningScene(), game->scene());
}

TEST_F(RankLayerTest, BackCrossFadesToANewMainMenu) {
    ASSERT_NE(open(), nullptr);
    tap(button(8));
    frames(1);
    EXPECT_TRUE(stage.inTransition());
    run(1.0);
    ASSERT_FALSE(stage.inTransition());
    ASSERT_EQ(stage.runningScene()->childCount(), 1u);
    EXPECT_NE(dynamic_cast<MenuPageScene*>(stage.runningScene()->children().front().get()),
              nullptr);
}

TEST_F(RankLayerTest, OnlyTheEndOfATouchActs) {
    ASSERT_NE(open(), nullptr);
    eng::Widget* start = button(10);
    const eng::Vec2 at =
        start->toWorld({start->contentSize().width / 2, start->contentSize().height / 2});
    // Began on the button does nothing yet, and the release at (5, 5) is outside it, so the start
    // never fires and the stamina stays at 10.
    stage.input().touch(stage.runningScene(), eng::TouchPhase::Began, 1, at);
    EXPECT_TRUE(rank()->isVisible());
    stage.input().touch(stage.runningScene(), eng::TouchPhase::Ended, 1,
                        {5, 5});  // released elsewhere
    EXPECT_TRUE(rank()->isVisible());
    EXPECT_EQ(GameData::getInstance()->getTiliCount(), 10);
}

}  // namespace
