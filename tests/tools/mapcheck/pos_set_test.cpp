/*
 * Checks a set of whole hero positions from 0 to 540: moving it, spreading it by a reach and
 * building ranges. Moves wrap at the screen's sides, while ranges are cut off there.
 */
#include "tools/mapcheck/pos_set.h"

#include <gtest/gtest.h>

namespace tools::mapcheck {
namespace {

struct MoveCase {
    int x, dx, expected;
};

// The game: x + dx at or past 540 comes in at x + dx - 540, at or below 0 at x + dx + 540.
TEST(MapcheckPosSet, MovesWrapLikeTheHero) {
    // 530 + 15 = 545 comes in at 5, and 5 - 6 = -1 comes in at 539. The borders swap even without
    // a move: 540 becomes 0 and 0 becomes 540.
    const MoveCase cases[] = {
        {270, 15, 285}, {270, -15, 255}, {539, 1, 0},  {540, 0, 0},    {530, 15, 5},
        {0, 0, 540},    {5, -5, 540},    {5, -6, 539}, {10, -15, 535}, {1, 0, 1},
    };
    for (const MoveCase& c : cases) {
        PosSet s;
        s.set(c.x);
        const PosSet moved = s.shifted(c.dx);
        EXPECT_EQ(moved.count(), 1u) << c.x << " + " << c.dx;
        EXPECT_TRUE(moved.test(c.expected)) << c.x << " + " << c.dx << " -> " << moved.lowest();
    }
}

TEST(MapcheckPosSet, SpreadCoversEveryMoveUpToTheReach) {
    PosSet s;
    s.set(270);
    const PosSet spread = s.spread(15);
    EXPECT_EQ(spread, PosSet::range(255, 285));

    PosSet edge;
    edge.set(5);
    const PosSet wrapped = edge.spread(15);
    // 5 - 15 .. 5 + 15: -10..0 come in at 530..540, 1..20 stay.
    EXPECT_EQ(wrapped, PosSet::range(1, 20) | PosSet::range(530, 540));
    EXPECT_EQ(PosSet::all().spread(15), PosSet::all());
}

TEST(MapcheckPosSet, RangesClipToTheScreen) {
    EXPECT_EQ(PosSet::range(-20, 10), PosSet::range(0, 10));
    // Both ends belong to a range, so 530..540 holds 11 positions and the full set 541. A range
    // whose end lies before its start is empty.
    EXPECT_EQ(PosSet::range(530, 600).count(), 11u);
    EXPECT_TRUE(PosSet::range(12, 11).none());
    EXPECT_EQ(PosSet::all().count(), 541u);
    EXPECT_EQ(PosSet::range(63, 130).lowest(), 63);
    EXPECT_EQ(PosSet::range(63, 130).highest(), 130);
    EXPECT_TRUE(PosSet::range(40, 50).isSubsetOf(PosSet::range(0, 100)));
    EXPECT_FALSE(PosSet::range(40, 150).isSubsetOf(PosSet::range(0, 100)));
}

}  // namespace
}  // namespace tools::mapcheck
