// One whole visit, driven only by taps and time from the launch of the application: menu,
// start, loading, the fade, start panel, teaching picture, ready/go, a run with a pause, a
// death, a revive, a second death, replay, the role selection, and back to the menu.
#include <gtest/gtest.h>

#include "engine/platform/application.h"
#include "engine/scene/menu.h"
#include "game/app/GameEntry.h"
#include "game/menu/MenuPageScene.h"
#include "game/screens/FuhuoLayer.h"
#include "game/screens/GameButtonLayer.h"
#include "game/screens/GameTipsLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RankLayer.h"
#include "game/screens/RoleSelectLayer.h"
#include "game/world/GroundManage.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

class GameWalkTest : public gametest::ScreenTest {
protected:
    template <class T>
    T* screen() const {
        eng::Scene* s = stage.runningScene();
        return s && s->childCount() == 1 ? dynamic_cast<T*>(s->children().front().get()) : nullptr;
    }
    // Runs until the revive dialog shows (at most 10 s of game time).
    void untilRevive(GameScene* game) {
        for (int i = 0; i < gametest::framesIn(10) && !game->getFuhuoLayer()->isVisible(); ++i)
            frames(1);
    }
};

TEST_F(GameWalkTest, FromTheMenuThroughTwoDeathsAndBackToTheMenu) {
    std::unique_ptr<eng::Application> app = makeGameApplication();
    ASSERT_TRUE(app->onLaunched());
    // Held so the first menu's address stays its own after it is gone.
    eng::Ptr<MenuPageScene> menu(screen<MenuPageScene>());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(audio->isMusicPlaying());

    // Start: 1.3 s of loading pulse, then the 1 s fade.
    tap(menu->getStartButton());
    run(1.3);
    frames(1);
    EXPECT_TRUE(stage.inTransition());
    run(1.0);
    GameScene* game = screen<GameScene>();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->getRankLayer()->isVisible());
    EXPECT_TRUE(game->getIsPause());

    // The first run ever: the teaching picture, then ready/go.
    tap(game->getRankLayer()->getPanel()->childWidget(10));
    ASSERT_NE(game->getTeachMenu(), nullptr);
    EXPECT_TRUE(game->getTeachMenu()->isVisible());
    EXPECT_EQ(GameData::getInstance()->getTiliCount(), 9);
    tap(game->getTeachMenu()->children().front().get());
    EXPECT_EQ(game->getGameTipsLayer()->childCount(), 1u);
    run(3.0);
    EXPECT_FALSE(game->getIsPause());
    EXPECT_TRUE(game->getButtonLayer()->getPanel()->isEnabled());

    // The run, with a pause.
    run(1.0);
    const int scoreBeforePause = GameData::getInstance()->getScore();
    EXPECT_GT(scoreBeforePause, 0);
    tap(game->getButtonLayer()->getPanel()->childWidget(189));
    EXPECT_TRUE(game->getPauseLayer()->isVisible());
    run(1.0);
    EXPECT_EQ(GameData::getInstance()->getScore(), scoreBeforePause);
    tap(game->getPauseLayer()->getPanel()->childWidget(205));
    EXPECT_FALSE(game->getIsPause());

    // A death, a revive, a second death.
    game->getGroundManage()->callHeroDie();
    untilRevive(game);
    ASSERT_TRUE(game->getFuhuoLayer()->isVisible());
    const int scoreAtDeath = GameData::getInstance()->getScore();
    tap(game->getFuhuoLayer()->getPanel()->childWidget(82));
    EXPECT_FALSE(game->getFuhuoLayer()->isVisible());
    run(1.0);
    EXPECT_GT(GameData::getInstance()->getScore(), scoreAtDeath)
        << "the revived run goes on scoring";
    game->getGroundManage()->callHeroDie();
    untilRevive(game);
    ASSERT_TRUE(game->getFuhuoLayer()->isVisible());
    EXPECT_EQ(store().getInt("historyScore", -1), GameData::getInstance()->getScore());

    // Replay, the role selection, and back to the menu.
    tap(game->getFuhuoLayer()->getPanel()->childWidget(80));
    EXPECT_TRUE(game->getRankLayer()->isVisible());
    tap(game->getRankLayer()->getPanel()->childWidget(9));
    EXPECT_TRUE(game->getRoleSelectLayer()->isVisible());
    tap(game->getRoleSelectLayer()->getRoleButton(3));
    tap(game->getRoleSelectLayer()->getUseButton());
    tap(game->getRoleSelectLayer()->getPanel()->childWidget(33));
    EXPECT_FALSE(game->getRoleSelectLayer()->isVisible());
    EXPECT_EQ(store().getInt("s_curRoleID", -1), 3);
    tap(game->getRankLayer()->getPanel()->childWidget(8));
    run(1.0);
    frames(1);
    MenuPageScene* back = screen<MenuPageScene>();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, menu.get()) << "a new menu";
    EXPECT_FALSE(menu->isRunning());
    EXPECT_TRUE(back->getStartButton()->isVisible());
    EXPECT_TRUE(back->getStartButton()->isEnabled());
    EXPECT_EQ(audio->musicStartCount(), 1) << "the music was started once and goes on";
}

}  // namespace
