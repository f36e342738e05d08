// Shared set-up of the simulation tests: a stage on the virtual timeline with the game's real
// assets, a recording audio back end, an in-memory settings store, a wall clock that follows
// game time, fresh game singletons, and the game application launched on it (the main menu).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/recording_audio.h"
#include "engine/platform/application.h"
#include "engine/runtime/services.h"
#include "engine/scene/stage.h"
#include "engine/storage/prefs.h"
#include "game/app/GameEntry.h"
#include "game/audio/SoundManage.h"
#include "game/data/GameData.h"
#include "game/world/MapManager.h"
#include "sim/StageWallClock.h"

namespace simtest {

inline void resetGame() {
    MapManager::resetForTesting();
    SoundManage::resetForTesting();
    GameData::resetForTesting();
}

// One game from its launch; each test gets its own stage and fresh singletons.
class Game {
public:
    explicit Game(std::unique_ptr<eng::Prefs> store = eng::Prefs::inMemory()) {
        resetGame();
        eng::installAudio(std::make_unique<eng::RecordingAudio>());
        eng::installPrefs(std::move(store));
        stage.setWallClock(
            std::make_unique<sim::StageWallClock>(stage, eng::WallTime{1'700'000'000, 250'000}));
    }
    ~Game() {
        // The scenes go before the singletons they use.
        stage.runWithScene(eng::Scene::create());
        app.reset();
        resetGame();
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool launch() {
        app = makeGameApplication();
        return app && app->onLaunched();
    }
    // Runs frames until the stage asks to end or `frames` have run.
    void run(std::uint64_t frames) {
        for (std::uint64_t i = 0; i < frames && !stage.endRequested(); ++i) stage.stepFrame();
    }
    static std::uint64_t framesIn(double seconds) {
        return static_cast<std::uint64_t>(std::llround(seconds * 60));
    }

    eng::Stage stage;
    std::unique_ptr<eng::Application> app;
};

}  // namespace simtest
