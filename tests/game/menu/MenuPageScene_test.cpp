// The main menu on a stage: music and the music switch, the help and about panels, the calls
// to the Java side, and start: the 1.3 s loading pulse, the asset loading and the 1 s fade into
// a new game scene.
#include "game/menu/MenuPageScene.h"

#include <gtest/gtest.h>

#include "engine/platform/desktop_java_bridge.h"
#include "engine/runtime/services.h"
#include "engine/ui/layout_loader.h"
#include "game/screens/RankLayer.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

constexpr std::string_view kMusic = "music/background.mp3";

// Each test opens the menu itself, since the stored sound setting must be chosen before the scene
// is built. Taps, keys and frames then go through the stage, and results are read from the
// recorded audio, the store and the widgets.
class MenuPageSceneTest : public gametest::ScreenTest {
protected:
    // Writes the setting first because the menu takes its music and its switch from it while it is
    // being built. Calling this again puts a new menu on the stage and replaces `menu`, so widget
    // pointers from the earlier menu must not be used afterwards.
    void open(bool soundOn = true) {
        store().setBool("isSoundOn", soundOn);
        eng::Ptr<eng::Scene> scene = MenuPageScene::scene();
        ASSERT_TRUE(scene);
        ASSERT_EQ(scene->childCount(), 1u);
        menu = dynamic_cast<MenuPageScene*>(scene->children().front().get());
        ASSERT_NE(menu, nullptr);
        stage.runWithScene(scene);
    }
    std::array<eng::Widget*, 6> controls() const {
        return {menu->getStartButton(),    menu->getHelpButton(), menu->getAboutButton(),
                menu->getMoreGameButton(), menu->getExitButton(), menu->getMusicCheckBox()};
    }

    // A plain pointer that owns nothing: the menu belongs to the scene the stage runs, and the
    // pointer is good until another scene takes its place.
    MenuPageScene* menu = nullptr;
};

TEST_F(MenuPageSceneTest, WithSoundOnTheMusicLoopsAndTheSwitchIsNotSelected) {
    open(true);
    EXPECT_EQ(audio->musicPath(), kMusic);
    EXPECT_TRUE(audio->musicLoops());
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_FALSE(menu->getMusicCheckBox()->isSelected());
}

TEST_F(MenuPageSceneTest, WithSoundOffNoMusicPlaysAndTheSwitchShowsSelected) {
    open(false);
    // A start count of 0 tells music that never began from music that was started and then paused;
    // isMusicPlaying() is false in both cases.
    EXPECT_EQ(audio->musicStartCount(), 0);
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_TRUE(menu->getMusicCheckBox()->isSelected());
}

TEST_F(MenuPageSceneTest, TheMusicSwitchStoresTheSettingAndPausesOrResumes) {
    open(true);
    tap(menu->getMusicCheckBox());
    EXPECT_FALSE(GameData::getInstance()->getSoundOn());
    // The fallback is the opposite of the expected value, so a setting that was never written
    // fails the check instead of passing by default.
    EXPECT_FALSE(store().getBool("isSoundOn", true));
    EXPECT_TRUE(menu->getMusicCheckBox()->isSelected());
    EXPECT_FALSE(audio->isMusicPlaying());
    tap(menu->getMusicCheckBox());
    EXPECT_TRUE(store().getBool("isSoundOn", false));
    EXPECT_FALSE(menu->getMusicCheckBox()->isSelected());
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_EQ(audio->musicStartCount(), 1) << "resumed, not restarted";
}

// After a quiet start there is no paused track to resume, so the same tap that resumes elsewhere
// has to start the track here, taking the start count from 0 to 1.
TEST_F(MenuPageSceneTest, SwitchingSoundOnAfterAQuietStartStartsTheMusic) {
    open(false);
    tap(menu->getMusicCheckBox());
    EXPECT_EQ(audio->musicPath(), kMusic);
    EXPECT_EQ(audio->musicStartCount(), 1);
    EXPECT_TRUE(audio->isMusicPlaying());
}

TEST_F(MenuPageSceneTest, AnOpenInformationPanelDisablesTheMainControlsUntilClosed) {
    struct Case {
        const char* name;
        eng::Widget* (MenuPageScene::*opener)() const;
        eng::Panel* (MenuPageScene::*panel)() const;
        // Id of the panel's own close control, looked up among the panel's children.
        int close;
    };
    const Case cases[] = {
        {"help",
         reinterpret_cast<eng::Widget* (MenuPageScene::*)() const>(&MenuPageScene::getHelpButton),
         &MenuPageScene::getHelpPanel, 536},
        {"about",
         reinterpret_cast<eng::Widget* (MenuPageScene::*)() const>(&MenuPageScene::getAboutButton),
         &MenuPageScene::getAboutPanel, 222},
    };
    // Each pass ends by pressing start, which hides the main controls, so the next panel needs a
    // newly opened menu.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(true);
        eng::Panel* panel = (menu->*c.panel)();
        EXPECT_FALSE(panel->isVisible());
        tap((menu->*c.opener)());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(panel->isEnabled());
        EXPECT_FALSE(menu->getMainPanel()->isEnabled());
        // The panel is visible and enabled from the tap on, but still small: it grows from 0.3 to
        // full size within the 0.3 s run below.
        EXPECT_FLOAT_EQ(panel->scale(), 0.3f);
        run(0.3);
        EXPECT_FLOAT_EQ(panel->scale(), 1.0f);
        // A working start button hides itself when tapped, so its visibility tells whether the tap
        // got through. The same probe is used after closing, with the opposite result.
        tap(menu->getStartButton());
        EXPECT_TRUE(menu->getStartButton()->isVisible()) << "start does not react";
        tap(panel->childWidget(c.close));
        EXPECT_FALSE(panel->isVisible());
        EXPECT_TRUE(menu->getMainPanel()->isEnabled());
        tap(menu->getStartButton());
        EXPECT_FALSE(menu->getStartButton()->isVisible()) << "start reacts again";
    }
}

TEST_F(MenuPageSceneTest, EscapeClosesTheHelpAndAboutPanels) {
    for (auto opener : {&MenuPageScene::getHelpButton, &MenuPageScene::getAboutButton}) {
        open(true);
        tap((menu->*opener)());
        // The loop knows the opener but not its panel, so the panel is found by which one became
        // visible. If neither did, this picks the about panel and the next check fails.
        eng::Panel* panel =
            menu->getHelpPanel()->isVisible() ? menu->getHelpPanel() : menu->getAboutPanel();
        ASSERT_TRUE(panel->isVisible());
        stage.input().key(eng::Key::Escape, true);
        stage.input().key(eng::Key::Escape, false);
        frames(1);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_TRUE(menu->getMainPanel()->isEnabled());
        tap(menu->getStartButton());
        EXPECT_FALSE(menu->getStartButton()->isVisible()) << "start reacts again";
    }
}

TEST_F(MenuPageSceneTest, TheMusicKeyIsTheMusicSwitchStoredAndShown) {
    open(true);
    // One full press, down and up, followed by a frame.
    const auto pressM = [this] {
        stage.input().key(eng::Key::M, true);
        stage.input().key(eng::Key::M, false);
        frames(1);
    };
    pressM();
    EXPECT_FALSE(store().getBool("isSoundOn", true));
    EXPECT_TRUE(menu->getMusicCheckBox()->isSelected());
    EXPECT_FALSE(audio->isMusicPlaying());
    pressM();
    EXPECT_TRUE(store().getBool("isSoundOn", false));
    EXPECT_FALSE(menu->getMusicCheckBox()->isSelected());
    EXPECT_TRUE(audio->isMusicPlaying());
    // The key and the switch are one setting: a tap after the key flips it back again.
    pressM();
    // Sound began on, and three key presses leave it off (on, off, on, off), so this tap has to
    // turn it on again.
    tap(menu->getMusicCheckBox());
    EXPECT_TRUE(store().getBool("isSoundOn", false));
    EXPECT_FALSE(menu->getMusicCheckBox()->isSelected());
}

TEST_F(MenuPageSceneTest, StartRemovesEveryControlPlaysTheLoadingPulseAndFadesIntoTheGame) {
    GameData::getInstance()->saveTeach();
    open(true);
    // Read before the tap, because the two loading pictures must appear exactly where the start
    // button stood.
    const eng::Vec2 startAt = menu->getStartButton()->position();
    tap(menu->getStartButton());
    for (eng::Widget* control : controls()) {
        EXPECT_FALSE(control->isVisible());
        EXPECT_FALSE(control->isEnabled());
    }
    EXPECT_TRUE(menu->getLoadingBack()->isVisible());
    EXPECT_TRUE(menu->getLoadingFront()->isVisible());
    EXPECT_EQ(menu->getLoadingFront()->position(), startAt);
    EXPECT_EQ(menu->getLoadingBack()->position(), startAt);
    EXPECT_GT(menu->getLoadingFront()->zOrder(), menu->getLoadingBack()->zOrder());

    // A second press cannot start a second load.
    for (eng::Widget* control : controls()) tap(control);
    // Stops one frame short of the pulse's end, so the next single frame can be checked as the one
    // that finishes it. Until then no fade may run, and a frame from the item sheet must still be
    // missing from the cache.
    frames(gametest::framesIn(1.3) - 1);
    EXPECT_FALSE(stage.inTransition());
    EXPECT_EQ(eng::frameCache().find("smallmoney.png"), nullptr)
        << "nothing loads during the pulse";
    // The last pulse frame leaves the front picture at double size and fully transparent, with the
    // back one at normal size, and the assets are in the cache by its end. The fade begins a frame
    // later, so the new scene finds its sheets already loaded.
    frames(1);
    EXPECT_FLOAT_EQ(menu->getLoadingFront()->scale(), 2.0f);
    EXPECT_FLOAT_EQ(menu->getLoadingFront()->opacity(), 0.0f);
    EXPECT_FLOAT_EQ(menu->getLoadingBack()->scale(), 1.0f);
    EXPECT_NE(eng::frameCache().find("smallmoney.png"), nullptr) << "the item sheet is loaded";
    frames(1);
    EXPECT_TRUE(stage.inTransition());

    // Once the fade has run its second, the stage's running scene is the new one, with the game as
    // its single child.
    run(1.0);
    ASSERT_FALSE(stage.inTransition());
    ASSERT_EQ(stage.runningScene()->childCount(), 1u);
    auto* game = dynamic_cast<GameScene*>(stage.runningScene()->children().front().get());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game, GameScene::getInstance());
    EXPECT_TRUE(game->getRankLayer()->isVisible());
    EXPECT_EQ(eng::layoutLoader().cachedFiles(), 0u)
        << "the menu released the layout cache when it left";
}

TEST_F(MenuPageSceneTest, TheExitPanelIsNeverShown) {
    open(true);
    EXPECT_FALSE(menu->getExitPanel()->isVisible());
    for (eng::Widget* control : controls()) {
        // Start is left out because it hides and disables every control and leaves the menu.
        if (control == menu->getStartButton()) continue;
        tap(control);
        EXPECT_FALSE(menu->getExitPanel()->isVisible());
    }
}

TEST_F(MenuPageSceneTest, MoreGamesAndExitCallTheJavaSide) {
    auto bridge = std::make_unique<eng::DesktopJavaBridge>();
    int moreGames = 0;
    int exits = 0;
    // "()V" is the JNI signature of a method without arguments that returns nothing. The handlers
    // are set before the bridge is moved into the engine, as the local pointer is empty after
    // that.
    bridge->setHandler(kMoreGamesClass, kMoreGamesMethod, "()V", [&] { ++moreGames; });
    bridge->setHandler(kActivityClass, kGameExitMethod, "()V", [&] { ++exits; });
    eng::installJavaBridge(std::move(bridge));
    open(true);
    tap(menu->getMoreGameButton());
    EXPECT_EQ(moreGames, 1);
    EXPECT_EQ(exits, 0);
    tap(menu->getExitButton());
    EXPECT_EQ(exits, 1);
    // (MenuPageScene::scene() is the menu's factory; the node's own scene is the base's.)
    EXPECT_EQ(stage.runningScene(), static_cast<eng::Node*>(menu)->scene())
        << "exit leaves ending the app to the Java side";
}

TEST_F(MenuPageSceneTest, AJavaMethodThatCannotBeFoundIsSkipped) {
    // A bridge without handlers makes both lookups fail. The taps must then do nothing further,
    // and the main controls stay enabled.
    eng::installJavaBridge(std::make_unique<eng::DesktopJavaBridge>());
    open(true);
    tap(menu->getMoreGameButton());
    tap(menu->getExitButton());
    EXPECT_TRUE(menu->getMainPanel()->isEnabled());
}

}  // namespace
