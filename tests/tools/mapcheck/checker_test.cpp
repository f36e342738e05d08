#include "tools/mapcheck/checker.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/tools/mapcheck/fixture.h"

namespace tools::mapcheck {
namespace {

TEST(MapcheckChecker, ReportsEverySegmentAndEveryOrderedPair) {
    const std::vector<Segment> segments = {test::fixture("ladder"), test::fixture("low_exit"),
                                           test::fixture("gap")};
    const Report r = checkAll(segments, {false, false, false}, test::gameSizes(), CheckOptions{});
    ASSERT_EQ(r.segments.size(), 3u);
    ASSERT_EQ(r.seams.size(), 6u);
    EXPECT_EQ(r.segmentsOk, 2);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(
        std::regex_match(formatSegment(r.segments[0]),
                         std::regex(R"(ladder: ok  tightest gap \d+ pt  slack \d\.\d\d s)")))
        << formatSegment(r.segments[0]);
    EXPECT_EQ(formatSegment(r.segments[2]).rfind("gap: FAIL  ", 0), 0u);
    for (const SeamLine& s : r.seams) {
        EXPECT_EQ(s.verdict.ok, s.from != "gap" && s.to != "gap") << formatSeam(s);
        if (s.from == "ladder" && s.to == "low_exit") {
            EXPECT_EQ(formatSeam(s), "seam ladder -> low_exit: ok");
        }
    }
    // Starts: the two after the launch in every order, behind the stand-in first segment (none
    // of the three leaves anything but money behind a launch).
    ASSERT_EQ(r.starts.size(), 6u);
    for (const StartLine& s : r.starts) {
        EXPECT_EQ(s.first, "any");
        // Landing in the middle of `gap`, nothing carries the hero across its empty rows.
        if (s.third == "gap") {
            EXPECT_FALSE(s.verdict.ok) << formatStart(s);
        }
        if (s.second == "ladder" && s.third == "low_exit") {
            EXPECT_EQ(formatStart(s), "start any -> ladder -> low_exit: ok");
        }
    }
    EXPECT_EQ(r.startsOk, 4);
    EXPECT_EQ(formatSummary(r), "2/3 segments, 2/6 seams, 4/6 starts FAILED");
}

TEST(MapcheckChecker, BrokenSegmentsFailWithoutAClimb) {
    const std::vector<Segment> segments = {test::fixture("ladder"), test::fixture("ladder")};
    // Both segments are the same fixture, so only the second flag can make the difference between
    // their verdicts.
    const Report r = checkAll(segments, {false, true}, test::gameSizes(), CheckOptions{});
    EXPECT_TRUE(r.segments[0].verdict.ok);
    EXPECT_FALSE(r.segments[1].verdict.ok);
    EXPECT_EQ(r.segments[1].verdict.why, "static faults (listed above)");
    // Both seams include the broken segment, so neither can pass.
    EXPECT_EQ(r.seamsOk, 0);
}

TEST(MapcheckChecker, FailingSeamSaysWhy) {
    // Three rows below the top, then six above the bottom: nine rows, too far for one jump.
    const Segment low = test::fixture("low_exit");
    const Segment high = test::fixture("high_entry");
    const Segment* pair[] = {&low, &high};
    const ClimbVerdict v = checkClimb(pair, test::gameSizes(), CheckOptions{}, false);
    EXPECT_FALSE(v.ok);
    EXPECT_NE(v.why.find("0.1 s step on frame"), std::string::npos) << v.why;
    EXPECT_NE(v.why.find("the fall ends before the next item is met"), std::string::npos) << v.why;
}

TEST(MapcheckChecker, StartOfARunIsClimbedFromTheLaunch) {
    // The launch lands the hero in the run's third segment, falling: from there it must get to
    // the fourth. The ladder's coins carry it; in `gap` only the coins under the empty rows are
    // left in reach, and no jump from them crosses the rows.
    const Segment any{"any", "", 16, {}};
    const Segment ladder = test::fixture("ladder");
    const Segment gap = test::fixture("gap");
    const Segment* good[] = {&any, &ladder, &ladder};
    EXPECT_TRUE(checkStart(good, test::gameSizes(), CheckOptions{}).ok);
    const Segment* bad[] = {&any, &ladder, &gap};
    const ClimbVerdict v = checkStart(bad, test::gameSizes(), CheckOptions{});
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.why,
              "0.1 s step on frame 0 of 6: highest jump off gap row 12 col 4 (coin); from there "
              "the fall ends before the next item is met")
        << v.why;
}

}  // namespace
}  // namespace tools::mapcheck
