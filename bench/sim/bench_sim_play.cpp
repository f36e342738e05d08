// The autopilot playing fixed games: sessions whose wall clock (and with it every random choice
// of the game) starts at a fixed second, so each run plays the same game and its speed can be
// compared with another build's. Prints, per session, what the bot did and how many game seconds
// ran per wall second, then the median against the goal of 1000x real time. The printed play
// statistics double as a check that a change to the bot kept its decisions.
//
// Usage: bench_sim_play [--sessions K] [--seconds S] [--first N] [--runs]
// (--runs: each run's length, height and end too)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/recording_audio.h"
#include "engine/platform/application.h"
#include "engine/runtime/services.h"
#include "engine/scene/stage.h"
#include "engine/storage/prefs.h"
#include "game/app/GameEntry.h"
#include "game/audio/SoundManage.h"
#include "game/data/GameData.h"
#include "game/world/MapManager.h"
#include "sim/Session.h"
#include "sim/StageWallClock.h"

namespace {

constexpr double kGoal = 1000;

void resetGame() {
    MapManager::resetForTesting();
    SoundManage::resetForTesting();
    GameData::resetForTesting();
}

struct Played {
    sim::RunStats stats;
    double wallSeconds = 0;
};

// One session of `seconds` from the game's launch, the wall clock starting at `clockStart`.
bool play(long long clockStart, double seconds, Played& out) {
    bool ok = true;
    {
        eng::Stage stage;
        resetGame();
        eng::installAudio(std::make_unique<eng::RecordingAudio>(
            eng::AssetResolver{}, eng::RecordingAudio::EventLog::Off));
        eng::installPrefs(eng::Prefs::inMemory());
        stage.setWallClock(
            std::make_unique<sim::StageWallClock>(stage, eng::WallTime{clockStart, 250'000}));
        sim::SessionOptions options;
        options.autopilot = sim::AutopilotOptions{};
        auto session = sim::Session::create(options);
        std::unique_ptr<eng::Application> app;
        if (!session.ok()) {
            std::fprintf(stderr, "bench_sim_play: %s\n", session.error().message.c_str());
            ok = false;
        } else if (auto started = (*session)->start(stage); !started.ok()) {
            std::fprintf(stderr, "bench_sim_play: %s\n", started.error().message.c_str());
            ok = false;
        } else if (app = makeGameApplication(); !app || !app->onLaunched()) {
            std::fprintf(stderr, "bench_sim_play: the game did not launch\n");
            ok = false;
        } else {
            const auto frames = static_cast<long long>(seconds * 60 + 0.5);
            const auto t0 = std::chrono::steady_clock::now();
            for (long long f = 0; f < frames && !stage.endRequested(); ++f) stage.stepFrame();
            out.wallSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ok = (*session)->finish(stage).ok();
            out.stats = (*session)->stats();
        }
        // The scenes go before the singletons they use.
        stage.runWithScene(eng::Scene::create());
        app.reset();
        resetGame();
    }
    return ok;
}

bool readOption(int& i, int argc, char** argv, std::string_view name, double& value) {
    if (std::string_view(argv[i]) != name || i + 1 >= argc) return false;
    char* end = nullptr;
    value = std::strtod(argv[++i], &end);
    return end != argv[i] && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    double sessions = 8, seconds = 600, first = 0;
    bool listRuns = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--runs") {
            listRuns = true;
            continue;
        }
        if (!readOption(i, argc, argv, "--sessions", sessions) &&
            !readOption(i, argc, argv, "--seconds", seconds) &&
            !readOption(i, argc, argv, "--first", first)) {
            std::fprintf(
                stderr,
                "usage: bench_sim_play [--sessions K] [--seconds S] [--first N] [--runs]\n");
            return 2;
        }
    }
    if (sessions < 1 || seconds <= 0 || first < 0) {
        std::fprintf(stderr, "bench_sim_play: sessions >= 1, seconds > 0, first >= 0\n");
        return 2;
    }
    std::vector<double> speeds;
    for (int k = static_cast<int>(first); k < static_cast<int>(first + sessions); ++k) {
        // Seconds far enough apart that the games differ.
        const long long clockStart = 1'700'000'000LL + 7919LL * k;
        Played p;
        if (!play(clockStart, seconds, p)) return 1;
        const sim::RunStats& s = p.stats;
        const double speed = s.gameSeconds / std::max(p.wallSeconds, 1e-9);
        speeds.push_back(speed);
        std::printf(
            "game %d: %zu runs, median run %.1f s, best height %d, deaths fall %d spike %d, "
            "%d segments (%zu maps), faults %zu | wall %.2f s, %.0fx real time\n",
            k, s.runs.size(), s.medianRunSeconds(), s.bestHeight(), s.fallDeaths, s.spikeDeaths,
            s.segments, s.maps.size(), s.faults.size(), p.wallSeconds, speed);
        if (listRuns)
            for (const sim::RunRecord& r : s.runs)
                std::printf("  run %.1f s, height %d, score %d, coins %d, %s\n", r.seconds,
                            r.height, r.score, r.coins, r.end.c_str());
        std::fflush(stdout);
    }
    std::sort(speeds.begin(), speeds.end());
    const std::size_t n = speeds.size();
    const double median = n % 2 ? speeds[n / 2] : (speeds[n / 2 - 1] + speeds[n / 2]) / 2;
    std::printf("median %.0fx real time over %zu games (goal %.0fx): %s\n", median, n, kGoal,
                median >= kGoal ? "met" : "missed");
    return 0;
}
