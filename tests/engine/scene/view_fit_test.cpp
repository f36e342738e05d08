/*
 * Checks the geometry that places a 540x960 design area in a window of another size, and the
 * mappings between window pixels, design points and logical points. screenFit stretches shapes
 * close to the design's and puts bars round the others, while exactFit scales each axis by itself.
 * The pixel tests feed the result of screenFit into pixelToDesign and designToPixel, so they cover
 * both the fit and its inverse. fitToDisplay is checked separately, as it picks a window size for
 * a display. Most cases are tables of inputs and expected results.
 */
#include "engine/scene/view_fit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace eng {
namespace {

constexpr Size kDesign{540, 960};

// The expected value lists left, top, width, height, the scale per axis and whether there are
// bars.
struct FitCase {
    const char* name;
    Size target;
    ViewFit expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of the struct's raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class ScreenFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFit, StretchesNear916AndLetterboxesTheRest) {
    const FitCase& c = GetParam();
    const ViewFit got = screenFit(c.target, kDesign);
    EXPECT_EQ(got.letterboxed, c.expected.letterboxed);
    EXPECT_FLOAT_EQ(got.left, c.expected.left);
    EXPECT_FLOAT_EQ(got.top, c.expected.top);
    EXPECT_FLOAT_EQ(got.width, c.expected.width);
    EXPECT_FLOAT_EQ(got.height, c.expected.height);
    EXPECT_FLOAT_EQ(got.scale.x, c.expected.scale.x);
    EXPECT_FLOAT_EQ(got.scale.y, c.expected.scale.y);
}

// The limit is a ratio of 1.25 between the two axis scales, inclusive: 675 / 540 = 1.25 still
// stretches, 676 / 540 does not. Past it, the area keeps the design's shape in whole pixels: at
// 1920x1080 the width is 1080 * 540 / 960 = 607.5, rounded to 608, and the left bar is (1920 -
// 608) / 2 = 656. An odd remainder rounds the bar down: (1000 - 563) / 2 gives 218. Rounding is
// also why the two scales can differ slightly when letterboxed.
INSTANTIATE_TEST_SUITE_P(
    Targets, ScreenFit,
    ::testing::Values(
        FitCase{"exactly_9_16", {1080, 1920}, {0, 0, 1080, 1920, {2, 2}, false}},
        FitCase{"design_size", {540, 960}, {0, 0, 540, 960, {1, 1}, false}},
        FitCase{"near_9_16_wider", {600, 960}, {0, 0, 600, 960, {600 / 540.f, 1}, false}},
        FitCase{"phone_9_19_5", {1080, 2340}, {0, 0, 1080, 2340, {2, 2340 / 960.f}, false}},
        FitCase{"limit_wide", {675, 960}, {0, 0, 675, 960, {1.25f, 1}, false}},
        FitCase{"just_past_limit", {676, 960}, {68, 0, 540, 960, {1, 1}, true}},
        FitCase{"landscape", {1920, 1080}, {656, 0, 608, 1080, {608 / 540.f, 1080 / 960.f}, true}},
        FitCase{"square", {1000, 1000}, {218, 0, 563, 1000, {563 / 540.f, 1000 / 960.f}, true}},
        FitCase{"very_tall", {540, 2000}, {0, 520, 540, 960, {1, 1}, true}},
        FitCase{"odd_sizes", {801, 601}, {231, 0, 338, 601, {338 / 540.f, 601 / 960.f}, true}},
        FitCase{"one_pixel_high", {100, 1}, {49, 0, 1, 1, {1 / 540.f, 1 / 960.f}, true}},
        FitCase{"zero_width", {0, 960}, {0, 0, 0, 0, {1, 1}, false}},
        FitCase{"zero_both", {0, 0}, {0, 0, 0, 0, {1, 1}, false}},
        FitCase{"negative", {-5, 100}, {0, 0, 0, 0, {1, 1}, false}}));

// One zero side is enough to make the design empty; the result then equals a default ViewFit.
TEST(ScreenFit, EmptyDesignIsTheIdentity) {
    EXPECT_EQ(screenFit({800, 600}, {0, 0}), ViewFit{});
    EXPECT_EQ(exactFit({800, 600}, {540, 0}), ViewFit{});
}

TEST(ExactFit, EachAxisScalesOnItsOwnWhateverTheShape) {
    EXPECT_EQ(exactFit({540, 960}, kDesign).scale, (Vec2{1, 1}));
    EXPECT_EQ(exactFit({1080, 960}, kDesign).scale, (Vec2{2, 1}));
    EXPECT_EQ(exactFit({270, 1920}, kDesign).scale, (Vec2{0.5f, 2}));
    EXPECT_FALSE(exactFit({1920, 1080}, kDesign).letterboxed);
    EXPECT_EQ(exactFit({0, 0}, kDesign).scale, (Vec2{1, 1}));
}

// A click maps back onto what was drawn there: corners of the design area, its centre, and
// points in the bars (outside the design area, so no button sits there).
struct MapCase {
    const char* name;
    Size target;
    Vec2 pixel;
    Vec2 design;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class PixelToDesign : public ::testing::TestWithParam<MapCase> {};

TEST_P(PixelToDesign, LandsOnWhatIsDrawnAndRoundTrips) {
    const MapCase& c = GetParam();
    const ViewFit fit = screenFit(c.target, kDesign);
    const Vec2 d = pixelToDesign(fit, c.pixel, kDesign);
    EXPECT_NEAR(d.x, c.design.x, 0.01) << "x";
    EXPECT_NEAR(d.y, c.design.y, 0.01) << "y";
    const Vec2 back = designToPixel(fit, d, kDesign);
    EXPECT_NEAR(back.x, c.pixel.x, 0.01);
    EXPECT_NEAR(back.y, c.pixel.y, 0.01);
}

// Pixel y grows downwards and design y upwards, so pixel row 0 of an unbarred window is design y
// 960. For landscape_centre the scales are 608 / 540 and 1.125: x = (960 - 656) / (608 / 540) =
// 270 and y = 960 - 540 / 1.125 = 480. Points in the bars are not clamped: tall_top_bar gives 960
// + 520 = 1480.
INSTANTIATE_TEST_SUITE_P(
    Clicks, PixelToDesign,
    ::testing::Values(MapCase{"top_left", {540, 960}, {0, 0}, {0, 960}},
                      MapCase{"bottom_middle", {540, 960}, {270, 960}, {270, 0}},
                      MapCase{"stretched_centre", {600, 960}, {300, 480}, {270, 480}},
                      MapCase{"landscape_area_left", {1920, 1080}, {656, 0}, {0, 960}},
                      MapCase{"landscape_area_right", {1920, 1080}, {1264, 1080}, {540, 0}},
                      MapCase{"landscape_centre", {1920, 1080}, {960, 540}, {270, 480}},
                      MapCase{"left_bar", {1920, 1080}, {0, 540}, {-656 / (608 / 540.f), 480}},
                      MapCase{"tall_top_bar", {540, 2000}, {270, 0}, {270, 1480}},
                      MapCase{"tall_area_top", {540, 2000}, {100, 520}, {100, 960}}));

// Both directions are the same flip, y to 960 - y, so 900 becomes 60 and applying both returns the
// starting point.
TEST(ViewFit, DesignAndLogicalSpaceAreMirroredInY) {
    EXPECT_EQ(designToLogical({0, 0}, kDesign), (Vec2{0, 960}));
    EXPECT_EQ(designToLogical({100, 900}, kDesign), (Vec2{100, 60}));
    EXPECT_EQ(logicalToDesign(designToLogical({12, 34}, kDesign), kDesign), (Vec2{12, 34}));
}

struct DisplayCase {
    Size usable;
    Size expected;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.usable.width << "x" << c.usable.height;
}

class FitToDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(FitToDisplay, KeepsTheDesignAspectWithin85Percent) {
    EXPECT_EQ(fitToDisplay(GetParam().usable, kDesign), GetParam().expected);
}

// The side that decides takes 85% of the display and the other follows from 9:16, with fractions
// cut off: 1040 * 0.85 = 884 and 884 * 540 / 960 = 497.25, so 497. For 600x2000 the width decides:
// 510, then 906.67 becomes 906.
INSTANTIATE_TEST_SUITE_P(
    Displays, FitToDisplay,
    ::testing::Values(DisplayCase{{1920, 1040}, {497, 884}},  // landscape: height decides
                      DisplayCase{{3840, 2120}, {1013, 1802}},
                      DisplayCase{{600, 2000}, {510, 906}},  // tall and narrow: width decides
                      DisplayCase{{0, 0}, {540, 960}}));     // nothing known: design size

}  // namespace
}  // namespace eng
