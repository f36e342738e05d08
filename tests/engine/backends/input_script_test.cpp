/*
 * Checks the text format that drives a headless run: one command a line, made of a time in
 * seconds, a command word and its arguments. Good text must become a list of ScriptEvent values in
 * file order, and bad text an error that names the file, the line and the fault. Parsing is tested
 * on strings, with a made-up file name passed in for the messages; loading adds the file access on
 * top.
 */
#include "engine/backends/headless/input_script.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>

namespace eng {
namespace {

using Kind = ScriptEvent::Kind;

TEST(InputScript, ReadsEveryCommandWithCommentsBlankLinesAndCrLf) {
    const char* text =
        "# a run\n"
        "0 tap 270 480\n"
        "\n"
        "0.5\tdown 10 20   # finger on\r\n"
        "0.5 move 15.5 25\n"
        "1 up 20 30\n"
        "1.25 tilt -0.4\n"
        "2 key escape\n"
        "2 key F11";
    auto r = parseInputScript(text, "run.txt");
    ASSERT_TRUE(r.ok()) << r.error().message;
    const auto& e = r.value().events;
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[0], (ScriptEvent{0, Kind::Tap, {270, 480}, 0, Key::Unknown, 2}));
    EXPECT_EQ(e[1], (ScriptEvent{0.5, Kind::Down, {10, 20}, 0, Key::Unknown, 4}));
    EXPECT_EQ(e[2], (ScriptEvent{0.5, Kind::Move, {15.5f, 25}, 0, Key::Unknown, 5}));
    EXPECT_EQ(e[3], (ScriptEvent{1, Kind::Up, {20, 30}, 0, Key::Unknown, 6}));
    EXPECT_EQ(e[4], (ScriptEvent{1.25, Kind::Tilt, {}, -0.4, Key::Unknown, 7}));
    EXPECT_EQ(e[5], (ScriptEvent{2, Kind::Key, {}, 0, Key::Escape, 8}));
    // The last line has no line break and must still be read.
    EXPECT_EQ(e[6].key, Key::F11);
}

TEST(InputScript, EmptyTextIsAnEmptyScript) {
    auto r = parseInputScript("", "empty.txt");
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value().events.empty());
}

struct BrokenCase {
    const char* text;
    const char* error;  // the whole message
};

// gtest finds this through the namespace of BrokenCase and shows the script text for a failing
// case instead of its raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.text; }

class BrokenScript : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenScript, NamesTheFileTheLineAndTheFault) {
    auto r = parseInputScript(GetParam().text, "moves.txt");
    ASSERT_FALSE(r.ok());
    // The whole message is compared, so a change of wording in the parser must be made in the
    // table too. nan and 1e999, which is too large for a double, are refused just like a word.
    // Times may repeat, as 0.5 does in the test above, but not go back.
    EXPECT_EQ(r.error().message, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BrokenScript,
    ::testing::Values(
        BrokenCase{"x tap 1 2",
                   "SCRIPT: moves.txt: line 1: 'x' is not a time in seconds (a number >= 0)"},
        BrokenCase{"-1 tap 1 2",
                   "SCRIPT: moves.txt: line 1: '-1' is not a time in seconds (a number >= 0)"},
        BrokenCase{"# ok\n1", "SCRIPT: moves.txt: line 2: no command after the time"},
        BrokenCase{"1 jump 1 2",
                   "SCRIPT: moves.txt: line 1: unknown command 'jump' (expected tap, down, move, "
                   "up, tilt or key)"},
        BrokenCase{"1 tap 1",
                   "SCRIPT: moves.txt: line 1: tap takes two numbers (x y), got 1 word(s)"},
        BrokenCase{"1 up 1 2 3",
                   "SCRIPT: moves.txt: line 1: up takes two numbers (x y), got 3 word(s)"},
        BrokenCase{"1 tap nan 2", "SCRIPT: moves.txt: line 1: position 'nan 2' is not two numbers"},
        BrokenCase{"1 tap 1e999 2",
                   "SCRIPT: moves.txt: line 1: position '1e999 2' is not two numbers"},
        BrokenCase{"1 tilt", "SCRIPT: moves.txt: line 1: tilt takes one number (g), got 0 word(s)"},
        BrokenCase{"1 tilt left", "SCRIPT: moves.txt: line 1: tilt 'left' is not a number"},
        BrokenCase{"1 key Hyper", "SCRIPT: moves.txt: line 1: unknown key 'Hyper'"},
        BrokenCase{"2 tap 1 2\n1 tap 1 2",
                   "SCRIPT: moves.txt: line 2: time 1 is earlier than the line before (commands go "
                   "in time order)"}));

TEST(InputScript, LoadingNamesAMissingFile) {
    auto r = loadInputScript("no/such/script.txt");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "SCRIPT: no/such/script.txt: not found (or not a file)");
}

TEST(InputScript, LoadingParsesTheFile) {
    const auto file = std::filesystem::path(::testing::TempDir()) / "script_load.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(file) << "0.5 tap 1 2\n0.75 key M\n";
    auto r = loadInputScript(file);
    ASSERT_TRUE(r.ok()) << r.error().message;
    ASSERT_EQ(r.value().events.size(), 2u);
    EXPECT_EQ(r.value().events[1].key, Key::M);
}

TEST(InputScript, KeyNamesRoundTrip) {
    for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down, Key::A, Key::D, Key::M, Key::P,
                  Key::Space, Key::Enter, Key::Escape, Key::Back, Key::F11}) {
        EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
    }
    // Names are matched without regard to case, which is why scripts can say "escape".
    EXPECT_EQ(keyFromName("ESCAPE"), Key::Escape);
    EXPECT_EQ(keyFromName("Unknown"), Key::Unknown);
}

}  // namespace
}  // namespace eng
