// The Java side's sound setting arriving from other threads while the game runs: four threads
// call the native entry (nativeSetSoundOn, which hands the change to the main thread) as fast
// as they can while the main thread plays frames of a run that plays sounds and stores coins,
// and while the engine starts (the stage being made, the application launching).
// Meant for the tsan preset, where any unsynchronised access is a race report and fails the
// test (docs/reliability.md, "The running game"); in other builds it checks the outcome only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "engine/platform/application.h"
#include "game/app/GameEntry.h"
#include "game/app/NativeHooks.h"
#include "game/menu/MenuPageScene.h"
#include "game/screens/RankLayer.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

constexpr int kThreads = 4;
constexpr int kCallsPerThread = 2000;
constexpr int kPanelStart = 10;

class SoundThreadTest : public gametest::ScreenTest {
protected:
    // From launch into a run: menu, loading, start panel, ready/go.
    GameScene* startRun() {
        app = makeGameApplication();
        if (!app->onLaunched()) return nullptr;
        GameData::getInstance()->saveTeach();
        auto* menu = dynamic_cast<MenuPageScene*>(stage.runningScene()->children().front().get());
        if (menu == nullptr) return nullptr;
        tap(menu->getStartButton());
        run(1.3);
        frames(1);
        run(1.0);
        frames(1);
        auto* game = dynamic_cast<GameScene*>(stage.runningScene()->children().front().get());
        if (game == nullptr) return nullptr;
        tap(game->getRankLayer()->getPanel()->childWidget(kPanelStart));
        run(3.5);
        return game;
    }

    std::unique_ptr<eng::Application> app;
};

TEST_F(SoundThreadTest, FourThreadsSettingTheSoundWhileTheGameRunsNeedNoLock) {
    GameScene* game = startRun();
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->getIsPause()) << "a run is on";

    std::atomic<int> running{kThreads};
    std::vector<std::thread> javaSide;
    for (int t = 0; t < kThreads; ++t) {
        javaSide.emplace_back([&running, t] {
            // Every thread ends on "off", so the last setting to arrive is off whatever the order.
            for (int i = 0; i < kCallsPerThread; ++i)
                nativeSetSoundOn(i != kCallsPerThread - 1 && (i + t) % 2 == 0);
            running.fetch_sub(1);
        });
    }
    int framesWhileHammered = 0;
    while (running.load() > 0) {
        frames(1);
        ++framesWhileHammered;
    }
    for (std::thread& t : javaSide) t.join();
    frames(1);

    EXPECT_GT(framesWhileHammered, 0);
    EXPECT_FALSE(GameData::getInstance()->getSoundOn());
    EXPECT_FALSE(store().getBool("isSoundOn", true)) << "stored as well";
    const std::size_t effects = audio->playedEffects().size();
    run(2.0);
    EXPECT_EQ(audio->playedEffects().size(), effects) << "no effect plays with the sound off";
}

void resetGame() {
    MapManager::resetForTesting();
    SoundManage::resetForTesting();
    GameData::resetForTesting();
}

TEST(SoundThreadStartUp, SettingsArrivingWhileTheEngineStartsNeedNoLock) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("updraft_sound_threads_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::atomic<bool> stop{false};
    std::vector<std::thread> javaSide;
    for (int t = 0; t < kThreads; ++t) {
        javaSide.emplace_back([&stop, t] {
            // Paced: each setting is a committed write on the main thread.
            for (int i = 0; !stop.load(); ++i) {
                nativeSetSoundOn((i + t) % 2 == 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // calls with no engine yet
    {
        std::optional<eng::Stage> stage(std::in_place);
        resetGame();
        eng::installAudio(std::make_unique<eng::RecordingAudio>());
        auto store = eng::Prefs::open(dir);
        ASSERT_TRUE(store.ok());
        eng::installPrefs(std::move(store.value()));
        stage->setWallClock(std::make_unique<gametest::FixedWallClock>());
        std::unique_ptr<eng::Application> app = makeGameApplication();
        ASSERT_TRUE(app->onLaunched());
        for (int i = 0; i < 60; ++i) stage->stepFrame();
        stop.store(true);
        for (std::thread& t : javaSide) t.join();
        stage->stepFrame();
        // From here on the engine runs: a setting from another thread lands on the next frame.
        std::thread([] { nativeSetSoundOn(false); }).join();
        stage->stepFrame();
        EXPECT_FALSE(GameData::getInstance()->getSoundOn());
        EXPECT_FALSE(eng::prefs().getBool("isSoundOn", true));
        stage->runWithScene(eng::Scene::create());
        resetGame();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
