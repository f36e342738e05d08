#include "tools/mapcheck/climb_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "tests/tools/mapcheck/fixture.h"
#include "tools/mapcheck/stretch.h"

namespace tools::mapcheck {
namespace {

struct Climb {
    SearchResult result;
    std::vector<Kind> pathKinds;  // what each jump of the way was off
    std::string highest;          // where the climb got to, when it failed, and what killed
};

Climb climb(std::vector<std::string> files, SearchOptions options = {}) {
    Climb c;
    std::vector<Segment> segments;
    for (const std::string& f : files) segments.push_back(test::fixture(f));
    std::vector<const Segment*> ptrs;
    for (const Segment& s : segments) ptrs.push_back(&s);
    const Stretch stretch(ptrs, test::gameSizes(), 0);
    c.result = searchClimb(stretch, options);
    for (const Hop& h : c.result.path)
        c.pathKinds.push_back(stretch.items()[static_cast<std::size_t>(h.item)].kind);
    if (c.result.highestItem >= 0) c.highest = stretch.describe(c.result.highestItem);
    for (int& k : c.result.killers) c.highest += " / " + stretch.describe(k);
    return c;
}

TEST(MapcheckClimbSearch, LadderClimbsFromTheFloorToTheNextSegment) {
    const Climb c = climb({"ladder"});
    ASSERT_TRUE(c.result.ok);
    ASSERT_GE(c.result.path.size(), 3u);
    EXPECT_EQ(c.result.path.front().slack, std::numeric_limits<double>::infinity());
    // Every jump comes before the fall it cut short would have ended, and each is higher.
    for (std::size_t i = 1; i < c.result.path.size(); ++i) {
        EXPECT_GE(c.result.path[i].slack, 0) << i;
        EXPECT_LE(c.result.path[i].slack, 1.5 + 0.4375) << i;
    }
}

struct FailCase {
    const char* name;
    std::vector<std::string> files;
    int startMoney;
    bool fellShort;
    const char* highest;  // prefix of the description of the highest jump (and the killers)
};

TEST(MapcheckClimbSearch, FailuresSayWhereTheClimbEndsAndWhy) {
    const FailCase cases[] = {
        {"gap too big", {"gap"}, 0, true, "gap row 12 col 4 (coin)"},
        {"forced spike",
         {"spike_wall"},
         0,
         false,
         "spike_wall row 9 col 4 (coin) / spike_wall row 7 col "},
        {"one coin short",
         {"coins_then_wall"},
         27,
         false,
         "coins_then_wall row 9 col 4 (coin) / coins_then_wall row 7"},
        {"seam", {"low_exit", "high_entry"}, 0, true, "low_exit row 3 col 4 (coin)"},
    };
    for (const FailCase& fc : cases) {
        SearchOptions o;
        o.startMoney = fc.startMoney;
        const Climb c = climb(fc.files, o);
        EXPECT_FALSE(c.result.ok) << fc.name;
        EXPECT_FALSE(c.result.exhausted) << fc.name;
        EXPECT_EQ(c.result.fellShort, fc.fellShort) << fc.name;
        EXPECT_EQ(c.highest.rfind(fc.highest, 0), 0u) << fc.name << ": " << c.highest;
    }
}

TEST(MapcheckClimbSearch, ThirtyFiveCoinsPayForASpike) {
    // Seven coins below the wall: 28 brought along make 35 at the wall; the paid spike is
    // gone and the coins it bursts into catch the fall.
    SearchOptions o;
    o.startMoney = 28;
    const Climb paid = climb({"coins_then_wall"}, o);
    ASSERT_TRUE(paid.result.ok);
    EXPECT_EQ(paid.pathKinds.front(), Kind::Floor);
    EXPECT_EQ(paid.pathKinds.back(), Kind::Target);
    EXPECT_NE(std::find(paid.pathKinds.begin(), paid.pathKinds.end(), Kind::Spike),
              paid.pathKinds.end());
}

TEST(MapcheckClimbSearch, SteeringLimitDecides) {
    // Coins three rows apart, 180 points aside each time.
    SearchOptions slow;
    slow.maxTilt = 0.1f;
    EXPECT_FALSE(climb({"zigzag"}, slow).result.ok);
    EXPECT_TRUE(climb({"zigzag"}).result.ok);
}

TEST(MapcheckClimbSearch, SeamFixturesClimbAlone) {
    EXPECT_TRUE(climb({"low_exit"}).result.ok);
    EXPECT_TRUE(climb({"high_entry"}).result.ok);
    EXPECT_TRUE(climb({"high_entry", "low_exit"}).result.ok);
}

TEST(MapcheckClimbSearch, StateBudgetEndsTheSearch) {
    // The ladder climbs, but not within two states.
    SearchOptions o;
    o.maxStates = 2;
    const Climb c = climb({"ladder"}, o);
    EXPECT_FALSE(c.result.ok);
    EXPECT_TRUE(c.result.exhausted);
}

TEST(MapcheckClimbSearch, WaysThatCannotReachTheTargetEndWithoutExhaustingTheBudget) {
    // Nine empty rows stop every way through the second segment; the ways that cannot get
    // past them are left out once they can change nothing in the report, so the search
    // ends well within a budget far below what following them all would need.
    SearchOptions o;
    o.maxStates = 20000;
    const Climb c = climb({"ladder", "gap"}, o);
    EXPECT_FALSE(c.result.ok);
    EXPECT_FALSE(c.result.exhausted);
    EXPECT_TRUE(c.result.fellShort);
    EXPECT_EQ(c.highest.rfind("gap row 12 col 4 (coin)", 0), 0u) << c.highest;
}

}  // namespace
}  // namespace tools::mapcheck
