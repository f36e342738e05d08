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
// behind the peak that start-up sets. It keeps no trail of segments, so it judges no deaths.
//
// After the games: the share of them whose median run lasts a minute or more (goal: 95%), and
// every run that died within 30 s with its cause: the stretch the hero could climb no higher in
// (the start of the run, or the seam into the segment it had reached) and the map checker's
// verdict on it (the map is at fault when no player can climb it; otherwise the bot is).
// --jobs J plays the games in J processes at once (each game in one process, as alone; the
// speeds then share the machine).
//
// Usage: bench_sim_play [--sessions K] [--seconds S] [--first N] [--runs] [--store disk|memory]
//                       [--jobs J] [--heap-check]
// (--runs: each run's length, height and end too)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/sim/early_deaths.h"
#include "bench/sim/segment_trail.h"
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
    std::uint64_t hash = 0;        // of the end state
    bench::SegmentTrail segments;  // what each run placed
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
                // The trail grows with every segment placed (about 30 KB an hour); the heap
                // check weighs the game's heap, not this benchmark's notes, and judges no deaths.
                if (!heapCheck) out.segments.observe(stage);
                if (heapCheck && (f + 1) % kFramesPerHour == 0)
                    // Whole hours of play.
                    // NOLINTNEXTLINE(bugprone-integer-division)
                    out.heap.push_back({static_cast<double>((f + 1) / kFramesPerHour),
                                        eng::heapBytesInUse(), residentKb()});
            }
            out.wallSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            auto finished = (*session)->finish(stage);
            ok = finished.ok();
            if (ok) out.hash = *finished;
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

// What one game printed and what the summary needs of it.
struct GameResult {
    int game = 0;
    double medianRun = 0;
    double speed = 0;
    int early = 0;      // runs that died within kEarlySeconds
    int mapFaults = 0;  // of those, where no player could have climbed on
    std::string text;   // its lines
};

constexpr double kEarlySeconds = 30;
constexpr double kLongMedian = 60;
constexpr double kLongShareGoal = 0.95;

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

// Plays game k and describes it; false when it could not be played.
bool playGame(int k, double seconds, bool listRuns, bench::StretchJudge* judge, GameResult& out) {
    // Seconds far enough apart that the games differ.
    const long long clockStart = 1'700'000'000LL + 7919LL * k;
    Played p;
    if (!play(clockStart, seconds, p)) return false;
    const sim::RunStats& s = p.stats;
    out.game = k;
    out.medianRun = s.medianRunSeconds();
    out.speed = s.gameSeconds / std::max(p.wallSeconds, 1e-9);
    appendf(out.text,
            "game %d: %zu runs, median run %.1f s, best height %d, deaths fall %d spike %d, "
            "%d segments (%zu maps), faults %zu, state %016llx | wall %.2f s, %.0fx real time\n",
            k, s.runs.size(), s.medianRunSeconds(), s.bestHeight(), s.fallDeaths, s.spikeDeaths,
            s.segments, s.maps.size(), s.faults.size(), static_cast<unsigned long long>(p.hash),
            p.wallSeconds, out.speed);
    const auto& placed = p.segments.runs();
    for (std::size_t i = 0; i < s.runs.size(); ++i) {
        const sim::RunRecord& r = s.runs[i];
        if (listRuns)
            appendf(out.text, "  run %.1f s, height %d, score %d, coins %d, %s\n", r.seconds,
                    r.height, r.score, r.coins, r.end.c_str());
        // A run still going when the session ended did not die.
        if (r.seconds >= kEarlySeconds || r.end == "session") continue;
        ++out.early;
        if (judge == nullptr || i >= placed.size()) {
            appendf(out.text, "  died early: run %zu, %.1f s, height %d (cause not checked)\n",
                    i + 1, r.seconds, r.height);
            continue;
        }
        const bench::DeathCause c = judge->judge(placed[i], r.height);
        out.mapFaults += c.mapAtFault ? 1 : 0;
        appendf(out.text, "  died early: run %zu, %.1f s, height %d, in the %s: %s%s\n", i + 1,
                r.seconds, r.height, c.stretch.c_str(),
                c.mapAtFault ? "the map's fault, " : "the bot's mistake (a player climbs it)",
                c.mapAtFault ? c.why.c_str() : "");
    }
    for (const HeapSample& h : p.heap)
        appendf(out.text, "  after %2.0f h: heap in use %zu bytes, resident %ld kB\n", h.hour,
                h.heapBytes, h.rssKb);
    if (heapCheck && p.heap.size() >= 2) {
        const double atFirst = static_cast<double>(p.heap.front().heapBytes);
        const double change = (static_cast<double>(p.heap.back().heapBytes) - atFirst) / atFirst;
        appendf(out.text,
                "heap in use after %.0f h vs after %.0f h: %+.2f%% (goal within %.0f%%): %s\n",
                p.heap.back().hour, p.heap.front().hour, 100 * change, 100 * kHeapTolerance,
                std::fabs(change) <= kHeapTolerance ? "met" : "missed");
    }
    return true;
}

// A game's result as one file: a header line of numbers, then its text.
void writeResult(const std::filesystem::path& file, const GameResult& r) {
    std::ofstream out(file);
    out << r.game << ' ' << r.medianRun << ' ' << r.speed << ' ' << r.early << ' ' << r.mapFaults
        << '\n'
        << r.text;
}

bool readResult(const std::filesystem::path& file, GameResult& r) {
    std::ifstream in(file);
    if (!(in >> r.game >> r.medianRun >> r.speed >> r.early >> r.mapFaults)) return false;
    in.ignore(1);
    std::ostringstream text;
    text << in.rdbuf();
    r.text = text.str();
    return true;
}

// Games first .. first + count - 1 in `jobs` processes, each game's result in its own file.
bool playInProcesses(int first, int count, int jobs, double seconds, bool listRuns,
                     const std::filesystem::path& dir, std::vector<GameResult>& results) {
    std::vector<pid_t> children;
    for (int j = 0; j < jobs; ++j) {
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("bench_sim_play: fork");
            return false;
        }
        if (pid == 0) {
            std::string error;
            auto judge = bench::StretchJudge::load(error);
            if (!judge) std::fprintf(stderr, "bench_sim_play: no map checker: %s\n", error.c_str());
            int status = 0;
            for (int k = first + j; k < first + count; k += jobs) {
                GameResult r;
                if (!playGame(k, seconds, listRuns, judge.get(), r)) {
                    status = 1;
                    break;
                }
                writeResult(dir / std::to_string(k), r);
            }
            std::fflush(nullptr);
            _exit(status);
        }
        children.push_back(pid);
    }
    bool ok = true;
    for (const pid_t pid : children) {
        int status = 0;
        const bool exited = waitpid(pid, &status, 0) == pid && WIFEXITED(status);
        ok = exited && WEXITSTATUS(status) == 0 && ok;
    }
    for (int k = first; k < first + count; ++k) {
        GameResult r;
        if (!readResult(dir / std::to_string(k), r)) {
            std::fprintf(stderr, "bench_sim_play: no result for game %d\n", k);
            return false;
        }
        results.push_back(std::move(r));
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) try {
    double sessions = 8, seconds = 600, first = 0, jobs = 1;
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
            !readOption(i, argc, argv, "--first", first) &&
            !readOption(i, argc, argv, "--jobs", jobs)) {
            std::fprintf(stderr,
                         "usage: bench_sim_play [--sessions K] [--seconds S] [--first N] [--runs] "
                         "[--store disk|memory] [--jobs J] [--heap-check]\n");
            return 2;
        }
    }
    if (sessions < 1 || seconds <= 0 || first < 0 || jobs < 1) {
        std::fprintf(stderr, "bench_sim_play: sessions >= 1, seconds > 0, first >= 0, jobs >= 1\n");
        return 2;
    }
    if (heapCheck) {
        bool secondsGiven = false;
        for (int i = 1; i < argc; ++i) secondsGiven |= std::string_view(argv[i]) == "--seconds";
        if (!secondsGiven) seconds = 36000;
        sessions = 1;
    }
    std::printf("settings store: %s\n", onDisk ? "on disk" : "in memory");
    std::fflush(stdout);
    const int firstGame = static_cast<int>(first);
    const int games = static_cast<int>(sessions);
    std::vector<GameResult> results;
    if (jobs > 1) {
        const bench::TempDir dir;
        if (dir.path().empty() || !playInProcesses(firstGame, games, static_cast<int>(jobs),
                                                   seconds, listRuns, dir.path(), results))
            return 1;
        for (const GameResult& r : results) std::fputs(r.text.c_str(), stdout);
    } else {
        std::string error;
        auto judge = heapCheck ? nullptr : bench::StretchJudge::load(error);
        if (!judge && !heapCheck)
            std::fprintf(stderr, "bench_sim_play: no map checker: %s\n", error.c_str());
        for (int k = firstGame; k < firstGame + games; ++k) {
            GameResult r;
            if (!playGame(k, seconds, listRuns, judge.get(), r)) return 1;
            std::fputs(r.text.c_str(), stdout);
            std::fflush(stdout);
            results.push_back(std::move(r));
        }
    }
    std::vector<double> speeds;
    int longMedian = 0, early = 0, mapFaults = 0;
    for (const GameResult& r : results) {
        speeds.push_back(r.speed);
        longMedian += r.medianRun >= kLongMedian ? 1 : 0;
        early += r.early;
        mapFaults += r.mapFaults;
    }
    std::sort(speeds.begin(), speeds.end());
    const std::size_t n = speeds.size();
    const double median = n % 2 ? speeds[n / 2] : (speeds[n / 2 - 1] + speeds[n / 2]) / 2;
    std::printf("median %.0fx real time over %zu games (goal %.0fx): %s\n", median, n, kGoal,
                median >= kGoal ? "met" : "missed");
    const double share = static_cast<double>(longMedian) / static_cast<double>(n);
    std::printf("games with a median run of %.0f s or more: %d of %zu, %.0f%% (goal %.0f%%): %s\n",
                kLongMedian, longMedian, n, 100 * share, 100 * kLongShareGoal,
                share >= kLongShareGoal ? "met" : "missed");
    std::printf("runs that died within %.0f s: %d, the map's fault in %d (goal 0): %s\n",
                kEarlySeconds, early, mapFaults, mapFaults == 0 ? "met" : "missed");
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "bench_sim_play: %s\n", e.what());
    return 1;
}
