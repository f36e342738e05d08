// The application shell on a stage: what launching sets up, the drawing-context attributes,
// and going to the background and back (during a run, and with either sound setting).
#include "game/app/GameApplication.h"

#include <gtest/gtest.h>

#include "engine/platform/application.h"
#include "engine/scene/view.h"
#include "game/app/GameEntry.h"
#include "game/menu/MenuPageScene.h"
#include "game/screens/FuhuoLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RankLayer.h"
#include "game/world/GroundManage.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

using Kind = eng::RecordingAudio::Kind;

// The base fixture is built before app and outlives it, so the stage and the recording audio are
// already there when the application is made and still there when it goes.
class GameApplicationTest : public gametest::ScreenTest {
protected:
    std::unique_ptr<eng::Application> app = makeGameApplication();
};

TEST_F(GameApplicationTest, LaunchSetsUpTheDesignScreenPreloadsTheSoundsAndShowsTheMenu) {
    // The stage starts with values launch must change: stats on and a frame interval of 1/30. If
    // launch left either alone, the checks below for stats off and 1/60 would fail.
    stage.setStatsShown(true);
    stage.setFrameInterval(1.0 / 30);
    ASSERT_EQ(stage.view(), nullptr);
    ASSERT_TRUE(app->onLaunched());

    ASSERT_NE(stage.view(), nullptr);
    EXPECT_EQ(stage.view()->title(), "Updraft");
    EXPECT_EQ(stage.view()->designSize(), (eng::Size{540, 960}));
    EXPECT_EQ(stage.view()->policy(), eng::ResolutionPolicy::ExactFit);
    EXPECT_FALSE(stage.statsShown());
    EXPECT_DOUBLE_EQ(stage.frameInterval(), 1.0 / 60);

    // The events keep their order, so the music comes first and the effects follow by index. One
    // track and effects 0 to 22 make 24 entries, and preloads[i + 1] belongs to SOUND_FILES[i]:
    // the last pair is preloads[23] and SOUND_FILES[22].
    std::vector<eng::RecordingAudio::Event> preloads;
    for (const auto& e : audio->events())
        if (e.kind == Kind::PreloadMusic || e.kind == Kind::PreloadEffect) preloads.push_back(e);
    ASSERT_EQ(preloads.size(), 24u);
    EXPECT_EQ(preloads[0].kind, Kind::PreloadMusic);
    EXPECT_EQ(preloads[0].path, "music/background.mp3");
    for (int i = 0; i <= 22; ++i)
        EXPECT_EQ(preloads[static_cast<std::size_t>(i) + 1].path,
                  SOUND_FILES[static_cast<std::size_t>(i)]);

    ASSERT_NE(stage.runningScene(), nullptr);
    ASSERT_EQ(stage.runningScene()->childCount(), 1u);
    EXPECT_NE(dynamic_cast<MenuPageScene*>(stage.runningScene()->children().front().get()),
              nullptr);
}

TEST_F(GameApplicationTest, AViewTheBackEndMadeIsKept) {
    // The view is in place before launch, so launch must adopt it: same pointer and title still
    // empty, with only the design size set on it.
    stage.setView(std::make_unique<eng::FixedView>(eng::Size{1080, 2340}));
    eng::View* view = stage.view();
    ASSERT_TRUE(app->onLaunched());
    EXPECT_EQ(stage.view(), view);
    EXPECT_EQ(view->title(), "");
    EXPECT_EQ(view->designSize(), (eng::Size{540, 960}));
    // Stretched, not letterboxed: the corners of the design frame are the corners of the screen.
    EXPECT_EQ(view->toDesign({0, 0}), (eng::Vec2{0, 960}));
    // Screen y runs down and design y runs up, so the bottom right pixel corner maps to (540, 0).
    // The two axes scale apart: 1080 / 540 is 2, while 2340 / 960 is 2.4375.
    EXPECT_EQ(view->toDesign({1080, 2340}), (eng::Vec2{540, 0}));
}

TEST_F(GameApplicationTest, AsksForEightBitColourTwentyFourBitDepthAndEightBitStencil) {
    const eng::ContextAttributes want{8, 8, 8, 8, 24, 8};
    EXPECT_EQ(app->contextAttributes(), want);
}

TEST_F(GameApplicationTest, TheBackgroundFreezesARunWithoutPausingItAndTheForegroundGoesOn) {
    GameData::getInstance()->saveTeach();
    GameScene* game = openGame();
    ASSERT_NE(game, nullptr);
    tap(game->getRankLayer()->getPanel()->childWidget(10));
    run(3.5);
    ASSERT_FALSE(game->getIsPause());
    // Position and score are taken once the run is under way; the checks after the background and
    // after the return compare against these same values.
    const float world = game->getGroundManage()->getItemGround()->position().y;
    const int score = GameData::getInstance()->getScore();

    app->onEnterBackground();
    EXPECT_FALSE(stage.isLoopRunning());
    EXPECT_TRUE(audio->isSuspended());
    const auto framesBefore = stage.frames();
    // Five seconds of frames are asked for while the loop is stopped. None may be counted, and the
    // ground must stay at exactly the same height, which is why the floats are compared without a
    // tolerance.
    run(5.0);
    EXPECT_EQ(stage.frames(), framesBefore);
    EXPECT_EQ(game->getGroundManage()->getItemGround()->position().y, world);

    app->onEnterForeground();
    EXPECT_TRUE(stage.isLoopRunning());
    EXPECT_FALSE(audio->isSuspended());
    EXPECT_FALSE(game->getIsPause()) << "the run goes on where it was";
    EXPECT_FALSE(game->getPauseLayer()->isVisible()) << "no pause dialog";
    EXPECT_EQ(GameData::getInstance()->getScore(), score);
    // A short run after the return shows that the world moves again, not merely that the loop
    // reports running.
    run(0.1);
    EXPECT_NE(game->getGroundManage()->getItemGround()->position().y, world);
}

TEST_F(GameApplicationTest, TheMusicComesBackOnlyIfTheSoundSettingAllowsIt) {
    struct Case {
        bool soundOn;
        bool playingAfterReturn;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.soundOn);
        // Each round starts from a fresh install, so the sound setting of one case can't leak into
        // the next, and the launch below builds a new menu to tap.
        freshInstall();
        audio->clearEvents();
        ASSERT_TRUE(app->onLaunched());
        auto* menu = dynamic_cast<MenuPageScene*>(stage.runningScene()->children().front().get());
        ASSERT_NE(menu, nullptr);
        if (!c.soundOn) tap(menu->getMusicCheckBox());  // the player switches sound off
        app->onEnterBackground();
        EXPECT_FALSE(audio->isMusicPlaying());
        app->onEnterForeground();
        EXPECT_EQ(audio->isMusicPlaying(), c.playingAfterReturn);
        // ResumeAll has to be the last event in both cases, so no music call may be recorded after
        // it, even when the music plays again.
        EXPECT_EQ(audio->events().back().kind, Kind::ResumeAll)
            << "the platform is asked to resume on every return";
    }
}

}  // namespace
