/*
 * Checks the random helpers, whose results depend only on the clock, and the arrays they work on.
 * Tests set the fake clock and then draw, so the same millisecond must give the same numbers and
 * different ones must spread over the range. DArray blocks come from array_new and go back through
 * freeArray.
 */
#include "game/world/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

#include "game/world/DArray.h"
#include "tests/game/GameTestSupport.h"

namespace {

class ToolsTest : public gametest::GameTest {
protected:
    // Splits milliseconds into seconds and microseconds: 5'000'123 becomes 5000 s and 123'456 us.
    // The extra 456 us must not affect any result.
    void atMillisecond(std::int64_t ms) { clock->time = {ms / 1000, (ms % 1000) * 1000 + 456}; }
};

TEST_F(ToolsTest, ClockSeedIsTheLow32BitsOfTheMillisecondClock) {
    clock->time = {1'700'000'000, 123'999};
    const std::int64_t ms = 1'700'000'000LL * 1000 + 123;
    // 1'700'000'000'123 does not fit in 32 bits; its low 32 bits read as a signed number are
    // -807'049'093, so seeds can be negative.
    EXPECT_EQ(Tools::clockSeed(), static_cast<std::int32_t>(static_cast<std::uint32_t>(ms)));
    clock->time = {2, 5'000};
    EXPECT_EQ(Tools::clockSeed(), 2005);
}

TEST_F(ToolsTest, DrawsStayInTheirRangeAndReachEveryValue) {
    struct Case {
        int low, high;
    };
    for (Case c : {Case{0, 0}, Case{0, 5}, Case{3, 7}, Case{0, 28}}) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        std::set<int> seen;
        for (int ms = 0; ms < 400; ++ms) {
            atMillisecond(1'000'000 + ms * 7);
            const int v = Tools::getRandomWithTime(c.low, c.high);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            seen.insert(v);
        }
        // Both ends are inclusive, so 3..7 must produce five different values and 0..0 exactly
        // one.
        EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low + 1);
    }
}

TEST_F(ToolsTest, CallsWithinOneMillisecondAgree) {
    atMillisecond(5'000'123);
    const int a = Tools::getRandomWithTime(0, 1000);
    // 123'456 us becomes 123'856 us, still millisecond 123.
    clock->time.microseconds += 400;  // same millisecond
    EXPECT_EQ(Tools::getRandomWithTime(0, 1000), a);
    std::vector<int> first(10), second(10);
    Tools::getRandomArray(0, 100, first.data(), 10);
    Tools::getRandomArray(0, 100, second.data(), 10);
    EXPECT_EQ(first, second);
}

TEST_F(ToolsTest, ShuffleIsAPermutationInTheMemoryPassedIn) {
    std::set<std::vector<int>> orders;
    for (int run = 0; run < 5; ++run) {
        atMillisecond(9'000'000 + run * 31);
        int* values = static_cast<int*>(DArray::array_new(sizeof(int), 29));
        std::iota(values, values + 29, 1);
        // The shuffle works in place and returns the pointer it was given, so there is no second
        // block to free.
        EXPECT_EQ(Tools::getRandomArrayInArray(values, 29), values);
        std::vector<int> order(values, values + 29);
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> expected(29);
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(sorted, expected);
        orders.insert(order);
        DArray::freeArray(values);
    }
    // One order could repeat by chance, so the test only asks that five clock readings give at
    // least two different orders.
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(ToolsTest, ShuffleOfOneValueAndOfNone) {
    int one[] = {42};
    Tools::getRandomArrayInArray(one, 1);
    EXPECT_EQ(one[0], 42);
    EXPECT_EQ(Tools::getRandomArrayInArray(nullptr, 0), nullptr);
}

// Generator outputs within 64 of 2^31 become 1.0 in single precision; these clock seeds meet
// one as the 20th and as the 21st draw (the one that picks among the 20 candidates).
TEST_F(ToolsTest, TheGeneratorsLargestOutputsStayInsideTheRange) {
    atMillisecond(1'511'986);
    int out[20] = {};
    Tools::getRandomArray(0, 6, out, 20);
    // Here the upper bound is exclusive, unlike in getRandomWithTime. A draw of 1.0 would scale to
    // 6, so the last value has to be held at 5.
    for (int v : out) EXPECT_LT(v, 6);
    EXPECT_EQ(out[19], 5);
    // With this seed the draw of 1.0 picks the candidate: 1.0 * 20 would be index 20, one past the
    // last of the 20.
    atMillisecond(7'691'672);
    for (int high : {0, 5, 28}) {
        const int v = Tools::getRandomWithTime(0, high);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, high);
    }
}

TEST(DArray, LengthPrefixedBlocks) {
    // A count of zero or less gives null, and the other functions must accept that null: length 0,
    // and nothing done on freeing or setting.
    EXPECT_EQ(DArray::array_new(4, 0), nullptr);
    EXPECT_EQ(DArray::array_new(4, -3), nullptr);
    EXPECT_EQ(DArray::getLenght(nullptr), 0);
    DArray::freeArray(nullptr);
    DArray::setLenght(nullptr, 5);

    auto* a = static_cast<int*>(DArray::array_new(sizeof(int), 29));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(DArray::getLenght(a), 29);
    // The elements start out as zero, so a caller may read them before writing.
    EXPECT_TRUE(std::all_of(a, a + 29, [](int v) { return v == 0; }));
    DArray::freeArray(a);
}

}  // namespace
