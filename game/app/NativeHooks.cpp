/*
 * Holds the process's application object and carries a sound setting to GameData, either by a post
 * to the live stage or through an atomic slot that is emptied at launch.
 */
#include "game/app/NativeHooks.h"

#include <atomic>
#include <memory>

#include "engine/core/log.h"
#include "engine/scene/stage.h"
#include "game/app/GameApplication.h"
#include "game/data/GameData.h"

namespace {

// A setting from the Java side that came before any stage existed: -1 none, else 0 or 1.
std::atomic<int>& pendingSoundSetting() {
    static std::atomic<int> pending{-1};
    return pending;
}

}  // namespace

eng::Application& nativeStartUp() {
    static const std::unique_ptr<eng::Application> app = [] {
        eng::log::debug("main", "native start-up: creating the game application");
        return GameApplication::create();
    }();
    return *app;
}

void nativeSetSoundOn(bool on) {
    if (eng::Stage* stage = eng::Stage::current()) {
        stage->post([on] { GameData::getInstance()->setSoundOn(on); });
        return;
    }
    pendingSoundSetting().store(on ? 1 : 0);
}

void applyPendingSoundSetting() {
    // The exchange reads and clears the slot in one step, so a stored setting is applied once; -1
    // leaves GameData untouched.
    const int pending = pendingSoundSetting().exchange(-1);
    if (pending >= 0) GameData::getInstance()->setSoundOn(pending == 1);
}
