// Shared set-up of the game tests: a stage on the virtual timeline with a recording audio back
// end, a fixed wall clock for the random helpers, and fresh game singletons per test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/armature/armature.h"
#include "engine/assets/frame_cache.h"
#include "engine/audio/recording_audio.h"
#include "engine/core/clock.h"
#include "engine/runtime/services.h"
#include "engine/scene/stage.h"
#include "game/audio/SoundManage.h"
#include "game/data/GameData.h"
#include "game/world/MapManager.h"

namespace gametest {

class FixedWallClock final : public eng::WallClock {
public:
    eng::WallTime now() override { return time; }
    eng::WallTime time{1'700'000'000, 123'000};
};

// Frames of the stage's 1/60 s step in a duration (rounded to the nearest frame).
inline int framesIn(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

class GameTest : public ::testing::Test {
protected:
    GameTest() {
        resetSingletons();
        auto a = std::make_unique<eng::RecordingAudio>();
        audio = a.get();
        eng::installAudio(std::move(a));
        auto c = std::make_unique<FixedWallClock>();
        clock = c.get();
        stage.setWallClock(std::move(c));
    }
    ~GameTest() override { resetSingletons(); }

    static void resetSingletons() {
        MapManager::resetForTesting();
        SoundManage::resetForTesting();
        GameData::resetForTesting();
    }

    // The item sheet and the hero's armature, as the main menu loads them before play.
    static void loadGameAssets() {
        auto sheet = eng::frameCache().addSheet("common/item.plist");
        ASSERT_TRUE(sheet.ok()) << sheet.error().message;
        auto hero = eng::armatureCache().addFile("common/hero.ExportJson");
        ASSERT_TRUE(hero.ok()) << hero.error().message;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) stage.stepFrame();
    }

    eng::Stage stage;
    eng::RecordingAudio* audio = nullptr;
    FixedWallClock* clock = nullptr;
};

}  // namespace gametest
