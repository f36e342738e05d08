/*
 * Checks set operations on hero positions grouped by the move the hero is making. Union and
 * subtraction work within one move, while masking and removal by a plain position set cut across
 * the moves.
 */
#include "tools/mapcheck/hero_positions.h"

#include <gtest/gtest.h>

namespace tools::mapcheck {
namespace {

HeroPositions held(std::initializer_list<std::pair<int, PosSet>> classes) {
    HeroPositions p;
    p.held = true;
    for (const auto& [move, set] : classes) p.add(move, set);
    return p;
}

TEST(MapcheckHeroPositions, HeldMovesStayApart) {
    HeroPositions a = held({{3, PosSet::range(10, 20)}, {-2, PosSet::range(100, 110)}});
    ASSERT_EQ(a.classes.size(), 2u);
    EXPECT_EQ(a.classes[0].move, -2);  // kept in move order
    EXPECT_EQ(a.all(), PosSet::range(10, 20) | PosSet::range(100, 110));

    // Only the same move is taken away: position 15 moving by 3 is not position 15 standing.
    a.subtract(held({{3, PosSet::range(15, 30)}, {0, PosSet::range(100, 110)}}));
    EXPECT_EQ(a.all(), PosSet::range(10, 14) | PosSet::range(100, 110));

    // Move 3 grows from 10..14 to 10..16 and move 7 is new, which makes three classes with -2. The
    // mask to 0..50 then drops the -2 class at 100..110.
    a.unite(held({{3, PosSet::range(15, 16)}, {7, PosSet::range(1, 2)}}));
    EXPECT_EQ(a.classes.size(), 3u);
    const HeroPositions m = a.masked(PosSet::range(0, 50));
    EXPECT_TRUE(m.held);
    EXPECT_EQ(m.all(), PosSet::range(1, 2) | PosSet::range(10, 16));
    a.remove(PosSet::all());
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(a.classes.empty());
}

}  // namespace
}  // namespace tools::mapcheck
