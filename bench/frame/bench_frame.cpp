// One frame of the real game in busy play: logic, contacts, tweens and particles, with many
// attached items and the magnet pulling coins, the autopilot steering (its own thinking is
// left out of the time). Budget: 1% of a 60 Hz frame on one core.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/frame/playing_game.h"
#include "bench/support/comparison_report.h"

namespace bench {
namespace {

constexpr std::size_t kBusyItems = 100;
constexpr double kFrameBudgetNs = 0.01 * 1e9 / 60.0;

PlayingGame* game = nullptr;

void BM_GameFrame(benchmark::State& state) {
    double items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game->steer();
        state.ResumeTiming();
        game->stepStage();
        const std::size_t n = game->attachedItems();
        items += static_cast<double>(n);
        if (n < kBusyItems) {
            state.PauseTiming();
            game->topUp(kBusyItems);
            state.ResumeTiming();
        }
    }
    state.counters["items"] = benchmark::Counter(items / static_cast<double>(state.iterations()));
    state.counters["running"] = game->running() ? 1 : 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    PlayingGame g;
    game = &g;
    if (!g.reachBusyPlay(kBusyItems, 20)) {
        std::fprintf(stderr,
                     "bench_frame: no run with %zu attached items (now %zu, most seen %zu)\n",
                     kBusyItems, g.attachedItems(), g.mostItemsSeen());
        return 1;
    }
    std::printf("busy play reached after %.1f s of game time with %zu attached items\n",
                g.stage().time(), g.attachedItems());
    benchmark::RegisterBenchmark("BM_GameFrame", BM_GameFrame)->Unit(benchmark::kMicrosecond);
    const BudgetGoal budgets[] = {{"game frame (1% of 16.67 ms)", "BM_GameFrame", kFrameBudgetNs}};
    return runAndReport(argc, argv, {}, budgets);
}
