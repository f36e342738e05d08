/*
 * Reads fixture maps into segments and checks the order and places of their items, then the
 * message for each kind of broken map. A read returns a list of problems and an optional segment,
 * and the tests look at the problems first.
 */
#include "tools/mapcheck/segment.h"

#include <gtest/gtest.h>

#include "tests/tools/mapcheck/fixture.h"

namespace tools::mapcheck {
namespace {

TEST(MapcheckSegment, ReadsItemsInTheGamesOrderAndPlaces) {
    const SegmentRead r =
        readSegment(test::fixtureFiles(), "zigzag.tmx", "zigzag", test::gameSizes());
    // The message after the check is evaluated only on failure, so front() isn't called on an
    // empty list.
    ASSERT_TRUE(r.problems.empty()) << r.problems.front();
    ASSERT_TRUE(r.segment);
    const Segment& s = *r.segment;
    EXPECT_EQ(s.label, "zigzag");
    EXPECT_EQ(s.rows, 16);
    // Stops the test on a wrong count, since the loop below indexes the six expected places by
    // item.
    ASSERT_EQ(s.items.size(), 6u);
    // Column by column from the left, each from the top row down.
    const int expected[][2] = {{0, 6}, {0, 15}, {3, 3}, {3, 12}, {6, 0}, {6, 9}};
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        EXPECT_EQ(s.items[i].column, expected[i][0]) << i;
        EXPECT_EQ(s.items[i].row, expected[i][1]) << i;
        EXPECT_EQ(s.items[i].kind, Kind::Coin);
    }
    // px = column x 60, py = 960 - row x 60: the bottom row sits at 60.
    EXPECT_FLOAT_EQ(s.items[1].px, 0);
    EXPECT_FLOAT_EQ(s.items[1].py, 60);
    EXPECT_FLOAT_EQ(s.items[4].px, 360);
    EXPECT_FLOAT_EQ(s.items[4].py, 960);
    EXPECT_FLOAT_EQ(s.items[4].image.width, 40);
}

struct FaultCase {
    const char* file;
    const char* message;
};

TEST(MapcheckSegment, StaticFaultsNameTheFileAndTheFault) {
    const FaultCase cases[] = {
        {"no_imgname.tmx", "MAPCHECK: no_imgname.tmx: tile (3, 5) has no imgname"},
        {"unknown_name.tmx",
         "MAPCHECK: unknown_name.tmx: tile (2, 4) names 'goldbar', which is no item"},
        {"wide_item.tmx",
         "MAPCHECK: wide_item.tmx: tile (8, 5): taizi is 100 points wide and sticks out of the "
         "screen (480 + 100 > 540)"},
        {"tall.tmx",
         "MAPCHECK: tall.tmx: map is 18 rows of 60 (1080 points); the game expects 16 rows (960 "
         "points): its rows "
         "below the 16th would appear inside the visible screen when it is placed"},
        {"narrow.tmx",
         "MAPCHECK: narrow.tmx: map is 8 columns of 60 (480 points wide); the screen is 540"},
        {"no_layer.tmx", "MAPCHECK: no_layer.tmx: layer itemground not found"},
        {"broken.tmx", "MAPCHECK: TMX: broken.tmx: "},
        {"missing.tmx", "MAPCHECK: FS: missing.tmx: not found"},
    };
    for (const FaultCase& c : cases) {
        const SegmentRead r = readSegment(test::fixtureFiles(), c.file, "x", test::gameSizes());
        // Exactly one problem is expected, so one fault must not set off follow-up messages. An
        // empty list ends the test before front() is reached.
        ASSERT_EQ(r.problems.size(), 1u) << c.file;
        // Compares the start of the message only, which leaves the parser's own wording after
        // "broken.tmx: " open.
        EXPECT_EQ(r.problems.front().rfind(c.message, 0), 0u) << r.problems.front();
    }
}

}  // namespace
}  // namespace tools::mapcheck
