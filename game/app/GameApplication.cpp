#include "game/app/GameApplication.h"

#include "engine/core/log.h"
#include "engine/runtime/services.h"
#include "engine/scene/stage.h"
#include "game/app/NativeHooks.h"
#include "game/audio/SoundManage.h"
#include "game/data/GameRules.h"
#include "game/menu/MenuPageScene.h"

namespace {

constexpr std::string_view kWindowTitle = "Updraft";
constexpr eng::Size kDesignSize{rules::kScreenWidth, rules::kScreenHeight};
constexpr double kFrameInterval = rules::kFrameSeconds;

}  // namespace

std::unique_ptr<eng::Application> GameApplication::create() {
    auto app = std::make_unique<GameApplication>(CreateKey{});
    // The private base converts only inside this class, so unique_ptr's own conversion would not
    // compile; the pointer is released and cast here instead.
    return std::unique_ptr<eng::Application>(static_cast<eng::Application*>(app.release()));
}

GameApplication::GameApplication(CreateKey) {}
GameApplication::~GameApplication() = default;

bool GameApplication::onLaunched() {
    eng::Stage* stage = eng::Stage::current();
    // A view that already exists is kept and only given the design size.
    if (stage->view() == nullptr) stage->createView(kWindowTitle);
    stage->view()->setDesignResolution(kDesignSize, eng::ResolutionPolicy::ExactFit);
    stage->setStatsShown(false);
    stage->setFrameInterval(kFrameInterval);
    SoundManage::getInstance()->preloadSound();
    applyPendingSoundSetting();
    eng::Ptr<eng::Scene> menu = MenuPageScene::scene();
    if (!menu) {
        eng::log::error("main", "the main menu could not be built");
        return false;
    }
    stage->runWithScene(menu);
    return true;
}

void GameApplication::onEnterBackground() {
    eng::Stage::current()->stopLoop();
    // pauseAll is a layer above the sound setting's own music pause, so music the player
    // switched off stays off when the app comes back.
    eng::audio().pauseAll();
    // The app may not come back: a quiet moment to fold the settings store's log.
    eng::prefs().useQuietMoment();
}

void GameApplication::onEnterForeground() {
    eng::Stage::current()->startLoop();
    eng::audio().resumeAll();
}

eng::ContextAttributes GameApplication::contextAttributes() const {
    eng::ContextAttributes attributes;
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    return attributes;
}
