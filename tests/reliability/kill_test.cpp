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
#include <gtest/gtest.h>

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
    int bestScore = 0;
    int done = 0, launches = 0, midPlay = 0, landedInFlight = 0, acknowledgedTotal = 0;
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
            std::size_t lines = 0;
            for (std::size_t at = err.find("PREFS: "); at != std::string::npos;
                 at = err.find("PREFS: ", at + 1))
                ++lines;
            if (inStartup ? elapsed >= startupDelay
                          : lines >= static_cast<std::size_t>(killAfterLines)) {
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

        std::vector<std::string> other;
        const std::vector<TraceLine> trace = traceLines(child.err(), other);
        for (const std::string& line : other) {
            EXPECT_EQ(line.find("warning:"), std::string::npos) << line;
            EXPECT_EQ(line.find("error:"), std::string::npos) << line;
        }
        bool wrote = false;
        for (const TraceLine& t : trace) {
            Expected& e = expected[t.key];
            if (t.acknowledged) {
                EXPECT_EQ(e.inFlight, t.value) << t.key << ": a set without its write";
                e.acknowledged = t.value;
                e.inFlight.reset();
                ++acknowledgedTotal;
                wrote = true;
            } else {
                EXPECT_FALSE(e.inFlight) << t.key << ": two writes under way";
                e.inFlight = t.value;
            }
        }
        if (wrote) ++midPlay;

        // The restart: the store as the next launch opens it.
        ::testing::internal::CaptureStderr();
        auto store = eng::Prefs::open(data);
        const std::string openLog = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(store.ok()) << store.error().message;
        EXPECT_EQ(openLog, "") << "the store opened with a warning";
        for (const auto& entry : fs::directory_iterator(data))
            ASSERT_EQ(entry.path().filename().string().find("broken"), std::string::npos)
                << entry.path();
        for (auto& [key, e] : expected) {
            const bool has = store.value()->has(key);
            const std::optional<int> got =
                has ? std::optional<int>(store.value()->getInt(key, 0)) : std::nullopt;
            if (e.inFlight && got == e.inFlight) {
                ++landedInFlight;
                e.acknowledged = e.inFlight;
            } else {
                EXPECT_EQ(got, e.acknowledged)
                    << key << " after the kill (the write under way: "
                    << (e.inFlight ? std::to_string(*e.inFlight) : "none") << ")";
            }
            e.inFlight.reset();
        }
        const int best = store.value()->getInt(kBestScoreKey, 0);
        EXPECT_GE(best, bestScore) << "the best score went down";
        bestScore = std::max(bestScore, best);
        if (HasFailure()) return;
    }
    std::cout << "kill test: " << done << " kills survived (" << midPlay << " after writes, "
              << done - midPlay << " before any), " << acknowledgedTotal
              << " acknowledged writes checked, " << landedInFlight
              << " writes under way found committed, best score " << bestScore << "\n";
    RecordProperty("kills", done);
    RecordProperty("acknowledgedWrites", acknowledgedTotal);
}

}  // namespace
