// The pause dialog on the real game scene: resume, and the main-menu button that stores the
// best score before the one-second cross-fade to a new menu.
#include "game/screens/PauseLayer.h"

#include <gtest/gtest.h>

#include "game/menu/MenuPageScene.h"
#include "game/screens/GameButtonLayer.h"
#include "game/screens/RankLayer.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

class PauseLayerTest : public gametest::ScreenTest {
protected:
    void SetUp() override {
        GameData::getInstance()->saveTeach();
        game = openGame();
        ASSERT_NE(game, nullptr);
        tap(game->getRankLayer()->getPanel()->childWidget(10));
        // The count-in takes 3.0 s, so at 4.0 s the game runs and the HUD takes the tap on its
        // pause button, tag 189.
        run(4.0);
        tap(game->getButtonLayer()->getPanel()->childWidget(189));
        ASSERT_TRUE(dialog()->isVisible());
    }
    PauseLayer* dialog() const { return game->getPauseLayer(); }

    GameScene* game = nullptr;
};

TEST_F(PauseLayerTest, OpensEnabledOverAPausedGame) {
    EXPECT_TRUE(dialog()->getPanel()->isEnabled());
    EXPECT_TRUE(game->getIsPause());
    EXPECT_EQ(dialog()->zOrder(), 15);
}

TEST_F(PauseLayerTest, ResumeHidesTheDialogAndTheHudTakesTouchesAgain) {
    // Tag 205 is the resume button; it undoes both sides of the pause, the dialog's panel and the
    // HUD's.
    tap(dialog()->getPanel()->childWidget(205));
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_FALSE(dialog()->getPanel()->isEnabled());
    EXPECT_FALSE(game->getIsPause());
    EXPECT_TRUE(game->getButtonLayer()->getPanel()->isEnabled());
}

TEST_F(PauseLayerTest, MainMenuStoresTheBestScoreAndCrossFadesToANewMenu) {
    // The store has no best score yet, so a large score beats it. The total is read back because
    // the run may have scored points of its own.
    GameData::getInstance()->addScore(100000);
    const int score = GameData::getInstance()->getScore();
    tap(dialog()->getPanel()->childWidget(203));
    // Checked before a frame passes: the tap itself stores the score.
    EXPECT_EQ(store().getInt("historyScore", -1), score);
    EXPECT_FALSE(game->getIsPause()) << "no longer paused while the fade plays";
    // The cross-fade shows as a transition from the next frame on, and another 1.0 s finishes it.
    frames(1);
    EXPECT_TRUE(stage.inTransition());
    run(1.0);
    ASSERT_FALSE(stage.inTransition());
    EXPECT_NE(dynamic_cast<MenuPageScene*>(stage.runningScene()->children().front().get()),
              nullptr);
}

}  // namespace
