/*
 * Checks the text form of a recorded session in both directions. Events written with eventLine()
 * are put between header() and end(), parsed back and compared with the originals. Then damaged
 * texts go through the same parser, and the whole error message is compared, line number included.
 * The parser works on a string plus a name that serves as a label in messages, so no file is
 * touched here.
 */
#include "sim/InputLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::LoggedEvent;

std::string header() {
    return sim::headerLine(1.0 / 60, {{"gamemoney", 12}, {"s_showTeach", 1}}) + "\n";
}
// The default of 10 equals the frame of the last round-trip event: an entry may carry the same
// number as the frame count but not a higher one, as the case with end(1) and an entry for frame 2
// shows.
std::string end(std::uint64_t frames = 10) {
    return sim::endLine(frames, 0x0123456789abcdefULL) + "\n";
}

TEST(InputLogTest, LinesReadBackAsWritten) {
    // Frames may repeat (two events share frame 3) but must not go down, or the parser would
    // refuse the log.
    std::vector<LoggedEvent> events(5);
    events[0].frame = 0;
    events[0].kind = LoggedEvent::Kind::Clock;
    // 999'999 is the highest microsecond count that passes; 1000000 is refused in the table of
    // faults below.
    events[0].clock = {1'700'000'000, 999'999};
    events[1].frame = 3;
    events[1].input.kind = eng::InputEvent::Kind::Acceleration;
    // In double arithmetic 0.1 + 0.2 is 0.30000000000000004, not 0.3, which puts the number
    // formatting to the test.
    events[1].input.g = {0.1 + 0.2, -0.6, -1};
    events[2].frame = 3;
    events[2].input.kind = eng::InputEvent::Kind::Touch;
    events[2].input.phase = eng::TouchPhase::Cancelled;
    events[2].input.id = 2;
    events[2].input.point = {270.25f, 479.875f};
    events[3].frame = 7;
    events[3].input.kind = eng::InputEvent::Kind::Key;
    events[3].input.key = eng::Key::Escape;
    events[3].input.pressed = true;
    events[4].frame = 10;
    events[4].kind = LoggedEvent::Kind::Clock;
    // This clock value is far earlier than the first one: order is checked on frames, not on the
    // wall-clock times.
    events[4].clock = {5, 0};
    std::string text = header();
    for (const LoggedEvent& e : events) text += sim::eventLine(e) + "\n";
    text += end();

    auto log = sim::parseInputLog(text, "t.jsonl");
    ASSERT_TRUE(log.ok()) << log.error().message;
    EXPECT_DOUBLE_EQ(log->frameInterval, 1.0 / 60);
    ASSERT_EQ(log->prefs.size(), 2u);
    EXPECT_EQ(log->prefs[0], (std::pair<std::string, int>{"gamemoney", 12}));
    EXPECT_EQ(log->frames, 10u);
    EXPECT_EQ(log->hash, 0x0123456789abcdefULL);
    ASSERT_EQ(log->events.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const LoggedEvent& a = log->events[i];
        const LoggedEvent& b = events[i];
        EXPECT_EQ(a.frame, b.frame) << i;
        // The kind decides which fields are compared next, so a mismatch ends the test here.
        ASSERT_EQ(a.kind, b.kind) << i;
        if (a.kind == LoggedEvent::Kind::Clock) {
            EXPECT_EQ(a.clock.seconds, b.clock.seconds) << i;
            EXPECT_EQ(a.clock.microseconds, b.clock.microseconds) << i;
            continue;
        }
        // The input fields below are compared whatever the input kind, so the parser must also
        // leave the fields a kind does not use at their defaults.
        ASSERT_EQ(a.input.kind, b.input.kind) << i;
        // Exactly the bits that were written: a replay feeds the very same values.
        EXPECT_EQ(a.input.g.x, b.input.g.x) << i;
        EXPECT_EQ(a.input.g.y, b.input.g.y) << i;
        EXPECT_EQ(a.input.point, b.input.point) << i;
        EXPECT_EQ(a.input.phase, b.input.phase) << i;
        EXPECT_EQ(a.input.id, b.input.id) << i;
        EXPECT_EQ(a.input.key, b.input.key) << i;
        EXPECT_EQ(a.input.pressed, b.input.pressed) << i;
    }
}

// One damaged log and the error it must give; the name only tells the cases apart in a failure.
struct BadLog {
    const char* name;
    std::string text;
    const char* message;  // after "REPLAY: bad.jsonl: "
};

TEST(InputLogTest, AFaultyLogNamesTheLineAndTheFault) {
    // A valid entry for frame 2, whose place in the text makes the fault: after an entry for frame
    // 5 it runs backwards, after the end line it is surplus, and before end(1) it lies beyond the
    // frame count.
    const std::string tilt = "{\"f\":2,\"tilt\":[0.1,0,-1]}\n";
    const std::vector<BadLog> cases = {
        {"empty", "", "empty: not an input log"},
        {"not JSON", header() + "{\"f\":1,\n" + end(), "line 2: not a JSON object"},
        {"no header", tilt + end(), "line 1: not an input log (the header is missing)"},
        {"future version",
         "{\"updraftInputLog\":2,\"frameInterval\":0.0166,\"prefs\":{}}\n" + end(),
         "line 1: format version 2 is not supported (this build reads 1)"},
        {"bad interval", "{\"updraftInputLog\":1,\"frameInterval\":-1,\"prefs\":{}}\n" + end(),
         "line 1: \"frameInterval\" is out of range"},
        {"prefs not ints",
         "{\"updraftInputLog\":1,\"frameInterval\":0.0166,\"prefs\":{\"gamemoney\":\"a\"}}\n" +
             end(),
         "line 1: prefs \"gamemoney\" is not an integer"},
        {"no frame", header() + "{\"tilt\":[0,0,-1]}\n" + end(), "line 2: \"f\" missing"},
        {"negative frame", header() + "{\"f\":-1,\"tilt\":[0,0,-1]}\n" + end(),
         "line 2: \"f\" is not a count"},
        {"two kinds", header() + "{\"f\":1,\"tilt\":[0,0,-1],\"clock\":[1,2]}\n" + end(),
         "line 2: an entry holds exactly one of \"tilt\", \"touch\", \"key\", \"clock\""},
        {"tilt not a vector", header() + "{\"f\":1,\"tilt\":[0,0]}\n" + end(),
         "line 2: \"tilt\" is not [x, y, z]"},
        {"tilt beyond a phone", header() + "{\"f\":1,\"tilt\":[1e9,0,-1]}\n" + end(),
         "line 2: tilt x is out of range"},
        {"touch phase", header() + "{\"f\":1,\"touch\":\"tap\",\"id\":0,\"x\":1,\"y\":2}\n" + end(),
         "line 2: \"touch\" is not one of began, moved, ended, cancelled"},
        {"touch without y", header() + "{\"f\":1,\"touch\":\"began\",\"id\":0,\"x\":1}\n" + end(),
         "line 2: \"y\" missing"},
        {"unknown key", header() + "{\"f\":1,\"key\":\"f13\",\"down\":true}\n" + end(),
         "line 2: \"key\" names no key"},
        {"clock microseconds", header() + "{\"f\":1,\"clock\":[5,1000000]}\n" + end(),
         "line 2: \"clock\" is not a time of day"},
        {"frames backwards", header() + "{\"f\":5,\"tilt\":[0,0,-1]}\n" + tilt + end(),
         "line 3: frame 2 comes after frame 5"},
        {"no end", header() + tilt, "the log ends without its end line (cut short?)"},
        {"after the end", header() + end() + tilt, "line 3: entries after the end line"},
        {"end before its entries", header() + tilt + end(1),
         "line 3: the log has entries for frame 2 but only 1 frames"},
        {"bad hash", header() + "{\"end\":true,\"frames\":3,\"hash\":\"xyz\"}\n",
         "line 2: \"hash\" is not 16 hex digits"},
    };
    // The message is compared in full, so any change of wording in the parser has to be made in
    // the table too.
    for (const BadLog& c : cases) {
        auto log = sim::parseInputLog(c.text, "bad.jsonl");
        ASSERT_FALSE(log.ok()) << c.name;
        EXPECT_EQ(log.error().message, std::string("REPLAY: bad.jsonl: ") + c.message) << c.name;
    }
}

TEST(InputLogTest, BlankLinesAndWindowsLineEndsAreFine) {
    // After the header come a line holding only a carriage return, an empty line, and an entry
    // ending in CR LF, while the header and end lines end in LF alone. The single event expected
    // shows that blank lines add none.
    auto log =
        sim::parseInputLog(header() + "\r\n\n{\"f\":1,\"tilt\":[0,0,-1]}\r\n" + end(), "ok.jsonl");
    ASSERT_TRUE(log.ok()) << log.error().message;
    EXPECT_EQ(log->events.size(), 1u);
}

}  // namespace
