#include "desktop/desktop_run.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "desktop/desktop_bridge.h"
#include "desktop/heap_trace.h"
#include "desktop/url_opener.h"
#include "engine/assets/assets.h"
#include "engine/audio/recording_audio.h"
#include "engine/audio/sdl_audio.h"
#include "engine/backends/headless/headless_runner.h"
#include "engine/backends/sdl/sdl_event_handler.h"
#include "engine/backends/sdl/sdl_loop.h"
#include "engine/backends/sdl/sdl_video.h"
#include "engine/backends/sdl/sdl_window.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/runtime/services.h"
#include "engine/scene/stage.h"
#include "game/app/GameEntry.h"
#include "sim/Session.h"
#include "sim/StateHash.h"

namespace updraft {
namespace {

constexpr std::string_view kIconPicture = "icon/window.png";

// Each line of `what` (a check may list several faults) as "updraft: <line>".
int startupError(std::string_view what) {
    // For "a\nb" the first pass prints "a" and drops two characters. The second finds no newline,
    // so the length stands in for its position, prints "b" and empties the view. An empty message
    // prints nothing but still gives 1.
    while (!what.empty()) {
        const std::size_t eol = std::min(what.find('\n'), what.size());
        std::fprintf(stderr, "updraft: %.*s\n", static_cast<int>(eol), what.data());
        what.remove_prefix(std::min(eol + 1, what.size()));
    }
    return 1;
}

// SDL_Quit when the run is over, after everything that used SDL is gone.
struct SdlQuit {
    ~SdlQuit() { SDL_Quit(); }
};

std::optional<std::filesystem::path> defaultDataDir() {
    // An empty organisation keeps the folder at $XDG_DATA_HOME/updraft (~/.local/share/updraft).
    char* p = SDL_GetPrefPath("", "updraft");
    // No folder is reported as an empty optional, and the caller reads SDL_GetError for the
    // reason.
    if (p == nullptr) return std::nullopt;
    std::filesystem::path dir(p);
    // SDL allocated the string, so SDL must free it; the path has already copied the text.
    SDL_free(p);
    return dir;
}

// The simulation tools a run asked for (the bot, input logs); null when none.
std::unique_ptr<sim::Session> makeSession(const DesktopOptions& o, int& code) {
    // Null has two meanings: here it leaves code alone, while a failed create below sets it to 1.
    // Callers must therefore test code, not the pointer.
    if (!o.autopilot && !o.record && !o.replay) return nullptr;
    sim::SessionOptions so;
    if (o.autopilot) {
        sim::AutopilotOptions pilot;
        // Limits that were not given keep the defaults of AutopilotOptions. They are read only
        // when the bot is on.
        if (o.reaction) pilot.reaction = *o.reaction;
        if (o.maxTilt) pilot.maxTilt = *o.maxTilt;
        if (o.policy) pilot.policy = sim::parseDeathPolicy(*o.policy).value_or(pilot.policy);
        so.autopilot = pilot;
    }
    so.record = o.record;
    so.replay = o.replay;
    auto session = sim::Session::create(std::move(so));
    if (!session) {
        code = startupError(session.error().message);
        return nullptr;
    }
    return std::move(session).value();
}

// Ends the session after the run: "state hash: ..." for input logs; a failed replay or record is
// the run's failure.
int finishSession(const DesktopOptions& o, sim::Session* session, eng::Stage& stage) {
    if (session == nullptr) return 0;
    auto hash = session->finish(stage);
    if (!hash) {
        std::fprintf(stderr, "updraft: %s\n", hash.error().message.c_str());
        return 1;
    }
    // A run with the bot alone is finished as well, but prints no hash.
    if (o.record || o.replay) std::printf("state hash: %s\n", sim::hashHex(*hash).c_str());
    return 0;
}

// The assets of an installed program, found from the program's own folder (a package moved
// as a whole still works); none when this program was not installed (a build tree's program
// finds the checkout's assets by the file system's default).
std::optional<std::filesystem::path> installedAssets() {
#ifdef UPDRAFT_INSTALLED_ASSETS
    char* base = SDL_GetBasePath();
    if (base == nullptr) return std::nullopt;
    const std::filesystem::path dir =
        (std::filesystem::path(base) / UPDRAFT_INSTALLED_ASSETS).lexically_normal();
    SDL_free(base);
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return dir;
#endif
    return std::nullopt;
}

// Services every run installs: settings, sound, the Java stand-ins, the asset roots.
int installServices(const DesktopOptions& o, eng::Stage& stage, UrlOpener& opener,
                    const TellPlayer& tell, const sim::Session* session) {
    if (o.assetsDir) {
        eng::files().setRoots({*o.assetsDir});
    } else if (std::optional<std::filesystem::path> installed = installedAssets()) {
        eng::files().setRoots({*installed});
    }
    for (const std::filesystem::path& root : eng::files().roots())
        eng::log::debug("desktop", "assets: " + root.string());
    // Before the settings store is opened or created: a broken installation touches no save.
    std::string missing;
    if (!checkRequiredAssets(&missing))
        return startupError(missing.empty() ? "a required asset is missing" : missing);

    if (session != nullptr && o.replay) {
        // A replay starts from the recorded player values and leaves the player's store alone.
        eng::installPrefs(session->replayPrefs());
    } else if (!o.dataDir && o.headless) {
        eng::installPrefs(eng::Prefs::inMemory());
    } else {
        std::optional<std::filesystem::path> dir = o.dataDir ? o.dataDir : defaultDataDir();
        if (!dir)
            return startupError(std::string("no folder for the settings (") + SDL_GetError() +
                                "); use --data-dir DIR");
        auto prefs = eng::Prefs::open(*dir);
        if (!prefs)
            return startupError("cannot open the settings store in " + dir->string() + ": " +
                                prefs.error().message);
        eng::installPrefs(std::move(prefs).value());
    }

    eng::AssetResolver resolver = [](std::string_view path) { return eng::files().resolve(path); };
    if (o.headless) {
        eng::installAudio(
            std::make_unique<eng::RecordingAudio>(resolver, eng::RecordingAudio::EventLog::Off));
    } else {
        auto audio = std::make_unique<eng::SdlAudio>(resolver);
        if (o.mute) audio->setMuted(true);
        eng::installAudio(std::move(audio));
    }
    eng::installJavaBridge(makeDesktopBridge(stage, opener, o.moreGamesUrl, tell));
    return 0;
}

int writeReport(const DesktopOptions& o, const eng::RunReport& report,
                const sim::Session* session) {
    if (!o.report) return 0;
    if (session != nullptr) {
        std::ofstream out(*o.report, std::ios::trunc);
        out << session->extendReport(report.toJson(), report.wallSeconds) << '\n';
        if (!out) {
            eng::log::error("desktop", "REPORT: " + o.report->string() + ": cannot write");
            return 1;
        }
        return 0;
    }
    if (auto r = report.write(*o.report); !r) {
        eng::log::error("desktop", r.error().message);
        return 1;
    }
    return 0;
}

// The application object (installServices checked the assets), shared by both modes.
std::unique_ptr<eng::Application> prepareGame(int& code) {
    auto app = makeGameApplication();
    // A null result goes with a non-zero code, so callers return code as it is.
    if (!app) code = startupError("the game provided no application object");
    return app;
}

int runHeadless(const DesktopOptions& o) {
    SdlQuit quit;
    eng::HeadlessRunOptions run;
    run.seconds = o.headlessSeconds();
    run.screenshots = o.screenshots;
    if (o.script) {
        auto script = eng::loadInputScript(*o.script);
        if (!script) return startupError(script.error().message);
        run.script = std::move(script).value();
    }

    UrlOpener opener;       // before the stage: the bridge the stage keeps refers to it
    const TellPlayer tell;  // none: messages go to the log
    eng::Stage stage;
    // After the stage, so that it goes first.
    int code = 0;
    std::unique_ptr<sim::Session> session = makeSession(o, code);
    if (code != 0) return code;
    // A replay ends itself after its last frame; the runner only must not stop it sooner.
    if (session && o.replay) run.seconds = session->replaySeconds() + 1;
    if (code = installServices(o, stage, opener, tell, session.get()); code != 0) return code;
    eng::HeadlessRunner runner(stage);
    runner.install();
    HeapTrace heapTrace(stage);
    if (session) {
        if (auto r = session->start(stage); !r) return startupError(r.error().message);
    }
    auto app = prepareGame(code);
    if (!app) return code;
    if (!app->onLaunched()) return startupError("the game failed to launch");

    auto report = runner.run(run);
    if (!report) {
        eng::log::error("headless", report.error().message);
        return 1;
    }
    const int simCode = finishSession(o, session.get(), stage);
    if (int c = writeReport(o, *report, session.get()); c != 0) return c;
    if (simCode != 0) return simCode;
    return stage.endRequested() ? stage.exitCode() : 0;
}

int runWindowed(const DesktopOptions& o) {
    SdlQuit quit;
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    auto video = eng::SdlVideo::open();
    if (!video) return startupError(video.error().message);

    UrlOpener opener;  // before the stage: the bridge the stage keeps refers to it
    TellPlayer tell;   // likewise; set once the window exists
    eng::Stage stage;
    // After the stage, so that it goes first.
    int code = 0;
    std::unique_ptr<sim::Session> session = makeSession(o, code);
    if (code != 0) return code;
    if (code = installServices(o, stage, opener, tell, session.get()); code != 0) return code;
    if (session) {
        if (auto r = session->start(stage); !r) return startupError(r.error().message);
    }
    auto app = prepareGame(code);
    if (!app) return code;

    eng::SdlWindowOptions windowOptions;
    windowOptions.size = o.window;
    windowOptions.fullscreen = o.fullscreen;
    windowOptions.context = app->contextAttributes();
    std::string windowError;
    stage.setViewFactory(eng::SdlWindow::factory(windowOptions, windowError));
    if (!app->onLaunched()) return startupError("the game failed to launch");
    if (!windowError.empty()) return startupError(windowError);

    auto* window = dynamic_cast<eng::SdlWindow*>(stage.view());
    if (window == nullptr) {
        // The game installed no window of its own: give it one with the design it chose.
        const eng::Size design = stage.designSize();
        windowOptions.design = design;
        auto w = eng::SdlWindow::create(windowOptions);
        if (!w) return startupError(w.error().message);
        window = w.value().get();
        stage.setView(std::move(w).value());
        window->setDesignResolution(design, eng::ResolutionPolicy::ExactFit);
    }

    if (std::optional<std::filesystem::path> icon = eng::files().resolve(kIconPicture)) {
        if (auto r = window->setIcon(*icon); !r) eng::log::warn("desktop", r.error().message);
    }
    tell = [sdlWindow = window->sdlWindow()](std::string_view message) {
        const std::string text(message);
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Updraft", text.c_str(),
                                     sdlWindow) != 0)
            eng::log::warn("desktop", text);
    };

    eng::SdlEventHooks hooks;
    hooks.toDesign = [window](eng::Vec2 p) { return window->windowToDesign(p); };
    hooks.toggleFullscreen = [window] { window->toggleFullscreen(); };
    hooks.sizeChanged = [window] { window->updateScale(); };
    // M reaches the game as a key: it is the game's own music switch, stored with the saves.
    eng::SdlEventHandler events(stage, app.get(), std::move(hooks));
    events.setWindowId(window->windowId());

    const double t0 = stage.time();
    std::vector<eng::Screenshot> shots = o.screenshots;
    std::stable_sort(shots.begin(), shots.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::size_t nextShot = 0;
    int failure = 0;
    eng::SdlLoopOptions loopOptions;
    loopOptions.afterStep = [&] {
        if (o.seconds && stage.time() - t0 + 1e-9 >= *o.seconds) stage.requestEnd(0);
    };
    loopOptions.afterDraw = [&] {
        for (; nextShot < shots.size() && shots[nextShot].time <= stage.time() - t0 + 1e-9;
             ++nextShot) {
            if (auto r = window->saveScreenshot(shots[nextShot].file); !r) {
                eng::log::error("desktop", r.error().message);
                failure = 1;
                stage.requestEnd(1);
            }
        }
    };
    eng::RealClock wall;
    const double wallStart = wall.now();
    const std::uint64_t framesStart = stage.frames();
    int exitCode = eng::SdlLoop(stage, *window, events, std::move(loopOptions)).run();

    eng::RunReport report;
    report.frames = stage.frames() - framesStart;
    report.gameSeconds = stage.time() - t0;
    report.wallSeconds = wall.now() - wallStart;
    const int simCode = finishSession(o, session.get(), stage);
    if (int c = writeReport(o, report, session.get()); c != 0) return c;
    if (simCode != 0) return simCode;
    return failure != 0 ? failure : exitCode;
}

}  // namespace

int runDesktop(const DesktopOptions& options) {
    // Said before a window or a display is asked for, which would fail first on a machine
    // without one.
    if (options.replay) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(*options.replay, ec))
            return startupError("--replay " + options.replay->string() + ": no such file");
    }
    return options.headless ? runHeadless(options) : runWindowed(options);
}

}  // namespace updraft
