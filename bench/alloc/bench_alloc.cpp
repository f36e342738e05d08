// Heap allocations in steady play, counting every allocation function (malloc, calloc, realloc,
// the aligned ones, operator new; see counting_alloc.h), on the main thread and in the whole
// process (a store's worker thread included). With the real on-disk store, then the in-memory
// one: the autopilot plays 60 s of a run (after a warm-up run of 20 s, so caches and pools have
// their size) and the program prints how many allocations each of the game's frames made, as a
// histogram, with the frames that allocated most, and the average time of the stage's frame.
// Then, on disk: BM_PlayFrame (allocations per game frame) and BM_PlaceSegment (placing one map
// segment, as the ground manager does when the next one comes up: should allocate nothing).
// The bot's own thinking is not counted, only the stage's frame. The busiest call sites on the
// main thread are printed too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "bench/alloc/counting_alloc.h"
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

void printHistogram(PlayingGame& g, double seconds, Store store) {
    std::map<std::string, long> histogram;
    std::vector<std::pair<std::uint64_t, long>> worst;
    std::uint64_t total = 0, process = 0;
    std::chrono::steady_clock::duration staged{};
    const long frames = static_cast<long>(seconds * 60);
    for (long f = 0; f < frames; ++f) {
        g.steer();
        const std::uint64_t before = threadAllocationCount();
        const std::uint64_t processBefore = allocationCount();
        recordSites(true);
        const auto start = std::chrono::steady_clock::now();
        g.stepStage();
        staged += std::chrono::steady_clock::now() - start;
        recordSites(false);
        const std::uint64_t n = threadAllocationCount() - before;
        process += allocationCount() - processBefore;
        total += n;
        ++histogram[bucket(n)];
        if (n > 0) worst.emplace_back(n, f);
    }
    std::sort(worst.rbegin(), worst.rend());
    std::printf(
        "%s: main-thread allocations per game frame over %.0f s of play (%ld frames, %llu "
        "allocations; %llu in the whole process during those frames):\n",
        nameOf(store), seconds, frames, static_cast<unsigned long long>(total),
        static_cast<unsigned long long>(process));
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
        "\nbusiest call sites so far (resolve with addr2line -f -C -i -e <binary> <offset>):\n");
    printSites(24);
}

void BM_PlayFrame(benchmark::State& state) {
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game->steer();
        const std::uint64_t before = threadAllocationCount();
        state.ResumeTiming();
        game->stepStage();
        allocations += threadAllocationCount() - before;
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
        const std::uint64_t before = threadAllocationCount();
        ground->creatItemGround(map);
        allocations += threadAllocationCount() - before;
        map = map % 29 + 1;
    }
    state.counters["allocs/segment"] = benchmark::Counter(static_cast<double>(allocations) /
                                                          static_cast<double>(state.iterations()));
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    int rc = 0;
    for (Store store : {Store::OnDisk, Store::InMemory}) {
        PlayingGame g(store);
        game = &g;
        if (!g.failure().empty() || !g.reachBusyPlay(0, 20)) {
            std::fprintf(stderr, "bench_alloc: %s: %s\n", nameOf(store),
                         g.failure().empty() ? "no run got under way" : g.failure().c_str());
            return 1;
        }
        printHistogram(g, 60, store);
        if (store == Store::OnDisk) {
            benchmark::RegisterBenchmark("BM_PlayFrame", BM_PlayFrame)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_PlaceSegment", BM_PlaceSegment)
                ->Unit(benchmark::kMicrosecond);
            rc = runAndReport(argc, argv, {});
        }
        game = nullptr;
    }
    return rc;
}
