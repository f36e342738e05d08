// One frame of the real game in busy play: logic, contacts, tweens, particles and the settings
// store's writes (every coin is saved at once), with many attached items and the magnet pulling
// coins, the autopilot steering (its own thinking is left out of the time). Each frame is timed
// on its own, first with the real on-disk store, then with the in-memory one, in one process:
// median, p99, max and mean, and the frames over 1 ms and over 2 ms, with those of the latter
// that spent over 1 ms waiting (neither on the CPU nor queued for it: a sync or a lock, such as
// a save's, which a loaded machine's preemption does not explain). Budgets: mean 60 µs, p99
// 167 µs (1% of a 60 Hz frame), max 1 ms, no frame over 2 ms that waited.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/frame/playing_game.h"
#include "bench/support/time_spread.h"
#include "bench/support/waited_time.h"

namespace bench {
namespace {

constexpr std::size_t kBusyItems = 100;
constexpr double kMeanBudgetNs = 60e3, kP99BudgetNs = 0.01 * 1e9 / 60.0, kMaxBudgetNs = 1e6;

struct Outcome {
    Spread spread;
    std::size_t over1ms = 0, over2ms = 0, over2msWaiting = 0;
    double items = 0;
    bool ok = false;
};

Outcome measure(Store store, long frames) {
    Outcome out;
    PlayingGame game(store);
    if (!game.failure().empty()) {
        std::fprintf(stderr, "bench_frame: %s\n", game.failure().c_str());
        return out;
    }
    if (!game.reachBusyPlay(kBusyItems, 20)) {
        std::fprintf(stderr,
                     "bench_frame: no run with %zu attached items (now %zu, most seen %zu)\n",
                     kBusyItems, game.attachedItems(), game.mostItemsSeen());
        return out;
    }
    std::printf("%s: busy play reached after %.1f s of game time with %zu attached items\n",
                nameOf(store), game.stage().time(), game.attachedItems());
    TimeSpread times(static_cast<std::size_t>(frames));
    const SchedClock clock;
    double items = 0;
    for (long f = 0; f < frames; ++f) {
        game.steer();
        const WaitWatch watch(clock);
        times.time([&] { game.stepStage(); });
        if (watch.wallNs() > 2e6 && watch.waitedNs() > 1e6) ++out.over2msWaiting;
        const std::size_t n = game.attachedItems();
        items += static_cast<double>(n);
        if (n < kBusyItems) game.topUp(kBusyItems);  // not timed
    }
    out.spread = times.spread();
    out.over1ms = times.over(1e6);
    out.over2ms = times.over(2e6);
    out.items = items / static_cast<double>(frames);
    out.ok = true;
    return out;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    long frames = 7200;  // two minutes of play
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--frames=", 9) == 0)
            frames = std::strtol(argv[i] + 9, nullptr, 10);
    const Outcome disk = measure(Store::OnDisk, frames);
    const Outcome memory = measure(Store::InMemory, frames);
    if (!disk.ok || !memory.ok) return 1;
    std::printf("\ngame frame, %ld frames timed one by one (busy play, >= %zu items, magnet on)\n",
                frames, kBusyItems);
    for (const auto* o : {&disk, &memory}) {
        const std::string label = o == &disk ? nameOf(Store::OnDisk) : nameOf(Store::InMemory);
        printSpread(label, o->spread);
        std::printf(
            "%-44s %zu frames over 1 ms, %zu over 2 ms (%zu of them waiting over 1 ms), "
            "%.0f items on average\n",
            "", o->over1ms, o->over2ms, o->over2msWaiting, o->items);
    }
    const Spread& s = disk.spread;
    std::printf("\n%-34s %12s %12s  %s\n", "goal (on-disk store)", "measured", "budget", "verdict");
    std::printf("%-34s %10.1f us %10.1f us  %s\n", "mean", s.meanNs / 1e3, kMeanBudgetNs / 1e3,
                verdict(s.meanNs <= kMeanBudgetNs));
    std::printf("%-34s %10.1f us %10.1f us  %s\n", "p99", s.p99Ns / 1e3, kP99BudgetNs / 1e3,
                verdict(s.p99Ns <= kP99BudgetNs));
    std::printf("%-34s %10.1f us %10.1f us  %s\n", "max", s.maxNs / 1e3, kMaxBudgetNs / 1e3,
                verdict(s.maxNs <= kMaxBudgetNs));
    std::printf("%-34s %13zu %13d  %s\n", "frames over 2 ms that waited", disk.over2msWaiting, 0,
                verdict(disk.over2msWaiting == 0));
    return 0;
}
