// The settings store on disk, written the way play writes it: one set at a time, paced, over
// the game's keys (mostly coins). For each set: its wall time on the calling thread and the
// heap allocations that thread made (malloc level, SQLite's included); the log's size on disk.
// "waited" counts sets that spent over 1 ms neither on the CPU nor queued for it (waiting for
// a sync or a lock), which a busy machine's preemption does not explain.
// Four set-ups in one run, on the same disk:
//   before        SQLite as the store first used it: INSERT OR REPLACE with the key copied
//                 in, SQLite's automatic checkpoint every 1000 pages, in the writer;
//   direct        Prefs committing each set itself, the log folded by the store's own thread
//                 (the desktop's way until the side file; here the side file is held, as by
//                 another process, which is one of the cases that still goes this way);
//   side          Prefs as the desktop opens it: sets into the side file, written into the
//                 store and folded by the store's thread;
//   quiet         Prefs without a thread (as in the browser): folded at a quiet moment every
//                 300 sets (a death or a pause every half minute of busy play).
// Usage: bench_prefs [--writes N] [--pace-us U] [--dir DIR] [--only before|direct|side|quiet]
// (docs/benchmarks.md)
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/prefs/malloc_count.h"
#include "bench/support/waited_time.h"
#include "engine/storage/prefs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kKeys[] = {"gamemoney", "gamemoney", "gamemoney",  "gamemoney",
                                 "gamemoney", "gamemoney", "gamemoney",  "historyScore",
                                 "wudiCount", "tiliCount", "fuhuocount", "skillCount"};
constexpr int kWarmUp = 50;  // the first sets of each key prepare its statement

struct Options {
    int writes = 6000;
    std::string only;    // one set-up by name, else all three
    int paceUs = 10000;  // 100 sets a second: ten times the busiest play
    fs::path dir = fs::temp_directory_path() / ("bench_prefs_" + std::to_string(::getpid()));
};

struct Figures {
    std::vector<double> us;
    std::vector<double> waitedUs;  // off the CPU and not queued for it: I/O, locks
    std::vector<std::uint64_t> allocs;
    std::uintmax_t maxLog = 0;
};

void pace(int us) {
    const auto until = Clock::now() + std::chrono::microseconds(us);
    while (Clock::now() < until) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

std::uintmax_t logSize(const fs::path& file) {
    std::error_code ec;
    const auto n = fs::file_size(file.string() + "-wal", ec);
    return ec ? 0 : n;
}

Figures run(const Options& o, const fs::path& file, const std::function<void(int, int)>& set,
            const std::function<void(int)>& afterSet) {
    Figures f;
    const bench::SchedClock clock;
    for (int i = 0; i < o.writes; ++i) {
        const std::uint64_t s0 = clock.scheduledNs();
        const std::uint64_t a0 = bench::threadAllocations();
        const auto t0 = Clock::now();
        set(i, 1000 + i);
        const auto t1 = Clock::now();
        const std::uint64_t a1 = bench::threadAllocations();
        const std::uint64_t s1 = clock.scheduledNs();
        if (i >= kWarmUp) {
            const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
            f.us.push_back(us);
            f.waitedUs.push_back(us - static_cast<double>(s1 - s0) / 1000.0);
            f.allocs.push_back(a1 - a0);
        }
        if (afterSet) afterSet(i);
        f.maxLog = std::max(f.maxLog, logSize(file));
        pace(o.paceUs);
    }
    return f;
}

void print(const char* name, Figures f) {
    std::vector<double> s = f.us;
    std::sort(s.begin(), s.end());
    const auto at = [&](double q) { return s[static_cast<std::size_t>(q * (s.size() - 1))]; };
    double mean = 0;
    for (double v : s) mean += v / static_cast<double>(s.size());
    const auto over = [&](double us) {
        return std::count_if(s.begin(), s.end(), [&](double v) { return v > us; });
    };
    std::uint64_t allocs = 0, maxAllocs = 0;
    for (auto a : f.allocs) {
        allocs += a;
        maxAllocs = std::max(maxAllocs, a);
    }
    const long waited =
        std::count_if(f.waitedUs.begin(), f.waitedUs.end(), [](double v) { return v > 1000; });
    std::printf("%-7s %7zu %8.1f %8.1f %8.1f %9.1f %6ld %6ld %7ld %8.2f %6llu %9.0f\n", name,
                s.size(), at(0.5), mean, at(0.99), s.back(), static_cast<long>(over(1000)),
                static_cast<long>(over(2000)), waited,
                static_cast<double>(allocs) / static_cast<double>(f.allocs.size()),
                static_cast<unsigned long long>(maxAllocs), static_cast<double>(f.maxLog) / 1024);
}

// The store as it was: one INSERT OR REPLACE per set, the key copied into each bind, and
// SQLite's automatic checkpoint run by the writer.
Figures before(const Options& o, const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.sqlite3";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE prefs (key TEXT "
                 "PRIMARY KEY, kind INTEGER NOT NULL, value INTEGER NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* up = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)",
                       -1, &up, nullptr);
    Figures f = run(
        o, file,
        [&](int i, int v) {
            const char* key = kKeys[i % std::size(kKeys)];
            sqlite3_reset(up);
            sqlite3_bind_text(up, 1, key, static_cast<int>(std::strlen(key)), SQLITE_TRANSIENT);
            sqlite3_bind_int(up, 2, 0);
            sqlite3_bind_int(up, 3, v);
            sqlite3_step(up);
            sqlite3_reset(up);
            sqlite3_clear_bindings(up);
        },
        nullptr);
    sqlite3_finalize(up);
    sqlite3_close(db);
    return f;
}

Figures ours(const Options& o, const fs::path& dir, eng::Prefs::Folding folding, bool direct) {
    // A lock on the side file as another process of ours would hold it: sets go directly.
    int held = -1;
    if (direct) {
        fs::create_directories(dir);
        held = ::open((dir / "prefs.sqlite3-sets").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (held < 0 || ::flock(held, LOCK_EX | LOCK_NB) != 0) {
            std::fprintf(stderr, "bench_prefs: cannot hold the side file\n");
            std::exit(1);
        }
    }
    auto opened = eng::Prefs::open(dir, folding);
    if (!opened) {
        std::fprintf(stderr, "bench_prefs: %s\n", opened.error().message.c_str());
        std::exit(1);
    }
    eng::Prefs& p = *opened.value();
    const bool quiet = folding == eng::Prefs::Folding::QuietMoments;
    Figures f = run(
        o, p.file(), [&](int i, int v) { p.setInt(kKeys[i % std::size(kKeys)], v); },
        [&](int i) {
            if (quiet && i % 300 == 299) p.useQuietMoment();
        });
    p.settle();
    if (p.unsavedCount() != 0) std::fprintf(stderr, "bench_prefs: %zu unsaved\n", p.unsavedCount());
    if (held >= 0) ::close(held);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--writes") {
            o.writes = std::atoi(argv[i + 1]);
        } else if (a == "--pace-us") {
            o.paceUs = std::atoi(argv[i + 1]);
        } else if (a == "--only") {
            o.only = argv[i + 1];
        } else if (a == "--dir") {
            o.dir = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: bench_prefs [--writes N] [--pace-us U] [--dir DIR]\n");
            return 2;
        }
    }
    if (o.writes <= kWarmUp) o.writes = kWarmUp + 1;
    std::printf("%d sets, one every %d us, in %s\n", o.writes, o.paceUs,
                o.dir.parent_path().c_str());
    std::printf("%-7s %7s %8s %8s %8s %9s %6s %6s %7s %8s %6s %9s\n", "set-up", "sets", "median",
                "mean", "p99", "max(us)", ">1ms", ">2ms", "waited", "allocs", "max", "log(KiB)");
    std::fflush(stdout);
    // The old set-up in a process of its own: SQLite's allocator is chosen once per process,
    // and Prefs installs its own before SQLite's first use, as in the game.
    const auto wanted = [&](const char* name) { return o.only.empty() || o.only == name; };
    if (!wanted("before")) {
    } else if (const pid_t child = ::fork(); child == 0) {
        print("before", before(o, o.dir / "before"));
        std::fflush(stdout);
        std::_Exit(0);
    } else if (child > 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    if (wanted("direct"))
        print("direct", ours(o, o.dir / "direct", eng::Prefs::Folding::Thread, true));
    if (wanted("side")) print("side", ours(o, o.dir / "side", eng::Prefs::Folding::Thread, false));
    if (wanted("quiet"))
        print("quiet", ours(o, o.dir / "quiet", eng::Prefs::Folding::QuietMoments, false));
    std::error_code ec;
    fs::remove_all(o.dir, ec);
    return 0;
}
