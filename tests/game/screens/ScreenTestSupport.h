// Set-up shared by the tests of the game flow, the screens, the main menu and the shell: a
// GameTest stage with a real settings store in a temp folder (reopened to prove what was
// stored), the game scene built the way the main menu's loading step builds it, and taps on
// widgets through the engine's touch input.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "engine/storage/prefs.h"
#include "engine/ui/widget.h"
#include "game/scene/GameScene.h"
#include "tests/game/GameTestSupport.h"

namespace gametest {

class ScreenTest : public GameTest {
protected:
    ScreenTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("updraft_screens_" + std::string(info->test_suite_name()) + "_" + info->name() +
               "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        openStore();
    }
    ~ScreenTest() override {
        // The scenes go before the store they write to.
        stage.runWithScene(eng::Scene::create());
        resetSingletons();
        std::filesystem::remove_all(dir);
    }

    void openStore() {
        auto store = eng::Prefs::open(dir);
        ASSERT_TRUE(store.ok()) << store.error().message;
        eng::installPrefs(std::move(store.value()));
    }
    // Closes and reopens the store and forgets the loaded player data, as a restart does.
    void restart() {
        GameData::resetForTesting();
        SoundManage::resetForTesting();
        eng::installPrefs(eng::Prefs::inMemory());
        openStore();
    }
    // A fresh install: an empty store and no player data loaded.
    void freshInstall() {
        GameData::resetForTesting();
        SoundManage::resetForTesting();
        eng::installPrefs(eng::Prefs::inMemory());
        std::filesystem::remove_all(dir);
        openStore();
    }
    eng::Prefs& store() { return eng::prefs(); }

    // The game scene, built and shown as the menu's loading step does it.
    GameScene* openGame() {
        loadGameAssets();
        MapManager::getInstance();
        GameData::getInstance();
        eng::Ptr<eng::Scene> scene = GameScene::creatGameScene();
        EXPECT_TRUE(scene) << "the game scene could not be built";
        if (!scene) return nullptr;
        stage.runWithScene(scene);
        return GameScene::getInstance();
    }

    // A tap on the centre of a widget of the running scene.
    void tap(const eng::Node* widget) {
        const eng::Size s = widget->contentSize();
        stage.input().tap(stage.runningScene(),
                          widget->toWorld(eng::Vec2{s.width / 2, s.height / 2}));
    }
    // Game time in seconds, in 1/60 s frames.
    void run(double seconds) { frames(framesIn(seconds)); }

    std::filesystem::path dir;
};

}  // namespace gametest
