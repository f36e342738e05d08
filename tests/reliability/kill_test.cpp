// Saves under kill -9: the real program plays headless (runs, coins, pauses, deaths, revives,
// the sound switch) and is killed with SIGKILL at random moments, then restarted on the same
// data folder, again and again. With UPDRAFT_PREFS_TRACE=1 the store reports each write
// ("PREFS: write k=v" before the commit, "PREFS: set k=v" after it returned). After every kill:
//  - the store opens without a warning (nothing moved aside, no malformed row);
//  - every key holds the last value acknowledged with a "set" line, or the one write that was
//    under way when the kill came (a commit that finished just before its "set" line);
//  - the best score never goes down.
// UPDRAFT_KILLS (default 200) sets the number of kills, UPDRAFT_KILL_SEED the random seed
// (printed, so a failing sequence can be run again); scripts/kill-test runs 1000.
// The same checks hold for a storm of sets from a process that does nothing else, killed
// after a random number of them and a few microseconds more, so that kills land anywhere in
// a set (UPDRAFT_STORM_KILLS, default 100).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/storage/prefs.h"
#include "tests/reliability/child_process.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Design points of the buttons the scripted player presses.
constexpr const char* kMenuPlay = "270 500";
constexpr const char* kMenuSound = "486 904";
constexpr const char* kPanelStart = "270 395";
constexpr const char* kTeachPicture = "270 480";
constexpr const char* kHudPause = "498 911";
constexpr const char* kPauseResume = "270 552";
constexpr const char* kReviveButton = "270 304";
// Game seconds of play each launch is scripted for; far more than a launch lives.
constexpr int kScriptSeconds = 3000;
constexpr const char* kBestScoreKey = "historyScore";

int envInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::atoi(v) : def;
}

// Start a run, then play on forever: steer left and right, pause and resume now and then
// (each pause stores the best score), and revive after every death (the revive dialog stores
// it too). The tap on the revive button's place is harmless while the hero flies.
std::string playScript(bool toggleSound) {
    std::ostringstream s;
    if (toggleSound) s << "0.05 tap " << kMenuSound << "\n";
    s << "0.1 tap " << kMenuPlay << "\n2.6 tap " << kPanelStart << "\n3.0 tap " << kTeachPicture
      << "\n";
    float tilt = 0.4f;
    for (int t = 7, k = 0; t < kScriptSeconds; ++t, ++k) {
        s << t << " tap " << kReviveButton << "\n";
        if (k % 3 == 0)
            s << t << ".3 tap " << kHudPause << "\n" << t << ".5 tap " << kPauseResume << "\n";
        if (k % 2 == 0) {
            tilt = -tilt;
            s << t << ".7 tilt " << tilt << "\n";
        }
    }
    return s.str();
}

struct TraceLine {
    bool acknowledged;  // "set", else "write"
    std::string key;
    int value;
};

std::vector<TraceLine> traceLines(const std::string& err, std::vector<std::string>& other) {
    std::vector<TraceLine> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string prefix, what, kv;
        words >> prefix >> what >> kv;
        const std::size_t eq = kv.find('=');
        if (prefix != "PREFS:" || (what != "set" && what != "write") || eq == std::string::npos) {
            other.push_back(line);
            continue;
        }
        out.push_back({what == "set", kv.substr(0, eq), std::atoi(kv.c_str() + eq + 1)});
    }
    return out;
}

// What the store must hold for one key after a kill.
struct Expected {
    std::optional<int> acknowledged;  // the last "set"
    std::optional<int> inFlight;      // a "write" with no "set" after it
};

// Trace lines in err so far.
std::size_t traceCount(const std::string& err) {
    std::size_t lines = 0;
    for (std::size_t at = err.find("PREFS: "); at != std::string::npos;
         at = err.find("PREFS: ", at + 1))
        ++lines;
    return lines;
}

struct Tally {
    int acknowledged = 0;    // "set" lines checked
    int landedInFlight = 0;  // writes under way found stored
    bool wrote = false;      // the latest kill came after an acknowledged write
};

// The checks after one kill, given the killed process's stderr: the store opens without a
// word and nothing is moved aside, and every key holds its last acknowledged value or the one
// write that was under way. expected carries over from kill to kill. Returns the store as the
// next launch opens it (null after a failure).
std::unique_ptr<eng::Prefs> checkAfterKill(const std::string& err, const fs::path& data,
                                           std::map<std::string, Expected>& expected,
                                           Tally& tally) {
    std::vector<std::string> other;
    const std::vector<TraceLine> trace = traceLines(err, other);
    for (const std::string& line : other) {
        EXPECT_EQ(line.find("warning:"), std::string::npos) << line;
        EXPECT_EQ(line.find("error:"), std::string::npos) << line;
    }
    tally.wrote = false;
    for (const TraceLine& t : trace) {
        Expected& e = expected[t.key];
        if (t.acknowledged) {
            EXPECT_EQ(e.inFlight, t.value) << t.key << ": a set without its write";
            e.acknowledged = t.value;
            e.inFlight.reset();
            ++tally.acknowledged;
            tally.wrote = true;
        } else {
            EXPECT_FALSE(e.inFlight) << t.key << ": two writes under way";
            e.inFlight = t.value;
        }
    }

    // The restart: the store as the next launch opens it.
    ::testing::internal::CaptureStderr();
    auto store = eng::Prefs::open(data);
    const std::string openLog = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store.ok()) << (store.ok() ? "" : store.error().message);
    if (!store.ok()) return nullptr;
    EXPECT_EQ(openLog, "") << "the store opened with a warning";
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos)
            << entry.path();
    for (auto& [key, e] : expected) {
        const bool has = store.value()->has(key);
        const std::optional<int> got =
            has ? std::optional<int>(store.value()->getInt(key, 0)) : std::nullopt;
        if (e.inFlight && got == e.inFlight) {
            ++tally.landedInFlight;
            e.acknowledged = e.inFlight;
        } else {
            EXPECT_EQ(got, e.acknowledged)
                << key << " after the kill (the write under way: "
                << (e.inFlight ? std::to_string(*e.inFlight) : "none") << ")";
        }
        e.inFlight.reset();
    }
    if (::testing::Test::HasFailure()) return nullptr;
    return std::move(store).value();
}

class KillTest : public ::testing::Test {
protected:
    KillTest() {
        dir = fs::temp_directory_path() / ("updraft_kill_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (bool toggle : {false, true}) {
            const fs::path file = dir / (toggle ? "play-sound.txt" : "play.txt");
            std::ofstream(file) << playScript(toggle);
            scripts.push_back(file);
        }
    }
    ~KillTest() override { fs::remove_all(dir); }

    fs::path dir;
    std::vector<fs::path> scripts;
};

TEST_F(KillTest, EveryAcknowledgedWriteSurvivesSigkillAndTheStoreAlwaysOpens) {
    const int kills = envInt("UPDRAFT_KILLS", 200);
    const unsigned seed = static_cast<unsigned>(
        envInt("UPDRAFT_KILL_SEED", static_cast<int>(std::random_device{}())));
    std::cout << "kill test: " << kills << " kills, UPDRAFT_KILL_SEED=" << seed << "\n";
    std::mt19937 rng(seed);
    const fs::path data = dir / "data";
    const char* assets = std::getenv("UPDRAFT_ASSETS");

    std::map<std::string, Expected> expected;
    Tally tally;
    int bestScore = 0;
    int done = 0, launches = 0, midPlay = 0;
    double startupMs = 150;  // time to the first write, learnt from the launches
    while (done < kills) {
        SCOPED_TRACE("launch " + std::to_string(launches) +
                     ", UPDRAFT_KILL_SEED=" + std::to_string(seed));
        ++launches;
        std::vector<std::string> args = {
            "--headless",
            "--data-dir",
            data.string(),
            "--seconds",
            std::to_string(kScriptSeconds),
            "--script",
            scripts[std::uniform_int_distribution<>(0, 3)(rng) == 0 ? 1 : 0].string()};
        if (assets != nullptr) args.insert(args.end(), {"--assets", assets});
        // A fifth of the kills come at a random moment of the start-up (opening the store,
        // loading); the rest after a random number of reported writes, plus a little.
        const bool inStartup = std::uniform_int_distribution<>(0, 4)(rng) == 0;
        const int killAfterLines = std::uniform_int_distribution<>(1, 400)(rng);
        const auto startupDelay = std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, static_cast<long>(startupMs * 1000))(rng));
        const auto jitter =
            std::chrono::microseconds(std::uniform_int_distribution<>(0, 2000)(rng));

        reliability::ChildProcess child(UPDRAFT_BIN, args,
                                        {{"UPDRAFT_PREFS_TRACE", "1"}, {"UPDRAFT_LOG", ""}});
        ASSERT_TRUE(child.started());
        const auto t0 = std::chrono::steady_clock::now();
        std::optional<double> firstWriteMs;
        bool open = true;
        while (open) {
            open = child.read(milliseconds(1));
            const std::string& err = child.err();
            if (!firstWriteMs && err.find("PREFS: ") != std::string::npos)
                firstWriteMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
            const auto elapsed = std::chrono::steady_clock::now() - t0;
            if (inStartup ? elapsed >= startupDelay
                          : traceCount(err) >= static_cast<std::size_t>(killAfterLines)) {
                std::this_thread::sleep_for(inStartup ? std::chrono::microseconds(0) : jitter);
                break;
            }
            ASSERT_LT(elapsed, std::chrono::seconds(60)) << "no progress:\n" << err;
        }
        child.kill(SIGKILL);
        const reliability::ChildProcess::Exit exit = child.wait();
        if (firstWriteMs) startupMs = 0.8 * startupMs + 0.2 * *firstWriteMs;
        ASSERT_TRUE(exit.signaled) << "the program ended by itself (code " << exit.code << "):\n"
                                   << child.err();
        ASSERT_EQ(exit.signal, SIGKILL);
        ++done;

        std::unique_ptr<eng::Prefs> store = checkAfterKill(child.err(), data, expected, tally);
        if (!store) return;
        if (tally.wrote) ++midPlay;
        const int best = store->getInt(kBestScoreKey, 0);
        EXPECT_GE(best, bestScore) << "the best score went down";
        bestScore = std::max(bestScore, best);
        if (HasFailure()) return;
    }
    std::cout << "kill test: " << done << " kills survived (" << midPlay << " after writes, "
              << done - midPlay << " before any), " << tally.acknowledged
              << " acknowledged writes checked, " << tally.landedInFlight
              << " writes under way found committed, best score " << bestScore << "\n";
    RecordProperty("kills", done);
    RecordProperty("acknowledgedWrites", tally.acknowledged);
}

// Keys of the storm: through the side file, and one too long for a slot (written directly).
const std::string kStormKeys[] = {"gamemoney", "historyScore", "tiliCount",
                                  "isSoundOn", "wudiCount",    std::string(60, 'x')};

TEST_F(KillTest, ASetStormKilledAnywhereLosesNoAcknowledgedValue) {
    const int kills = envInt("UPDRAFT_STORM_KILLS", 100);
    const unsigned seed = static_cast<unsigned>(
        envInt("UPDRAFT_KILL_SEED", static_cast<int>(std::random_device{}())));
    std::cout << "storm: " << kills << " kills, UPDRAFT_KILL_SEED=" << seed << "\n";
    std::mt19937 rng(seed);
    const fs::path data = dir / "storm";
    std::map<std::string, Expected> expected;
    Tally tally;
    for (int done = 0; done < kills; ++done) {
        SCOPED_TRACE("kill " + std::to_string(done) +
                     ", UPDRAFT_KILL_SEED=" + std::to_string(seed));
        // After this many trace lines, and a spin of a few microseconds more.
        const auto lines = static_cast<std::size_t>(std::uniform_int_distribution<>(1, 3000)(rng));
        const auto spin = std::chrono::nanoseconds(std::uniform_int_distribution<>(0, 50'000)(rng));
        reliability::ChildProcess child(
            fs::read_symlink("/proc/self/exe").string(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=KillStorm.DISABLED_Child"},
            {{"UPDRAFT_PREFS_TRACE", "1"}, {"UPDRAFT_LOG", ""}, {"UPDRAFT_STORM_DIR", data}});
        ASSERT_TRUE(child.started());
        const auto t0 = std::chrono::steady_clock::now();
        for (bool open = true; open && traceCount(child.err()) < lines;) {
            open = child.read(milliseconds(1));
            ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60))
                << "no progress:\n"
                << child.err();
        }
        for (const auto until = std::chrono::steady_clock::now() + spin;
             std::chrono::steady_clock::now() < until;) {
        }
        child.kill(SIGKILL);
        const reliability::ChildProcess::Exit exit = child.wait();
        ASSERT_TRUE(exit.signaled) << "the storm ended by itself:\n" << child.err();
        // Only the trace on stderr: gtest's own lines go to stdout.
        if (!checkAfterKill(child.err(), data, expected, tally)) return;
    }
    std::cout << "storm: " << kills << " kills survived, " << tally.acknowledged
              << " acknowledged sets checked, " << tally.landedInFlight
              << " sets under way found stored\n";
}

// The storm's process (started by the test above, never on its own): sets as fast as it can,
// every key in turn, each value larger than any before it, until it is killed.
TEST(KillStorm, DISABLED_Child) {
    const char* dir = std::getenv("UPDRAFT_STORM_DIR");
    ASSERT_NE(dir, nullptr);
    auto store = eng::Prefs::open(dir);
    ASSERT_TRUE(store.ok());
    eng::Prefs& p = *store.value();
    int next = 0;
    for (const std::string& key : kStormKeys) next = std::max(next, p.getInt(key, 0) + 1);
    for (std::size_t i = 0;; ++i, ++next) {
        const std::string& key = kStormKeys[i % std::size(kStormKeys)];
        if (key == "isSoundOn") {
            p.setBool(key, next % 2 == 0);
        } else {
            p.setInt(key, next);
        }
    }
}

}  // namespace
