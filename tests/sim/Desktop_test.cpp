// The desktop program's simulation options, and the program playing with the bot, recording
// the session, and replaying it to the same end state in another process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/desktop_options.h"

namespace {

namespace fs = std::filesystem;
using updraft::CommandLine;

// Puts the program name first, as in argv, so the tests list only the options.
CommandLine parse(std::vector<std::string> args) {
    args.insert(args.begin(), "updraft");
    return updraft::parseCommandLine(args);
}

TEST(DesktopSimOptionsTest, ReadsTheBotAndTheLogs) {
    const CommandLine cl = parse({"--headless", "--autopilot", "--reaction", "0.3", "--max-tilt",
                                  "0.4", "--policy", "replay", "--record", "r.jsonl"});
    ASSERT_TRUE(cl.options) << cl.message;
    EXPECT_TRUE(cl.options->autopilot);
    // An exact comparison is right here: the text and the literal both round to the nearest
    // double.
    EXPECT_EQ(cl.options->reaction, 0.3);
    EXPECT_EQ(cl.options->maxTilt, 0.4);
    EXPECT_EQ(cl.options->policy, "replay");
    EXPECT_EQ(cl.options->record, fs::path("r.jsonl"));
    EXPECT_FALSE(cl.options->replay);

    const CommandLine replay =
        parse({"--headless", "--replay", "r.jsonl", "--screenshot", "300:late.png"});
    ASSERT_TRUE(replay.options) << replay.message;
    EXPECT_EQ(replay.options->replay, fs::path("r.jsonl"));
    EXPECT_FALSE(replay.options->autopilot);
    EXPECT_FALSE(replay.options->reaction);
}

// The message need only occur somewhere in the output, so a case may give a fragment such as
// "excludes" when the exact wording doesn't matter.
struct BadCase {
    std::vector<std::string> args;
    const char* message;
};

class DesktopSimBadOptionsTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(DesktopSimBadOptionsTest, AreRefusedWithTheReason) {
    const CommandLine cl = parse(GetParam().args);
    EXPECT_FALSE(cl.options);
    EXPECT_EQ(cl.exitCode, 2);
    EXPECT_NE(cl.message.find(GetParam().message), std::string::npos) << cl.message;
}

// The cases cover bot options given without --autopilot, an unknown policy name, numbers on both
// sides of a range, and options that can't be combined. A tilt limit of 0 is refused here,
// although AutopilotOptions itself takes it.
INSTANTIATE_TEST_SUITE_P(
    Options, DesktopSimBadOptionsTest,
    ::testing::Values(
        BadCase{{"--reaction", "0.2"}, "--reaction requires --autopilot"},
        BadCase{{"--policy", "revive"}, "--policy requires --autopilot"},
        BadCase{{"--autopilot", "--policy", "sometimes"},
                "--policy: sometimes not in {revive,replay,mixed}"},
        BadCase{{"--autopilot", "--reaction", "-1"}, "--reaction: expected 0 to 2 seconds"},
        BadCase{{"--autopilot", "--reaction", "9"}, "--reaction: expected 0 to 2 seconds"},
        BadCase{{"--autopilot", "--max-tilt", "0"},
                "--max-tilt: expected more than 0 and at most 1 g"},
        BadCase{{"--autopilot", "--max-tilt", "1.5"}, "--max-tilt"},
        BadCase{{"--replay", "a", "--record", "b"}, "excludes"},
        BadCase{{"--replay", "a", "--autopilot"}, "excludes"},
        BadCase{{"--headless", "--replay", "a", "--seconds", "5"}, "excludes"},
        BadCase{{"--headless", "--autopilot", "--script", "s.txt"}, "excludes"}));

struct Outcome {
    // Stays -1 when the program couldn't be started, and is also -1 when a signal ended it.
    int exitCode = -1;
    std::string out;
};

class DesktopSimRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files;
        // a directory left over under the same id is removed first.
        dir = fs::temp_directory_path() / ("updraft_sim_desktop_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program (stdout and stderr together).
    static Outcome run(const std::string& args) {
        Outcome o;
        // The shell splits this command, so args must already be written as the shell should see
        // them.
        const std::string command = std::string(UPDRAFT_BIN) + " " + args + " 2>&1";
        FILE* p = ::popen(command.c_str(), "r");
        if (p == nullptr) return o;
        char buf[4096];
        // Reads until the program closes its output, before pclose waits for it; a program with
        // more output than the pipe holds would otherwise be stuck writing.
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) o.out.append(buf, n);
        const int status = ::pclose(p);
        // pclose returns a wait status, not the exit code: an exit with 1 has to be unpacked to
        // give 1.
        o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return o;
    }
    // Cuts out the label, 12 characters, and the 16 hex digits after it, 28 in all. Without the
    // label the result is empty, and output that stops early gives a shorter string.
    static std::string hashLine(const std::string& out) {
        const std::size_t at = out.find("state hash: ");
        return at == std::string::npos ? std::string() : out.substr(at, 12 + 16);
    }

    fs::path dir;
};

TEST_F(DesktopSimRunTest, RecordsABotSessionAndReplaysItInAnotherProcess) {
    const fs::path log = dir / "bot.jsonl";
    const fs::path report = dir / "bot.json";
    const Outcome rec = run("--headless --autopilot --seconds 40 --record " + log.string() +
                            " --report " + report.string());
    ASSERT_EQ(rec.exitCode, 0) << rec.out;
    const std::string hash = hashLine(rec.out);
    // Without this check, two runs that both printed no hash would compare as equal.
    ASSERT_EQ(hash.size(), 28u) << rec.out;

    std::ifstream in(report);
    // With false as the last argument a parse error throws nothing and gives a discarded value,
    // which the is_object() check catches.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(j.is_object());
    // 40 s at 60 frames a second.
    EXPECT_EQ(j["frames"], 2400);
    EXPECT_EQ(j["autopilot"]["policy"], "mixed");
    EXPECT_GE(j["play"]["runs"].get<int>(), 1);
    EXPECT_GT(j["play"]["bestHeight"].get<int>(), 0);
    EXPECT_TRUE(j["play"]["faults"].empty());
    EXPECT_EQ("state hash: " + j["stateHash"].get<std::string>(), hash);

    // Replayed twice, so a replay that changed the log or depended on the run before it would
    // show.
    for (int i = 0; i < 2; ++i) {
        const Outcome rep = run("--headless --replay " + log.string());
        EXPECT_EQ(rep.exitCode, 0) << rep.out;
        EXPECT_EQ(hashLine(rep.out), hash) << rep.out;
    }

    // A log cut short is refused, naming the file.
    std::vector<std::string> lines;
    {
        std::ifstream l(log);
        for (std::string s; std::getline(l, s);) lines.push_back(s);
    }
    // The last line is the end line, so the events themselves stay complete.
    lines.pop_back();
    {
        // Written back under the same path, which the message must name; the braces close the file
        // before the program opens it.
        std::ofstream l(log, std::ios::trunc);
        for (const std::string& s : lines) l << s << '\n';
    }
    const Outcome cut = run("--headless --replay " + log.string());
    // A log that can't be replayed exits with 1, a bad command line with 2.
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.out.find("REPLAY: " + log.string() + ": the log ends without its end line"),
              std::string::npos)
        << cut.out;
}

}  // namespace
