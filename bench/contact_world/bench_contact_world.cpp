// Our contact world against Box2D 2.4 on the same scrolling scene (see scroll_layout.h): one
// hero box and N edge boxes. Ours keeps the boxes in a layer that scrolls, as the game does
// (and, for comparison, with every box moved by position each frame); Box2D runs in each of
// the set-ups of box2d_contact_scene.h. Before timing, every side runs --check-frames frames
// (20 000 by default) and must report the same begin events as ours; the program stops with a
// message and exit code 1 if not. After the timed runs, --spread-frames frames (3000 by
// default) of every side are timed one by one, side by side, for the median, p99 and max.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "bench/contact_world/box2d_contact_scene.h"
#include "bench/contact_world/engine_contact_scene.h"
#include "bench/contact_world/scroll_layout.h"
#include "bench/support/comparison_report.h"
#include "bench/support/time_spread.h"

namespace bench {
namespace {

constexpr int kSizes[] = {30, 100, 300, 1000};
constexpr Box2dSetup kSetups[] = {Box2dSetup::MovedStatics, Box2dSetup::KinematicSensors,
                                  Box2dSetup::StaticWorld, Box2dSetup::StaticWorldSensors};
constexpr const char* kSetupNames[] = {"BM_Box2D_MovedStatics", "BM_Box2D_KinematicSensors",
                                       "BM_Box2D_StaticWorld", "BM_Box2D_StaticWorldSensors"};
constexpr double kGoalRatio = 10;

long checkFrames = 20000;
long spreadFrames = 3000;

template <class Scene, class... Args>
BeginLog record(const ScrollLayout& layout, Args... args) {
    Scene scene(layout, args...);
    scene.setRecording(true);
    for (long f = 0; f < checkFrames; ++f) scene.runFrame(f);
    BeginLog log = scene.log();
    std::sort(log.begin(), log.end());  // the order within a frame is not part of the contract
    return log;
}

bool reportDifference(int n, const char* side, const BeginLog& ours, const BeginLog& theirs) {
    if (ours == theirs) return true;
    std::fprintf(stderr, "contact world N=%d: ours reports %zu begins, %s %zu\n", n, ours.size(),
                 side, theirs.size());
    const auto [a, b] = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
    if (a != ours.end())
        std::fprintf(stderr, "  first difference, ours: frame %ld box %d\n", a->frame, a->box);
    if (b != theirs.end())
        std::fprintf(stderr, "  first difference, %s: frame %ld box %d\n", side, b->frame, b->box);
    return false;
}

// Compares every side with ours over checkFrames; prints what differs. True when all agree.
bool sameBegins(int n) {
    const ScrollLayout layout(n);
    // Box2D's worlds are independent: they run on their own threads while ours run here.
    std::vector<std::future<BeginLog>> theirs;
    for (Box2dSetup s : kSetups)
        theirs.push_back(std::async(std::launch::async,
                                    [&layout, s] { return record<Box2dContactScene>(layout, s); }));
    const BeginLog ours = record<EngineContactScene>(layout, EngineSetup::Layer);
    bool agree = reportDifference(n, "ours with every item moved", ours,
                                  record<EngineContactScene>(layout, EngineSetup::EveryItemMoved));
    for (std::size_t k = 0; k < theirs.size(); ++k)
        agree = reportDifference(n, nameOf(kSetups[k]), ours, theirs[k].get()) && agree;
    {
        EngineContactScene check(layout, EngineSetup::Layer);
        for (long f = 0; f < 2000; ++f) check.runFrame(f);
        if (check.misordered() != 0) {
            std::fprintf(stderr,
                         "contact world N=%d: %ld contacts did not list the edge box first\n", n,
                         check.misordered());
            return false;
        }
    }
    long insideFrames = 0;
    for (long f = 0; f < checkFrames; ++f)
        for (int i = 0; i < n; ++i) insideFrames += layout.heroInside(i, f) ? 1 : 0;
    if (agree)
        std::printf(
            "N=%-5d %zu begin events agree over %ld frames, ours (layer and every item moved) "
            "and Box2D's %zu set-ups (hero strictly inside a box in %ld box-frames)\n",
            n, ours.size(), checkFrames, std::size(kSetups), insideFrames);
    return agree;
}

template <class Scene, class Setup>
void frameBenchmark(benchmark::State& state, Setup setup) {
    const ScrollLayout layout(static_cast<int>(state.range(0)));
    Scene scene(layout, setup);
    long frame = 0;
    for (long f = 0; f < 60; ++f) scene.runFrame(frame++);  // past the first contacts
    for (auto _ : state) scene.runFrame(frame++);
    state.counters["begins/frame"] =
        benchmark::Counter(static_cast<double>(scene.begins()) / static_cast<double>(frame));
}

void registerAll() {
    for (int n : kSizes) {
        benchmark::RegisterBenchmark("BM_ContactWorld", [](benchmark::State& s) {
            frameBenchmark<EngineContactScene>(s, EngineSetup::Layer);
        })->Arg(n);
        benchmark::RegisterBenchmark("BM_ContactWorldEveryItemMoved", [](benchmark::State& s) {
            frameBenchmark<EngineContactScene>(s, EngineSetup::EveryItemMoved);
        })->Arg(n);
        for (std::size_t k = 0; k < std::size(kSetups); ++k) {
            const Box2dSetup setup = kSetups[k];
            benchmark::RegisterBenchmark(kSetupNames[k], [setup](benchmark::State& s) {
                frameBenchmark<Box2dContactScene>(s, setup);
            })->Arg(n);
        }
    }
}

// Every side's frames timed one by one, in turn, in the same process.
void printSpreads() {
    std::printf("\nframe times, %ld frames per side timed one by one (after 60 untimed)\n",
                spreadFrames);
    for (int n : kSizes) {
        const ScrollLayout layout(n);
        EngineContactScene ours(layout, EngineSetup::Layer);
        EngineContactScene every(layout, EngineSetup::EveryItemMoved);
        std::vector<std::unique_ptr<Box2dContactScene>> theirs;
        for (Box2dSetup s : kSetups)
            theirs.push_back(std::make_unique<Box2dContactScene>(layout, s));
        TimeSpread tOurs(static_cast<std::size_t>(spreadFrames));
        TimeSpread tEvery(static_cast<std::size_t>(spreadFrames));
        std::vector<TimeSpread> tTheirs(theirs.size(),
                                        TimeSpread(static_cast<std::size_t>(spreadFrames)));
        for (long f = 0; f < 60 + spreadFrames; ++f) {
            const bool timed = f >= 60;
            auto run = [&](TimeSpread& t, auto& scene) {
                if (timed)
                    t.time([&] { scene.runFrame(f); });
                else
                    scene.runFrame(f);
            };
            run(tOurs, ours);
            run(tEvery, every);
            for (std::size_t k = 0; k < theirs.size(); ++k) run(tTheirs[k], *theirs[k]);
        }
        const std::string at = " N=" + std::to_string(n);
        printSpread("ours (layer)" + at, tOurs.spread(), true);
        printSpread("ours, every item moved" + at, tEvery.spread(), true);
        for (std::size_t k = 0; k < theirs.size(); ++k)
            printSpread(std::string("Box2D ") + nameOf(kSetups[k]) + at, tTheirs[k].spread(), true);
    }
}

// Takes --name=value out of argv (so Google Benchmark does not see it).
void takeOption(int& argc, char** argv, const char* name, long& value) {
    const std::size_t len = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, len) != 0 || argv[i][len] != '=') continue;
        value = std::strtol(argv[i] + len + 1, nullptr, 10);
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        return;
    }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    takeOption(argc, argv, "--check-frames", checkFrames);
    takeOption(argc, argv, "--spread-frames", spreadFrames);
    bool agree = true;
    for (int n : kSizes) agree = sameBegins(n) && agree;
    if (!agree) {
        std::fprintf(stderr, "bench_contact_world: the detectors disagree; not timing them\n");
        return 1;
    }
    registerAll();
    std::vector<RatioGoal> goals;
    for (int n : kSizes) {
        const std::string arg = "/" + std::to_string(n);
        for (std::size_t k = 0; k < std::size(kSetups); ++k)
            goals.push_back({"N=" + std::to_string(n) + " vs " + nameOf(kSetups[k]),
                             "BM_ContactWorld" + arg, kSetupNames[k] + arg, kGoalRatio});
        goals.push_back({"N=" + std::to_string(n) + " every item moved vs moved statics",
                         "BM_ContactWorldEveryItemMoved" + arg, "BM_Box2D_MovedStatics" + arg,
                         kGoalRatio});
    }
    const int rc = runAndReport(argc, argv, goals);
    if (spreadFrames > 0) printSpreads();
    return rc;
}
