// The autopilot playing fixed games: sessions whose wall clock (and with it every random choice
// of the game) starts at a fixed second, so each run plays the same game and its speed can be
// compared with another build's. Prints, per session, what the bot did and how many game seconds
// ran per wall second, then the median against the goal of 1000x real time. The printed play
// statistics double as a check that a change to the bot kept its decisions.
//
// The settings store is the real one on disk (a fresh temporary folder per session), as a
// player has it; --store memory takes the in-memory one instead.
//
// --heap-check plays one session (of --seconds, 36000 by default: ten hours) and prints, every
// game hour, the heap in use (glibc's count of live allocated bytes) and the resident size; the
// goal is the same heap (within 1%) after ten hours as after one, since a slow leak hides
// behind the peak that start-up sets.
//
// Usage: bench_sim_play [--sessions K] [--seconds S] [--first N] [--runs] [--store disk|memory]
//                       [--heap-check]
// (--runs: each run's length, height and end too)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "bench/support/temp_dir.h"
#include "engine/audio/recording_audio.h"
#include "engine/core/heap_usage.h"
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
constexpr double kHeapTolerance = 0.01;
constexpr long long kFramesPerHour = 3600LL * 60;

bool onDisk = true;
bool heapCheck = false;

struct HeapSample {
    double hour;
    std::size_t heapBytes;
    long rssKb;
};

long residentKb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void resetGame() {
    MapManager::resetForTesting();
    SoundManage::resetForTesting();
    GameData::resetForTesting();
}

struct Played {
    sim::RunStats stats;
    double wallSeconds = 0;
    std::vector<HeapSample> heap;  // with --heap-check: one per game hour
};

// One session of `seconds` from the game's launch, the wall clock starting at `clockStart`.
bool play(long long clockStart, double seconds, Played& out) {
    bool ok = true;
    bench::TempDir storeDir;
    {
        eng::Stage stage;
        resetGame();
        eng::installAudio(std::make_unique<eng::RecordingAudio>(
            eng::AssetResolver{}, eng::RecordingAudio::EventLog::Off));
        if (!onDisk) {
            eng::installPrefs(eng::Prefs::inMemory());
        } else if (storeDir.path().empty()) {
            std::fprintf(stderr, "bench_sim_play: no temporary folder for the settings store\n");
            return false;
        } else if (auto prefs = eng::Prefs::open(storeDir.path()); !prefs) {
            std::fprintf(stderr, "bench_sim_play: %s\n", prefs.error().message.c_str());
            return false;
        } else {
            eng::installPrefs(std::move(*prefs));
        }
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
            const auto frames = std::llround(seconds * 60);
            const auto t0 = std::chrono::steady_clock::now();
            for (long long f = 0; f < frames && !stage.endRequested(); ++f) {
                stage.stepFrame();
                if (heapCheck && (f + 1) % kFramesPerHour == 0)
                    // Whole hours of play.
                    // NOLINTNEXTLINE(bugprone-integer-division)
                    out.heap.push_back({static_cast<double>((f + 1) / kFramesPerHour),
                                        eng::heapBytesInUse(), residentKb()});
            }
            out.wallSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ok = (*session)->finish(stage).ok();
            out.stats = (*session)->stats();
        }
        // The scenes go before the singletons they use.
        stage.runWithScene(eng::Scene::create());
        app.reset();
        resetGame();
        eng::installPrefs(eng::Prefs::inMemory());  // closes the file before its folder goes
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
        if (std::string_view(argv[i]) == "--heap-check") {
            heapCheck = true;
            continue;
        }
        if (std::string_view(argv[i]) == "--store" && i + 1 < argc) {
            const std::string_view v = argv[++i];
            if (v != "disk" && v != "memory") {
                std::fprintf(stderr, "bench_sim_play: --store disk or --store memory\n");
                return 2;
            }
            onDisk = v == "disk";
            continue;
        }
        if (!readOption(i, argc, argv, "--sessions", sessions) &&
            !readOption(i, argc, argv, "--seconds", seconds) &&
            !readOption(i, argc, argv, "--first", first)) {
            std::fprintf(stderr,
                         "usage: bench_sim_play [--sessions K] [--seconds S] [--first N] [--runs] "
                         "[--store disk|memory] [--heap-check]\n");
            return 2;
        }
    }
    if (sessions < 1 || seconds <= 0 || first < 0) {
        std::fprintf(stderr, "bench_sim_play: sessions >= 1, seconds > 0, first >= 0\n");
        return 2;
    }
    if (heapCheck) {
        bool secondsGiven = false;
        for (int i = 1; i < argc; ++i) secondsGiven |= std::string_view(argv[i]) == "--seconds";
        if (!secondsGiven) seconds = 36000;
        sessions = 1;
    }
    std::printf("settings store: %s\n", onDisk ? "on disk" : "in memory");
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
        for (const HeapSample& h : p.heap)
            std::printf("  after %2.0f h: heap in use %zu bytes, resident %ld kB\n", h.hour,
                        h.heapBytes, h.rssKb);
        if (heapCheck && p.heap.size() >= 2) {
            const double atFirst = static_cast<double>(p.heap.front().heapBytes);
            const double change =
                (static_cast<double>(p.heap.back().heapBytes) - atFirst) / atFirst;
            std::printf(
                "heap in use after %.0f h vs after %.0f h: %+.2f%% (goal within %.0f%%): %s\n",
                p.heap.back().hour, p.heap.front().hour, 100 * change, 100 * kHeapTolerance,
                std::fabs(change) <= kHeapTolerance ? "met" : "missed");
        }
        std::fflush(stdout);
    }
    std::sort(speeds.begin(), speeds.end());
    const std::size_t n = speeds.size();
    const double median = n % 2 ? speeds[n / 2] : (speeds[n / 2 - 1] + speeds[n / 2]) / 2;
    std::printf("median %.0fx real time over %zu games (goal %.0fx): %s\n", median, n, kGoal,
                median >= kGoal ? "met" : "missed");
    return 0;
}
