/*
 * Holds the quick reader of single log lines, readCommonLine, to the full parser: it must either
 * read a line to exactly the same values or refuse it. Tilt values are compared bit by bit, both
 * against the numbers that were written and against what parseInputLog makes of the same line with
 * a space added, a spelling the quick reader turns down. The last test lists lines that have to be
 * refused.
 */
#include "sim/CommonLogLines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/bit_cast.h"
#include "sim/InputLog.h"

namespace {

using sim::LoggedEvent;

// Wraps one event line in the header and end line of a whole log; a log without its end line is
// refused.
std::string logOf(const std::string& line) {
    return sim::headerLine(1.0 / 60, {}) + "\n" + line + "\n" + sim::endLine(9, 0) + "\n";
}

// The one event of a log holding `line`, as parseInputLog reads it.
LoggedEvent readBack(const std::string& line) {
    auto log = sim::parseInputLog(logOf(line), "t.jsonl");
    EXPECT_TRUE(log.ok()) << line << ": " << log.error().message;
    if (!log.ok() || log->events.size() != 1) return {};
    return log->events[0];
}

// A space after the first colon: still the same JSON, but not the recorder's spelling, so only
// the full reader reads it.
std::string respelled(std::string line) { return line.insert(line.find(':') + 1, " "); }

// Comparing bits tells -0 from 0, which == would call equal, and shows a difference in the last
// digit.
std::uint64_t bits(double v) { return eng::bitCast<std::uint64_t>(v); }

TEST(CommonLogLinesTest, TiltReadsToTheFullReadersBits) {
    std::vector<std::string> tokens = {"0",
                                       "-0",
                                       "0.0",
                                       "-0.0",
                                       "1",
                                       "-1",
                                       "0.1",
                                       "1e-3",
                                       "1E+1",
                                       "-2.5e0",
                                       "16",
                                       "-16",
                                       "15.999999999999998",
                                       "0.30000000000000004",
                                       "2.2250738585072014e-308",
                                       "0.1000000000000000055511151231257827"};
    // Values the bot and phones write: the recorder's shortest round-trip digits.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> g(-16, 16);
    for (int i = 0; i < 2000; ++i) {
        LoggedEvent e;
        e.frame = 4;
        e.input.kind = eng::InputEvent::Kind::Acceleration;
        // Scaling y by 2^-40 keeps it under about 1.5e-11, so very small numbers are written and
        // read back as well.
        e.input.g = {g(rng), std::ldexp(g(rng), -40), -1};
        const std::string line = sim::eventLine(e);
        LoggedEvent fast;
        ASSERT_TRUE(sim::readCommonLine(line, fast)) << line;
        EXPECT_EQ(bits(fast.input.g.x), bits(e.input.g.x)) << line;
        EXPECT_EQ(bits(fast.input.g.y), bits(e.input.g.y)) << line;
    }
    for (const std::string& t : tokens) {
        // The token stands both first and last, so it is read once up to a comma and once up to
        // the closing bracket.
        const std::string line = "{\"f\":3,\"tilt\":[" + t + ",0.5," + t + "]}";
        LoggedEvent fast;
        ASSERT_TRUE(sim::readCommonLine(line, fast)) << line;
        // The added space gives {"f": 3, which sends the line to the full reader; its values are
        // the reference for the quick one.
        const LoggedEvent full = readBack(respelled(line));
        EXPECT_EQ(fast.frame, 3u);
        EXPECT_EQ(fast.input.kind, eng::InputEvent::Kind::Acceleration);
        EXPECT_EQ(bits(fast.input.g.x), bits(full.input.g.x)) << t;
        EXPECT_EQ(bits(fast.input.g.z), bits(full.input.g.z)) << t;
        // The unchanged line must give the same value when it goes through the whole log parser.
        EXPECT_EQ(bits(readBack(line).input.g.x), bits(full.input.g.x)) << t;
    }
}

TEST(CommonLogLinesTest, ClockReadsAsWritten) {
    LoggedEvent e;
    // Too large for 32 bits, so a frame number cut to that size would show.
    e.frame = 123456789012;
    e.kind = LoggedEvent::Kind::Clock;
    // 999'999 is the last microsecond of a second; 1000000 is among the refused lines below.
    e.clock = {1'799'082'400, 999'999};
    const std::string line = sim::eventLine(e);
    LoggedEvent fast;
    ASSERT_TRUE(sim::readCommonLine(line, fast)) << line;
    EXPECT_EQ(fast.kind, LoggedEvent::Kind::Clock);
    EXPECT_EQ(fast.frame, e.frame);
    EXPECT_EQ(fast.clock.seconds, e.clock.seconds);
    EXPECT_EQ(fast.clock.microseconds, e.clock.microseconds);
}

// Other spellings and values the full reader refuses are left to it: its messages stay the
// only ones (tests/sim/InputLog_test.cpp).
TEST(CommonLogLinesTest, LeavesEverythingElseToTheFullReader) {
    // The refused lines include valid JSON with other spacing or key order, stray text after the
    // end, tilts with two or four numbers, numbers JSON doesn't allow such as 01 or .5, and values
    // out of range. 16.000000000000004 is the next double above 16, the largest tilt accepted, and
    // 1e400 doesn't fit a double at all.
    const std::vector<std::string> lines = {
        "{\"f\":3, \"tilt\":[0,0,-1]}",
        "{\"f\":3,\"tilt\":[0,0,-1]} ",
        "{\"f\":3,\"tilt\":[0,0,-1]}x",
        "{\"f\":3,\"tilt\":[0,0]}",
        "{\"f\":3,\"tilt\":[0,0,-1,2]}",
        "{\"f\":03,\"tilt\":[0,0,-1]}",
        "{\"f\":-0,\"tilt\":[0,0,-1]}",
        "{\"f\":3.0,\"tilt\":[0,0,-1]}",
        "{\"f\":1234567890123456789,\"tilt\":[0,0,-1]}",
        "{\"f\":3,\"tilt\":[01,0,-1]}",
        "{\"f\":3,\"tilt\":[.5,0,-1]}",
        "{\"f\":3,\"tilt\":[5.,0,-1]}",
        "{\"f\":3,\"tilt\":[+5,0,-1]}",
        "{\"f\":3,\"tilt\":[1e,0,-1]}",
        "{\"f\":3,\"tilt\":[16.000000000000004,0,-1]}",
        "{\"f\":3,\"tilt\":[1e400,0,-1]}",
        "{\"f\":3,\"tilt\":[NaN,0,-1]}",
        "{\"f\":3,\"tilt\":[\"1\",0,-1]}",
        "{\"clock\":[5,1000000],\"f\":1}",
        "{\"clock\":[-5,0],\"f\":1}",
        "{\"clock\":[5,-0.5],\"f\":1}",
        "{\"clock\":[5,1],\"f\":1,\"tilt\":[0,0,-1]}",
        "{\"f\":1,\"clock\":[5,1]}",
        "{\"f\":0,\"id\":0,\"touch\":\"began\",\"x\":270.0,\"y\":500.0}",
        "{\"f\":7,\"down\":true,\"key\":\"escape\"}",
        "{\"end\":true,\"frames\":9,\"hash\":\"0000000000000000\"}",
    };
    for (const std::string& line : lines) {
        LoggedEvent e;
        EXPECT_FALSE(sim::readCommonLine(line, e)) << line;
    }
}

}  // namespace
