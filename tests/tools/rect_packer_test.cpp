/*
 * Checks the atlas packer on two levels: packRects places rectangles in a bin of given size, and
 * packAtlas adds padding and chooses the bin size up to a maximum. The parameterised tests run the
 * same geometric rules and a repeatability check over several sets of sizes. The single tests pin
 * the chosen size and the two ways packAtlas can fail.
 */
#include "tools/common/rect_packer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tools {
namespace {

struct PackCase {
    std::string name;
    std::vector<PixelSize> sizes;
    int padding;
    int maxSize;
};

// GoogleTest finds this by the argument's type and prints the name instead of the raw bytes of the
// case.
void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

// Sixty sizes from 8x6 up to 44x34, made by remainders rather than random numbers so that each run
// packs the same set: i = 1 gives 15x17.
std::vector<PixelSize> manySmall() {
    std::vector<PixelSize> v;
    for (int i = 0; i < 60; ++i) v.push_back({8 + (i * 7) % 37, 6 + (i * 11) % 29});
    return v;
}

class PackAtlasTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackAtlasTest, EveryRectKeepsItsSizeInsideTheBinWithPaddingToBorderAndNeighbours) {
    const PackCase& c = GetParam();
    auto layout = packAtlas(c.sizes, {c.padding, c.maxSize});
    ASSERT_TRUE(layout.ok()) << layout.error().message;
    // The rects come back in the order of the sizes. The loop below indexes both lists with i, so
    // a count that differs has to stop the test here.
    ASSERT_EQ(layout->rects.size(), c.sizes.size());
    EXPECT_LE(layout->size.w, c.maxSize);
    EXPECT_LE(layout->size.h, c.maxSize);
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        const PixelRect& r = layout->rects[i];
        EXPECT_EQ(r.w, c.sizes[i].w) << i;
        EXPECT_EQ(r.h, c.sizes[i].h) << i;
        EXPECT_GE(r.x, c.padding) << i;
        EXPECT_GE(r.y, c.padding) << i;
        EXPECT_LE(r.right() + c.padding, layout->size.w) << i;
        EXPECT_LE(r.bottom() + c.padding, layout->size.h) << i;
        // Grown by the padding, no rect may reach another one.
        const PixelRect grown{r.x - c.padding, r.y - c.padding, r.w + 2 * c.padding,
                              r.h + 2 * c.padding};
        for (std::size_t j = 0; j < c.sizes.size(); ++j) {
            // A grown rect covers its own rect and would report itself.
            if (j == i) continue;
            EXPECT_FALSE(overlaps(grown, layout->rects[j])) << i << " and " << j;
        }
    }
}

TEST_P(PackAtlasTest, SameInputGivesSamePlacement) {
    const PackCase& c = GetParam();
    auto a = packAtlas(c.sizes, {c.padding, c.maxSize});
    auto b = packAtlas(c.sizes, {c.padding, c.maxSize});
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a->size, b->size);
    EXPECT_EQ(a->rects, b->rects);
}

// In exact_fit two squares and three paddings take 2 + 60 + 2 + 60 + 2 = 126 of 128 pixels, so all
// four fit only as a 2 by 2 grid. The case names become test names, which allow only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackAtlasTest,
    ::testing::Values(PackCase{"single", {{40, 40}}, 2, 2048},
                      PackCase{"item_like",
                               {{40, 40},
                                {56, 56},
                                {40, 40},
                                {56, 56},
                                {60, 40},
                                {50, 56},
                                {100, 40},
                                {44, 44},
                                {52, 50}},
                               2,
                               2048},
                      PackCase{"many_small", manySmall(), 2, 2048},
                      PackCase{"wide_padding", manySmall(), 5, 2048},
                      PackCase{"no_padding", manySmall(), 0, 2048},
                      PackCase{"exact_fit", {{60, 60}, {60, 60}, {60, 60}, {60, 60}}, 2, 128},
                      PackCase{"tall_and_wide", {{500, 20}, {20, 500}, {300, 300}}, 2, 1024}),
    [](const auto& p) { return p.param.name; });

TEST(PackAtlas, PicksTheSmallestPowerOfTwoThatFits) {
    const std::vector<PixelSize> one{{40, 40}};
    // 40 plus a padding of 2 on both sides is 44: too much for 32, so 64 is the answer.
    auto layout = packAtlas(one, {2, 2048});
    ASSERT_TRUE(layout.ok());
    EXPECT_EQ(layout->size, (PixelSize{64, 64}));
}

TEST(PackAtlas, ReportsARectTooBigForTheMaximumAndNamesIt) {
    // 255 alone would fit in 256, but with its padding it needs 259. The message counts rects from
    // 0, so the second one is rect 1.
    const std::vector<PixelSize> sizes{{10, 10}, {255, 10}};
    auto layout = packAtlas(sizes, {2, 256});
    ASSERT_FALSE(layout.ok());
    EXPECT_NE(layout.error().message.find("rect 1 (255x10)"), std::string::npos)
        << layout.error().message;
}

TEST(PackAtlas, ReportsRectsThatDoNotFitTogether) {
    // Each square fits alone, but three in a row would need 3 * 60 + 4 * 2 = 188 of 128. The grid
    // holds four and the fifth has no place, which must give a different message from a single
    // rect that is too big.
    const std::vector<PixelSize> sizes(5, PixelSize{60, 60});
    auto layout = packAtlas(sizes, {2, 128});
    ASSERT_FALSE(layout.ok());
    EXPECT_NE(layout.error().message.find("do not fit together"), std::string::npos)
        << layout.error().message;
}

TEST(PackRects, RefusesWhatTheBinCannotHold) {
    const std::vector<PixelSize> sizes{{10, 10}, {10, 10}, {10, 10}};
    // packRects takes no padding, so three widths of 10 fill 30 exactly and one pixel less must be
    // refused.
    EXPECT_TRUE(packRects(sizes, {30, 10}).has_value());
    EXPECT_FALSE(packRects(sizes, {29, 10}).has_value());
}

}  // namespace
}  // namespace tools
