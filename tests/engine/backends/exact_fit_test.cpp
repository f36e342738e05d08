/*
 * Checks the arithmetic that fits a 540x960 design to a window: a separate scale for x and y, the
 * y flip between design and logical space, and the window size picked for a given display. The
 * functions work on plain sizes, so the tests open no window.
 */
#include "engine/backends/sdl/exact_fit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace eng {
namespace {

TEST(ExactFit, EachAxisScalesOnItsOwn) {
    const Size design{540, 960};
    EXPECT_EQ(exactFitScale({540, 960}, design), (Vec2{1, 1}));
    EXPECT_EQ(exactFitScale({1080, 960}, design), (Vec2{2, 1}));
    EXPECT_EQ(exactFitScale({270, 1920}, design), (Vec2{0.5f, 2}));
    // An empty window gives scale 1, not 0.
    EXPECT_EQ(exactFitScale({0, 0}, design), (Vec2{1, 1}));
}

TEST(ExactFit, DesignAndLogicalSpaceAreMirroredInY) {
    const Size design{540, 960};
    EXPECT_EQ(designToLogical({0, 0}, design), (Vec2{0, 960}));
    EXPECT_EQ(designToLogical({100, 900}, design), (Vec2{100, 60}));
    EXPECT_EQ(logicalToDesign(designToLogical({12, 34}, design), design), (Vec2{12, 34}));
}

struct FitCase {
    Size usable;
    Size expected;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.usable.width << "x" << c.usable.height;
}

class FitToDisplay : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToDisplay, KeepsTheDesignAspectWithin85Percent) {
    // 85% of 1920x1040 is 1632x884, and 884 * 540 / 960 = 497.25 gives 497. Fractions are cut, not
    // rounded: 1013.6 becomes 1013.
    const Size got = fitToDisplay(GetParam().usable, {540, 960});
    EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FitToDisplay,
    ::testing::Values(FitCase{{1920, 1040}, {497, 884}},  // landscape: height decides
                      FitCase{{3840, 2120}, {1013, 1802}},
                      FitCase{{600, 2000}, {510, 906}},  // tall and narrow: width decides
                      FitCase{{0, 0}, {540, 960}}));     // nothing known: design size

}  // namespace
}  // namespace eng
