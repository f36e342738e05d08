// The native entries behind the JNI functions: one application per process, and the Java
// side's sound setting handed over to the main thread.
#include "game/app/NativeHooks.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "game/menu/MenuPageScene.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

class NativeHooksTest : public gametest::ScreenTest {};

TEST_F(NativeHooksTest, TheStartUpHookLogsUnderMainAndMakesOneApplication) {
    eng::log::setDebugEnabled(true);
    ::testing::internal::CaptureStderr();
    eng::Application* first = &nativeStartUp();
    eng::Application* second = &nativeStartUp();
    const std::string log = ::testing::internal::GetCapturedStderr();
    eng::log::setDebugEnabled(false);
    EXPECT_EQ(first, second);
    const auto at = log.find("[main] ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("[main] ", at + 1), std::string::npos) << "one line only";
    EXPECT_EQ(first->contextAttributes(), (eng::ContextAttributes{8, 8, 8, 8, 24, 8}));
}

TEST_F(NativeHooksTest, ASettingFromAnotherThreadReachesGameDataOnTheNextFrame) {
    stage.runWithScene(MenuPageScene::scene());
    ASSERT_TRUE(audio->isMusicPlaying());
    std::thread javaSide([] { nativeSetSoundOn(false); });
    javaSide.join();
    EXPECT_TRUE(GameData::getInstance()->getSoundOn()) << "nothing changes off the main thread";
    EXPECT_FALSE(store().has("isSoundOn"));

    frames(1);
    EXPECT_FALSE(GameData::getInstance()->getSoundOn());
    EXPECT_FALSE(store().getBool("isSoundOn", true));
    EXPECT_TRUE(audio->isMusicPlaying()) << "the music is not stopped at once";

    // The next sound-manager calls follow the new setting.
    SoundManage::getInstance()->playEffect(SOUND_SKILL);
    EXPECT_TRUE(audio->playedEffects().empty());
    SoundManage::getInstance()->playBackground(true);
    EXPECT_FALSE(audio->isMusicPlaying());

    nativeSetSoundOn(true);
    frames(1);
    EXPECT_TRUE(store().getBool("isSoundOn", false));
}

// Before the engine runs there is no main thread to hand over to: the setting waits for the
// launch.
TEST(NativeHooksWithoutStage, ASettingBeforeTheEngineRunsIsAppliedAtLaunch) {
    ASSERT_EQ(eng::Stage::current(), nullptr);
    nativeSetSoundOn(false);
    {
        eng::Stage stage;
        GameData::resetForTesting();
        SoundManage::resetForTesting();
        ASSERT_TRUE(GameData::getInstance()->getSoundOn());
        applyPendingSoundSetting();
        EXPECT_FALSE(GameData::getInstance()->getSoundOn());
        EXPECT_FALSE(eng::prefs().getBool("isSoundOn", true));
        applyPendingSoundSetting();  // only once
        GameData::getInstance()->setSoundOn(true);
        applyPendingSoundSetting();
        EXPECT_TRUE(GameData::getInstance()->getSoundOn());
        GameData::resetForTesting();
        SoundManage::resetForTesting();
    }
}

}  // namespace
