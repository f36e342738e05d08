// Heap allocations in steady play. Before timing, the autopilot plays 60 s of a run (after a
// warm-up run of 20 s, so caches and pools have their size) and the program prints how many
// allocations each of the game's frames made, as a histogram, with the frames that allocated
// most, and the average time of the stage's frame. Then: BM_PlayFrame (allocations per game
// frame) and BM_PlaceSegment (placing one map segment, as the ground manager does when the
// next one comes up: should allocate nothing).
// The bot's own thinking is not counted, only the stage's frame. The busiest call sites of the
// 60 s are printed too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "bench/alloc/counting_new.h"
#include "bench/frame/playing_game.h"
#include "bench/support/comparison_report.h"
#include "game/scene/GameScene.h"
#include "game/world/GroundManage.h"
#include "sim/GamePhase.h"

namespace bench {
namespace {

PlayingGame* game = nullptr;

const char* bucket(std::uint64_t n) {
    if (n == 0) return "0";
    if (n <= 2) return "1-2";
    if (n <= 10) return "3-10";
    if (n <= 100) return "11-100";
    return ">100";
}

void printHistogram(PlayingGame& g, double seconds) {
    std::map<std::string, long> histogram;
    std::vector<std::pair<std::uint64_t, long>> worst;
    std::uint64_t total = 0;
    std::chrono::steady_clock::duration staged{};
    const long frames = static_cast<long>(seconds * 60);
    for (long f = 0; f < frames; ++f) {
        g.steer();
        const std::uint64_t before = allocationCount();
        recordSites(true);
        const auto start = std::chrono::steady_clock::now();
        g.stepStage();
        staged += std::chrono::steady_clock::now() - start;
        recordSites(false);
        const std::uint64_t n = allocationCount() - before;
        total += n;
        ++histogram[bucket(n)];
        if (n > 0) worst.emplace_back(n, f);
    }
    std::sort(worst.rbegin(), worst.rend());
    std::printf("allocations per game frame over %.0f s of play (%ld frames, %llu allocations):\n",
                seconds, frames, static_cast<unsigned long long>(total));
    for (const char* b : {"0", "1-2", "3-10", "11-100", ">100"})
        std::printf("  %-7s %6ld frames\n", b, histogram[b]);
    std::printf("  most:");
    for (std::size_t i = 0; i < std::min<std::size_t>(8, worst.size()); ++i)
        std::printf(" %llu (frame %ld)", static_cast<unsigned long long>(worst[i].first),
                    worst[i].second);
    std::printf(
        "\nthe stage's frame took %.2f us on average (the bot's steering left out)",
        std::chrono::duration<double, std::micro>(staged).count() / static_cast<double>(frames));
    std::printf(
        "\nbusiest call sites of operator new (resolve with addr2line -f -C -i -e <binary> "
        "<offset>):\n");
    printSites(24);
}

void BM_PlayFrame(benchmark::State& state) {
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game->steer();
        const std::uint64_t before = allocationCount();
        state.ResumeTiming();
        game->stepStage();
        allocations += allocationCount() - before;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                        static_cast<double>(state.iterations()));
}

void BM_PlaceSegment(benchmark::State& state) {
    GameScene* scene = sim::liveGameScene(game->stage());
    GroundManage* ground = scene ? scene->getGroundManage() : nullptr;
    if (ground == nullptr) {
        state.SkipWithError("no game scene");
        return;
    }
    std::uint64_t allocations = 0;
    int map = 1;
    for (auto _ : state) {
        const std::uint64_t before = allocationCount();
        ground->creatItemGround(map);
        allocations += allocationCount() - before;
        map = map % 29 + 1;
    }
    state.counters["allocs/segment"] = benchmark::Counter(static_cast<double>(allocations) /
                                                          static_cast<double>(state.iterations()));
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    PlayingGame g;
    game = &g;
    if (!g.reachBusyPlay(0, 20)) {
        std::fprintf(stderr, "bench_alloc: no run got under way\n");
        return 1;
    }
    printHistogram(g, 60);
    benchmark::RegisterBenchmark("BM_PlayFrame", BM_PlayFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PlaceSegment", BM_PlaceSegment)->Unit(benchmark::kMicrosecond);
    return runAndReport(argc, argv, {});
}
