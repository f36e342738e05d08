// Recorded sessions replay to the same end state, and a log that does not match the game is
// refused with a message naming the file and what went wrong.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sim/InputLog.h"
#include "sim/Recorder.h"
#include "sim/Session.h"
#include "sim/StateHash.h"
#include "tests/sim/SimTestSupport.h"

namespace {

namespace fs = std::filesystem;

// All tests here share one recording made in SetUpTestSuite. They read session.jsonl and write
// their edits to another file in the same folder, so the order the tests run in does not matter.
class ReplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs running at the same time apart; a folder left under
        // the same id is emptied before use.
        dir_ = new fs::path(fs::temp_directory_path() /
                            ("updraft_replay_" + std::to_string(::getpid())));
        fs::remove_all(*dir_);
        fs::create_directories(*dir_);
        // One 120 s session with the bot, recorded against the real system clock: the replay
        // must not depend on when or where it runs.
        auto store = eng::Prefs::inMemory();
        // Starting values other than an empty store. replay() does not set them again, it takes
        // its settings from replayPrefs().
        store->setInt("wudiCount", 2);
        store->setInt("gamemoney", 17);
        simtest::Game game(std::move(store));
        sim::SessionOptions o;
        o.autopilot = sim::AutopilotOptions{};
        o.record = log();
        auto session = sim::Session::create(o);
        ASSERT_TRUE(session.ok()) << session.error().message;
        // The session is attached to the stage before the launch, as in replay(), so both runs go
        // through the launch with it in place.
        ASSERT_TRUE((*session)->start(game.stage).ok());
        ASSERT_TRUE(game.launch());
        game.run(simtest::Game::framesIn(120));
        auto hash = (*session)->finish(game.stage);
        ASSERT_TRUE(hash.ok()) << hash.error().message;
        recorded_ = *hash;
        // The first run's score, or 0 if no run was played; the replay test wants more than 0, so
        // a recording that never left the menus fails there.
        score_ = (*session)->stats().runs.empty() ? 0 : (*session)->stats().runs.front().score;
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir_);
        delete dir_;
    }

    // A function, not a constant, because dir_ is null until SetUpTestSuite has run.
    static fs::path log() { return *dir_ / "session.jsonl"; }

    // Replays `file` from the launch of the game: the end state's hash, or the error.
    static eng::Result<std::uint64_t> replay(const fs::path& file) {
        sim::SessionOptions o;
        o.replay = file;
        auto session = sim::Session::create(o);
        if (!session) return session.error();
        // The game can only be built once the session exists, since its settings come from there.
        // Declared after the session, it is also destroyed first.
        simtest::Game game((*session)->replayPrefs());
        if (auto r = (*session)->start(game.stage); !r) return r.error();
        if (!game.launch()) return eng::Error{"launch failed"};
        // The 600 frames on top (10 s at 60 a second) are room past the recorded end; run()
        // returns sooner if the stage asks to end.
        game.run((*session)->replayFrames() + 600);
        return (*session)->finish(game.stage);
    }

    static std::vector<std::string> lines(const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // Replaces a file of the same name. The stream closes on return, so the lines are on disk
    // before a replay opens them.
    static fs::path write(const std::string& name, const std::vector<std::string>& ls) {
        const fs::path p = *dir_ / name;
        std::ofstream out(p);
        for (const std::string& l : ls) out << l << '\n';
        return p;
    }

    // Static because gtest makes a new fixture object for each test, while SetUpTestSuite runs
    // without one.
    static fs::path* dir_;
    static std::uint64_t recorded_;
    static int score_;
};

fs::path* ReplayTest::dir_ = nullptr;
std::uint64_t ReplayTest::recorded_ = 0;
int ReplayTest::score_ = 0;

TEST_F(ReplayTest, ARecordedSessionReplaysToTheSameStateTwice) {
    ASSERT_TRUE(fs::exists(log()));
    EXPECT_GT(score_, 0) << "the recorded session played";
    // The second pass runs in a process that has already played a replay, so state left over from
    // the first would show as another hash.
    for (int i = 0; i < 2; ++i) {
        auto hash = replay(log());
        ASSERT_TRUE(hash.ok()) << hash.error().message;
        EXPECT_EQ(*hash, recorded_) << "replay " << i;
    }
    std::printf("state hash: %s\n", sim::hashHex(recorded_).c_str());
}

// Edits of the log, each with the fault the replay must report.
struct Tamper {
    const char* name;
    // Changes the lines in place; each case gets its own copy.
    std::function<void(std::vector<std::string>&)> edit;
    const char* expected;
    const char* orExpected = nullptr;  // a changed input shows either way, whichever comes first
};

// Index of the n-th line (from the end when n < 0) that contains `what`.
std::size_t find(const std::vector<std::string>& ls, const std::string& what, int n) {
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < ls.size(); ++i)
        if (ls[i].find(what) != std::string::npos) hits.push_back(i);
    // Without this, hits.size() - 1 would wrap round for an empty list. The caller gets 0, the
    // same as for a hit on the first line.
    if (hits.empty()) return 0;
    const std::size_t k =
        n >= 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), hits.size() - 1)
               : hits.size() - std::min<std::size_t>(static_cast<std::size_t>(-n), hits.size());
    return hits[k];
}

TEST_F(ReplayTest, ATamperedLogIsRefusedWithTheReason) {
    const std::vector<Tamper> cases = {
        // Every tilt of the second half: the one changed sample might fall in a pause.
        {"the tilts changed from the middle of play on",
         [](auto& ls) {
             for (std::size_t i = ls.size() / 2; i < ls.size(); ++i) {
                 const std::size_t at = ls[i].find("\"tilt\":[");
                 if (at == std::string::npos) continue;
                 // The 8 is the length of the searched text, so only the first number changes:
                 // "tilt":[0.25,0,-1] becomes "tilt":[0.55,0,-1]. A comma must follow that number,
                 // or substr throws.
                 ls[i] = ls[i].substr(0, at + 8) + "0.55" + ls[i].substr(ls[i].find(',', at + 8));
             }
         },
         "the end state differs from the recording's", "the replay has diverged"},
        {"a wall-clock value left out",
         [](auto& ls) { ls.erase(ls.begin() + static_cast<long>(find(ls, "\"clock\"", -1))); },
         "the game asked for wall-clock value"},
        {"a wall-clock value too many",
         [](auto& ls) {
             // Counting from 0, this is the fourth clock line. It is doubled in place, which moves
             // each later clock value one place back.
             const std::size_t i = find(ls, "\"clock\"", 3);
             ls.insert(ls.begin() + static_cast<long>(i), ls[i]);
         },
         "the replay has diverged"},
        {"the end line cut off", [](auto& ls) { ls.pop_back(); },
         "the log ends without its end line"},
        {"the end hash changed",
         [](auto& ls) {
             std::string& end = ls.back();
             const std::size_t at = end.find("\"hash\":\"") + 8;
             // The new digit always differs from the old one and is still a hex digit, so only the
             // value is wrong, not its form.
             end[at] = end[at] == '0' ? '1' : '0';
         },
         "the end state differs from the recording's"},
        {"fewer frames than recorded",
         [](auto& ls) {
             std::string& end = ls.back();
             const std::size_t at = end.find("\"frames\":") + 9;
             // Swaps the number between the key (9 characters) and the next comma for 100, and
             // leaves the rest of the end line, hash included, as recorded.
             end = end.substr(0, at) + "100" + end.substr(end.find(',', at));
         },
         "but only 100 frames"},
    };
    for (const Tamper& t : cases) {
        // Read afresh for each case, so that edits do not add up.
        std::vector<std::string> ls = lines(log());
        t.edit(ls);
        const fs::path p = write("tampered.jsonl", ls);
        auto hash = replay(p);
        ASSERT_FALSE(hash.ok()) << t.name;
        const std::string& m = hash.error().message;
        EXPECT_TRUE(m.find(t.expected) != std::string::npos ||
                    (t.orExpected != nullptr && m.find(t.orExpected) != std::string::npos))
            << t.name << ": " << m;
        // rfind from position 0 can match only at the very start, so this checks that the message
        // begins with the file's path.
        EXPECT_EQ(hash.error().message.rfind("REPLAY: " + p.string() + ": ", 0), 0u)
            << t.name << ": " << hash.error().message;
    }
}

TEST_F(ReplayTest, AReplayCannotAlsoRecordOrPlay) {
    sim::SessionOptions o;
    o.replay = log();
    o.autopilot = sim::AutopilotOptions{};
    // create() itself must refuse the pair; no stage or game is built here.
    auto session = sim::Session::create(o);
    ASSERT_FALSE(session.ok());
    EXPECT_NE(session.error().message.find("--replay cannot be combined"), std::string::npos);
}

TEST_F(ReplayTest, AMissingLogIsNamed) {
    auto hash = replay(*dir_ / "nothing.jsonl");
    ASSERT_FALSE(hash.ok());
    EXPECT_EQ(hash.error().message,
              "REPLAY: " + (*dir_ / "nothing.jsonl").string() + ": cannot read");
}

}  // namespace

namespace {

// A recorder may go after its stage (a program that fails half-way); what it wrote is a log
// without an end line, which is refused as cut short.
TEST(RecorderTest, MayOutliveItsStageAndLeavesALogCutShort) {
    const fs::path file =
        fs::temp_directory_path() / ("updraft_recorder_" + std::to_string(::getpid()) + ".jsonl");
    // Declared outside the block so that it is still alive when the stage is destroyed at the
    // block's end.
    std::unique_ptr<sim::Recorder> recorder;
    {
        auto stage = std::make_unique<eng::Stage>();
        auto started = sim::Recorder::start(*stage, file, nullptr);
        ASSERT_TRUE(started.ok()) << started.error().message;
        recorder = std::move(started).value();
        // An input, a frame and a clock reading give the recorder something to see before the
        // stage goes.
        stage->input().pushAcceleration({0.25, 0, -1});
        stage->stepFrame();
        (void)stage->wallClock().now();
    }
    // Destroyed with its stage already gone and without a finishing call, hence no end line. The
    // log is read only after this.
    recorder.reset();
    auto log = sim::readInputLog(file);
    ASSERT_FALSE(log.ok());
    EXPECT_EQ(log.error().message,
              "REPLAY: " + file.string() + ": the log ends without its end line (cut short?)");
    fs::remove(file);
}

TEST(RecorderTest, AnUnwritablePlaceIsNamed) {
    eng::Stage stage;
    // The parent folders do not exist, and opening a file for writing does not create them. The
    // message must repeat the relative path as given.
    const fs::path file = fs::path("no") / "such" / "folder" / "r.jsonl";
    auto started = sim::Recorder::start(stage, file, nullptr);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().message, "RECORD: " + file.string() + ": cannot write");
}

}  // namespace
