// The revive dialog on the real game scene: its numbers, the badge of the run's score (not the
// best score), and revive and replay from its buttons.
#include "game/screens/FuhuoLayer.h"

#include <gtest/gtest.h>

#include "game/screens/RankLayer.h"
#include "game/world/GroundManage.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

// Widget tags of the badges in the dialog's panel, in rising order of the score they stand for.
constexpr int kBadgeTags[] = {63, 65, 67, 69, 71, 73, 75, 77, 79};

class FuhuoLayerTest : public gametest::ScreenTest {
protected:
    // A run that has just ended: the revive dialog shows.
    void endRun(int best, int fuhuo) {
        // The stored values go in after the fresh install and before the scene opens, so the run
        // starts with them. saveTeach() marks the teaching picture as seen, which lets the tap on
        // the start panel lead straight to ready/go.
        freshInstall();
        store().setInt("historyScore", best);
        store().setInt("fuhuocount", fuhuo);
        GameData::getInstance()->saveTeach();
        game = openGame();
        ASSERT_NE(game, nullptr);
        tap(game->getRankLayer()->getPanel()->childWidget(10));
        // Long enough for ready/go to finish and for the run to score something before the death.
        run(3.5);
        game->getGroundManage()->callHeroDie();
        // Waits for the dialog for at most 600 frames, so a death that never shows it fails
        // instead of hanging.
        for (int i = 0; i < 600 && !dialog()->isVisible(); ++i) frames(1);
        ASSERT_TRUE(dialog()->isVisible());
    }
    FuhuoLayer* dialog() const { return game->getFuhuoLayer(); }
    std::vector<int> shownBadges() const {
        std::vector<int> shown;
        for (int tag : kBadgeTags)
            if (dialog()->getPanel()->childWidget(tag)->isVisible()) shown.push_back(tag);
        return shown;
    }

    // Set by endRun(), which returns void because ASSERT macros need that; dialog() and
    // shownBadges() are usable only afterwards.
    GameScene* game = nullptr;
};

TEST_F(FuhuoLayerTest, ShowsTheRunsScoreTheBestScoreAndTheReviveCount) {
    endRun(0, 4);
    GameData* data = GameData::getInstance();
    ASSERT_GT(data->getScore(), 0);
    EXPECT_TRUE(dialog()->getPanel()->isEnabled());
    EXPECT_EQ(dialog()->getFuhuoLabel()->text(), "4");
    EXPECT_EQ(dialog()->getScoreLabel()->text(), std::to_string(data->getScore()));
    EXPECT_EQ(dialog()->getBestScoreLabel()->text(), std::to_string(data->getScore()))
        << "the run's score was stored as the best first";
    EXPECT_EQ(store().getInt("historyScore", -1), data->getScore());
}

TEST_F(FuhuoLayerTest, TheBadgeFollowsTheRunsScoreNotTheBestScore) {
    struct Case {
        int score;
        std::vector<int> shown;
    };
    // Pairs around a threshold: 999 shows no badge and 1000 the first; 4999 still shows the second
    // and 5000 the third.
    const Case cases[] = {{0, {}},      {999, {}},     {1000, {63}},  {4999, {65}},
                          {5000, {67}}, {99999, {77}}, {100001, {79}}};
    // The best score lies above every case, so its label must stay at 150000 throughout.
    endRun(150000, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        GameData* data = GameData::getInstance();
        // addScore() adds to the running score, so it is reset before each case.
        data->reSetScore();
        data->addScore(c.score);
        game->refshFuhuo();
        EXPECT_EQ(shownBadges(), c.shown);
        EXPECT_EQ(dialog()->getScoreLabel()->text(), std::to_string(c.score));
        EXPECT_EQ(dialog()->getBestScoreLabel()->text(), "150000");
    }
    game->refshRank();
    EXPECT_TRUE(game->getRankLayer()->getBadge(8)->isVisible())
        << "the start panel shows the best score's badge";
}

TEST_F(FuhuoLayerTest, ReviveClosesTheDialogAndLaunchesTheHeroAgain) {
    endRun(0, 2);
    tap(dialog()->getPanel()->childWidget(82));
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_FALSE(dialog()->getPanel()->isEnabled());
    EXPECT_FALSE(game->getIsPause());
    // One of the two stored revives is spent.
    EXPECT_EQ(GameData::getInstance()->getFuhuoCount(), 1);
    EXPECT_TRUE(game->getGroundManage()->isUseSkillJump());
}

TEST_F(FuhuoLayerTest, ReplayGoesBackToTheStartPanel) {
    endRun(0, 0);
    tap(dialog()->getPanel()->childWidget(80));
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(game->getRankLayer()->isVisible());
    EXPECT_TRUE(game->getIsPause());
    // The item layer is back at its starting height, so the climb begins anew.
    EXPECT_EQ(game->getGroundManage()->getItemGround()->position().y, 0);
}

}  // namespace
