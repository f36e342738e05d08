// Our contact world against Box2D 2.4 on the same scrolling scene (see scroll_layout.h): one
// hero box and N edge boxes, all moved every frame. Before timing, both run 600 frames and must
// report the same begin events; the program stops with a message and exit code 1 if not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/contact_world/box2d_contact_scene.h"
#include "bench/contact_world/engine_contact_scene.h"
#include "bench/contact_world/scroll_layout.h"
#include "bench/support/comparison_report.h"

namespace bench {
namespace {

constexpr int kSizes[] = {30, 100, 300, 1000};
constexpr long kCheckFrames = 600;
constexpr double kGoalRatio = 100;

template <class Scene>
BeginLog record(const ScrollLayout& layout) {
    Scene scene(layout);
    scene.setRecording(true);
    for (long f = 0; f < kCheckFrames; ++f) scene.runFrame(f);
    BeginLog log = scene.log();
    std::sort(log.begin(), log.end());  // the order within a frame is not part of the contract
    return log;
}

// Compares both detectors over kCheckFrames; prints what differs. True when they agree.
bool sameBegins(int n) {
    const ScrollLayout layout(n);
    const BeginLog ours = record<EngineContactScene>(layout);
    const BeginLog theirs = record<Box2dContactScene>(layout);
    long insideFrames = 0;
    for (long f = 0; f < kCheckFrames; ++f)
        for (int i = 0; i < n; ++i) insideFrames += layout.heroInside(i, f) ? 1 : 0;
    {
        EngineContactScene check(layout);
        for (long f = 0; f < kCheckFrames; ++f) check.runFrame(f);
        if (check.misordered() != 0) {
            std::fprintf(stderr,
                         "contact world N=%d: %ld contacts did not list the edge box first\n", n,
                         check.misordered());
            return false;
        }
    }
    if (ours == theirs) {
        std::printf(
            "N=%-5d %zu begin events agree over %ld frames (hero strictly inside a box in "
            "%ld box-frames)\n",
            n, ours.size(), kCheckFrames, insideFrames);
        return true;
    }
    std::fprintf(stderr, "contact world N=%d: ours reports %zu begins, Box2D %zu\n", n, ours.size(),
                 theirs.size());
    const auto [a, b] = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
    if (a != ours.end())
        std::fprintf(stderr, "  first difference, ours: frame %ld box %d\n", a->frame, a->box);
    if (b != theirs.end())
        std::fprintf(stderr, "  first difference, Box2D: frame %ld box %d\n", b->frame, b->box);
    return false;
}

template <class Scene>
void frameBenchmark(benchmark::State& state) {
    const ScrollLayout layout(static_cast<int>(state.range(0)));
    Scene scene(layout);
    long frame = 0;
    for (long f = 0; f < 60; ++f) scene.runFrame(frame++);  // past the first contacts
    for (auto _ : state) scene.runFrame(frame++);
    state.counters["begins/frame"] =
        benchmark::Counter(static_cast<double>(scene.begins()) / static_cast<double>(frame));
}

void BM_ContactWorld(benchmark::State& state) { frameBenchmark<EngineContactScene>(state); }
void BM_Box2D(benchmark::State& state) { frameBenchmark<Box2dContactScene>(state); }

void registerAll() {
    for (int n : kSizes) {
        benchmark::RegisterBenchmark("BM_ContactWorld", BM_ContactWorld)->Arg(n);
        benchmark::RegisterBenchmark("BM_Box2D", BM_Box2D)->Arg(n);
    }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    bool agree = true;
    for (int n : kSizes) agree = sameBegins(n) && agree;
    if (!agree) {
        std::fprintf(stderr, "bench_contact_world: the two detectors disagree; not timing them\n");
        return 1;
    }
    registerAll();
    std::vector<RatioGoal> goals;
    for (int n : kSizes) {
        const std::string arg = "/" + std::to_string(n);
        goals.push_back({"contact frame, N=" + std::to_string(n), "BM_ContactWorld" + arg,
                         "BM_Box2D" + arg, kGoalRatio});
    }
    return runAndReport(argc, argv, goals);
}
