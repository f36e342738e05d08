#include "web/web_run.h"

#include <SDL.h>
#include <emscripten/html5.h>

#include <memory>
#include <optional>
#include <string>

#include "desktop/desktop_bridge.h"
#include "engine/assets/assets.h"
#include "engine/assets/package_check.h"
#include "engine/audio/sdl_audio.h"
#include "engine/backends/sdl/sdl_video.h"
#include "engine/backends/sdl/sdl_window.h"
#include "engine/backends/web/page_url.h"
#include "engine/backends/web/web_events.h"
#include "engine/backends/web/web_loop.h"
#include "engine/backends/web/web_page.h"
#include "engine/backends/web/web_saves.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/desktop_java_bridge.h"
#include "engine/runtime/services.h"
#include "engine/scene/stage.h"
#include "game/app/GameEntry.h"
#include "sim/Session.h"
#include "web/packed_assets.h"
#include "web/web_game.h"

#ifndef UPDRAFT_WEB_MORE_GAMES_URL
#define UPDRAFT_WEB_MORE_GAMES_URL ""
#endif

namespace updraft::web {
namespace {

namespace ew = eng::web;

constexpr const char* kAssetRoot = "/assets";  // where the asset package unpacks
constexpr const char* kCanvas = "#canvas";
constexpr std::string_view kTiltFlippedKey = "web_tiltFlipped";
constexpr std::string_view kExitNotice =
    "A page cannot close itself: close this tab to leave. Thanks for playing!";

int startupError(std::string_view what) {
    eng::log::error("web", std::string(what));
    ew::fatal(what);
    return 1;
}

// The "more games" page: the page address's ?moregames= wins over the build's, and either is
// used only when it is a plain http(s) address.
std::optional<std::string> moreGamesUrl() {
    if (std::optional<std::string> q = ew::queryParameter("moregames")) {
        if (eng::isWebPageUrl(*q)) return q;
        eng::log::warn("web", "moregames=" + *q + " is not an http(s) address; ignored");
    }
    const std::string built = UPDRAFT_WEB_MORE_GAMES_URL;
    if (eng::isWebPageUrl(built)) return built;
    return std::nullopt;
}

std::unique_ptr<eng::DesktopJavaBridge> makeWebBridge() {
    auto bridge = std::make_unique<eng::DesktopJavaBridge>();
    bridge->setHandler(kActivityClass, "callGameExit", "()V", [] { ew::notice(kExitNotice); });
    bridge->setHandler(kMoreGamesClass, "showMoreGame", "()V", [url = moreGamesUrl()] {
        if (url)
            ew::openInNewTab(*url);
        else
            eng::log::debug("web", "more games: no page configured");
    });
    return bridge;
}

eng::Size canvasCssSize() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    if (w < 1 || h < 1) return {540, 960};
    return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace

WebGame::WebGame() = default;
WebGame::~WebGame() = default;

int WebGame::start() {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Touches come as finger events; SDL's mouse copies of them would be a second pointer.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    auto video = eng::SdlVideo::open();
    if (!video) return startupError(video.error().message);
    video_ = std::move(video).value();
    ew::milestone("video");

    eng::files().setRoots({kAssetRoot});
    // The package is the build's own file: its bytes are checked against the build's list in
    // one pass, and each asset decodes when it is first needed instead of all of them here. The
    // layouts are checked as on the desktop: that work is the menu's own (its layout and atlas
    // stay cached), done while the browser is still starting its GPU side.
    std::string fault;
    if (!eng::checkPackedFiles(eng::files(), packedAssets(), &fault) ||
        !checkRequiredFilesPresent(&fault) || !checkLayouts(&fault))
        return startupError(fault.empty() ? "a required asset is missing" : fault);
    ew::milestone("assetsChecked");

    eng::installPrefs(saves_.open());
    ew::milestone("savesOpen");
    eng::AssetResolver resolver = [](std::string_view path) { return eng::files().resolve(path); };
    // The menu needs only the music: the effects decode after the first frame, one per frame.
    eng::SdlAudioOptions audioOptions;
    audioOptions.deferEffectPreloads = true;
    auto audio = std::make_unique<eng::SdlAudio>(resolver, audioOptions);
    eng::SdlAudio* effects = audio.get();  // the stage's service from here on
    eng::installAudio(std::move(audio));
    ew::milestone("audioOpen");
    eng::installJavaBridge(makeWebBridge());

    if (ew::queryParameter("autopilot")) {
        sim::SessionOptions bot;
        bot.autopilot = sim::AutopilotOptions{};
        auto session = sim::Session::create(std::move(bot));
        if (!session) return startupError(session.error().message);
        bot_ = std::move(session).value();
        if (auto r = bot_->start(stage_); !r) return startupError(r.error().message);
    }
    app_ = makeGameApplication();
    if (!app_) return startupError("the game provided no application object");

    eng::SdlWindowOptions windowOptions;
    windowOptions.size = canvasCssSize();
    windowOptions.context = app_->contextAttributes();
    std::string windowError;
    stage_.setViewFactory(eng::SdlWindow::factory(windowOptions, windowError));
    const bool launched = app_->onLaunched();
    // The factory refers to this function's locals: a later view would be a plain one.
    stage_.setViewFactory({});
    if (!launched) return startupError("the game failed to launch");
    ew::milestone("launched");
    if (!windowError.empty()) return startupError(windowError);
    window_ = dynamic_cast<eng::SdlWindow*>(stage_.view());
    if (window_ == nullptr) return startupError("the game made no window (no WebGL?)");
    // Without WebGL, SDL falls back to drawing in software onto a 2D canvas: far too slow to
    // play, so the page says WebGL is missing instead.
    if (SDL_RendererInfo info{}; SDL_GetRendererInfo(window_->sdlRenderer(), &info) != 0 ||
                                 (info.flags & SDL_RENDERER_SOFTWARE) != 0)
        return startupError("the browser gave the game no WebGL context");

    eng::MotionMapping mapping;
    mapping.signs = eng::motionSignsFor(ew::appleMobile());
    mapping.flipped = eng::prefs().getBool(kTiltFlippedKey, false);
    ew::WebEventHooks hooks;
    hooks.toDesign = [this](eng::Vec2 p) { return window_->windowToDesign(p); };
    hooks.canvasSize = [this] {
        const eng::Size s = window_->windowSize();
        return eng::Vec2{s.width, s.height};
    };
    hooks.sizeChanged = [this] { window_->updateScale(); };
    hooks.toggleMute = [this] {
        muted_ = !muted_;
        eng::audio().setMuted(muted_);
    };
    events_ = std::make_unique<ew::WebEvents>(stage_, std::move(hooks), mapping);
    emscripten_set_devicemotion_callback(
        this, false, [](int, const EmscriptenDeviceMotionEvent* e, void* self) -> EM_BOOL {
            static_cast<WebGame*>(self)->onMotion(*e);
            return false;
        });

    ew::WebLoopOptions loopOptions;
    loopOptions.firstFrame = [] { ew::firstFrameDrawn(); };
    loopOptions.deferredWork = [effects] { return effects->loadDeferredEffect(); };
    loop_ = std::make_unique<ew::WebLoop>(stage_, *window_, *events_, app_.get(),
                                          std::move(loopOptions));
    loop_->start();
    return 0;
}

void WebGame::onMotion(const EmscriptenDeviceMotionEvent& e) {
    // Emscripten 3.1.6 never fills supportedFields; a missing reading arrives as NaN (mapMotion
    // drops it) or, from browsers that send nulls without a sensor, as exact zeros, which a
    // real sensor feeling gravity never reports.
    if (e.accelerationIncludingGravityX == 0 && e.accelerationIncludingGravityY == 0 &&
        e.accelerationIncludingGravityZ == 0)
        return;
    const double now = emscripten_get_now() / 1000.0;
    const bool wasActive = events_->sensorActive(now);
    events_->motion({e.accelerationIncludingGravityX, e.accelerationIncludingGravityY,
                     e.accelerationIncludingGravityZ},
                    ew::screenAngle(), now);
    if (!wasActive && events_->sensorActive(now)) ew::motionActive(true);
}

bool WebGame::flipTilt() {
    eng::MotionMapping m = events_->mapping();
    m.flipped = !m.flipped;
    events_->setMapping(m);
    eng::prefs().setBool(kTiltFlippedKey, m.flipped);
    return m.flipped;
}

namespace {
// The game lives as long as the page: main() returns once the browser has the frames, and the
// page's controls reach the game through runningGame().
std::unique_ptr<WebGame>& gameSlot() {
    static std::unique_ptr<WebGame> game;
    return game;
}
}  // namespace

WebGame* runningGame() { return gameSlot().get(); }

int startWebGame() {
    gameSlot() = std::make_unique<WebGame>();
    return gameSlot()->start();
}

}  // namespace updraft::web
