/*
 * Resets the process-wide singletons, installs the services, launches the game on the stage and
 * plays it frame by frame. The constructor gives the stage its wall clock before the launch, and
 * the destructor takes the game down starting from its scenes. In each frame the pilot acts before
 * the stage steps. Topping up items runs the same frames, so the peak count covers them too. A
 * second live game would reset the singletons under the first.
 */
#include "bench/frame/playing_game.h"

#include <algorithm>
#include <memory>

#include "engine/audio/recording_audio.h"
#include "engine/platform/application.h"
#include "engine/runtime/services.h"
#include "engine/storage/prefs.h"
#include "game/actors/itemObj.h"
#include "game/app/GameEntry.h"
#include "game/audio/SoundManage.h"
#include "game/data/GameData.h"
#include "game/scene/GameScene.h"
#include "game/world/GroundManage.h"
#include "game/world/MapManager.h"
#include "sim/GamePhase.h"
#include "sim/StageWallClock.h"

namespace bench {
namespace {

void resetGame() {
    MapManager::resetForTesting();
    SoundManage::resetForTesting();
    GameData::resetForTesting();
}

sim::AutopilotOptions pilotOptions() {
    sim::AutopilotOptions o;
    o.policy = sim::DeathPolicy::Revive;  // one long run
    return o;
}

}  // namespace

const char* nameOf(Store store) {
    return store == Store::OnDisk ? "on-disk store" : "in-memory store";
}

PlayingGame::PlayingGame(Store store) : pilot_(pilotOptions()) {
    resetGame();
    eng::installAudio(std::make_unique<eng::RecordingAudio>(eng::AssetResolver{},
                                                            eng::RecordingAudio::EventLog::Off));
    if (store == Store::InMemory) {
        eng::installPrefs(eng::Prefs::inMemory());
    } else {
        // Both failure returns leave app_ null, so reachBusyPlay() gives up at once instead of
        // running frames.
        if (storeDir_.path().empty()) {
            failure_ = "no temporary folder for the settings store";
            return;
        }
        auto opened = eng::Prefs::open(storeDir_.path());
        if (!opened) {
            failure_ = opened.error().message;
            return;
        }
        eng::installPrefs(std::move(*opened));
    }
    stage_.setWallClock(
        std::make_unique<sim::StageWallClock>(stage_, eng::WallTime{1'700'000'000, 250'000}));
    app_ = makeGameApplication();
    // A refused launch drops the application, so a non-null app_ means the game launched.
    if (app_ && !app_->onLaunched()) app_.reset();
}

PlayingGame::~PlayingGame() {
    // The scenes go before the singletons they use.
    stage_.runWithScene(eng::Scene::create());
    app_.reset();
    resetGame();
    eng::installPrefs(eng::Prefs::inMemory());  // closes the file before its folder goes
}

GroundManage* PlayingGame::ground() const {
    GameScene* game = sim::liveGameScene(stage_);
    return game ? game->getGroundManage() : nullptr;
}

bool PlayingGame::running() const { return sim::currentPhase(stage_) == sim::GamePhase::Running; }

std::size_t PlayingGame::attachedItems() const {
    GroundManage* g = ground();
    if (g == nullptr) return 0;
    std::size_t n = 0;
    for (const eng::Ptr<ItemObj>& item : g->getGroundItems())
        n += item->getHasAddToGround() && !item->getDead() ? 1 : 0;
    return n;
}

void PlayingGame::steer() { pilot_.step(stage_); }

void PlayingGame::stepStage() {
    stage_.stepFrame();
    // Checked after every step, so a magnet found off during a run is on again before the next
    // frame.
    if (GroundManage* g = ground(); g && running() && !g->isMoneyAutoMove())
        g->setMoenyAutoMove(true);
    mostItems_ = std::max(mostItems_, attachedItems());
}

bool PlayingGame::reachBusyPlay(std::size_t items, double warmSeconds) {
    if (!app_) return false;
    constexpr long kMaxStartFrames = 60 * 60;
    // The wait is at most 3600 frames, a minute at 60 a second; a warmSeconds of 2.5 then adds
    // 150.
    long f = 0;
    while (!running() && f++ < kMaxStartFrames) frame();
    if (!running()) return false;
    for (long k = 0; k < static_cast<long>(warmSeconds * 60); ++k) frame();
    // Each try runs at most 14 frames (two batches of 7), so this adds at most 280.
    for (int tries = 0; tries < 20 && attachedItems() < items; ++tries) topUp(items);
    return running() && attachedItems() >= items;
}

void PlayingGame::topUp(std::size_t items) {
    GroundManage* g = ground();
    if (g == nullptr || !running()) return;
    // The magnet eats coins quickly: place a few segments at once, then let the manager attach
    // them on its 0.1 s step; a second batch only when the magnet ate the first as it came.
    for (int batch = 0; batch < 2 && attachedItems() < items; ++batch) {
        // nextMap_ carries over between calls and cycles from 1 to kMapCount - 1: with 30 maps, 28
        // gives 29 and 29 wraps to 1, so map 0 is never placed.
        for (int k = 0; k < 4; ++k) {
            g->creatItemGround(nextMap_);
            nextMap_ = nextMap_ % (kMapCount - 1) + 1;
        }
        // Seven frames at 60 a second last about 0.117 s, just past one 0.1 s step.
        for (int k = 0; k < 7 && attachedItems() < items; ++k) frame();
    }
}

}  // namespace bench
