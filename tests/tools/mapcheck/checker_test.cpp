/*
 * Tests the report on map segments: checkAll judges each segment alone and then each pair of
 * different segments in both orders, and the format functions turn the results into lines. The
 * last test asks checkClimb about a single pair, to read the reason for its failure.
 */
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
    // Three segments give 3 * 2 = 6 seams, as both orders count and none is paired with itself.
    ASSERT_EQ(r.seams.size(), 6u);
    EXPECT_EQ(r.segmentsOk, 2);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(
        std::regex_match(formatSegment(r.segments[0]),
                         std::regex(R"(ladder: ok  tightest gap \d+ pt  slack \d\.\d\d s)")))
        << formatSegment(r.segments[0]);
    // Finding the text at position 0 means that the line starts with it.
    EXPECT_EQ(formatSegment(r.segments[2]).rfind("gap: FAIL  ", 0), 0u);
    for (const SeamLine& s : r.seams) {
        // The gap segment is part of four of the six seams, which leaves the two passing ones in
        // the summary below.
        EXPECT_EQ(s.verdict.ok, s.from != "gap" && s.to != "gap") << formatSeam(s);
        if (s.from == "ladder" && s.to == "low_exit") {
            EXPECT_EQ(formatSeam(s), "seam ladder -> low_exit: ok");
        }
    }
    EXPECT_EQ(formatSummary(r), "2/3 segments, 2/6 seams FAILED");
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

}  // namespace
}  // namespace tools::mapcheck
