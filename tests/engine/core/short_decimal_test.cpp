/*
 * Checks eng::readShortDecimal bit for bit against the C library's strtod. Each test feeds text to
 * the reader: random decimals and chosen rounding cases go through expectAsStrtod, which compares
 * the value and the place where reading stopped. The last test holds the other half of the
 * contract: text beyond the reader's limits is refused and the caller's value stays as it was.
 */
#include "engine/core/short_decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "engine/core/bit_cast.h"

namespace {

// Comparing bits instead of values keeps 0 and -0 apart, which == would treat as equal.
std::uint64_t bitsOf(double v) { return eng::bitCast<std::uint64_t>(v); }

// What the correctly rounded strtod of the C library reads from `text`.
std::uint64_t strtodBits(const std::string& text) {
    return bitsOf(std::strtod(text.c_str(), nullptr));
}

// `after` is what follows the number in the buffer: reading must stop exactly where `text` ends,
// whatever comes next.
void expectAsStrtod(const std::string& text, const std::string& after = "") {
    const std::string full = text + after;
    double v = 0;
    const char* end = nullptr;
    ASSERT_TRUE(eng::readShortDecimal(full.data(), full.data() + full.size(), v, end)) << full;
    EXPECT_EQ(end, full.data() + text.size()) << full;
    EXPECT_EQ(bitsOf(v), strtodBits(text)) << full;
}

TEST(ShortDecimalTest, ReadsAsStrtodDoes) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 40000; ++i) {
        // m times 10^power, up to 19 digits, written with `fraction` of them after the point.
        const std::uint64_t m = (rng() % 9'999'999'999'999'999'999ULL + 1) >> (rng() % 60);
        const std::string digits = std::to_string(m);
        // Gives -27 to 19, the same powers of ten that the fixed cases below reach with 1e-27 and
        // 9999999999999999999e19.
        const int power = static_cast<int>(rng() % 47) - 27;
        const std::size_t fraction = rng() % (digits.size() + 1);
        std::string text = (rng() % 2 ? "-" : "") + digits.substr(0, digits.size() - fraction);
        // With all digits after the point the whole part is empty, and the reader refuses a
        // leading point, so a 0 goes in front.
        if (fraction == digits.size()) text += "0";
        if (fraction > 0) text += "." + digits.substr(digits.size() - fraction);
        // Adding `fraction` undoes the shift of the point: m = 1234, power 3 and two fraction
        // digits give 12.34e5, which is still 1234e3. A zero exponent is left out, so plain
        // decimals are covered too.
        if (const int e = power + static_cast<int>(fraction); e != 0)
            text += (rng() % 2 ? "e" : "E") + std::to_string(e);
        expectAsStrtod(text, i % 3 ? "" : ",");
    }
}

// Halfway between two doubles (ties go to the even one), just off halfway, and the values a
// recorder writes with 17 digits.
TEST(ShortDecimalTest, RoundsHalfwayCasesAsStrtodDoes) {
    // Above 2^53 doubles are 2 apart: 9007199254740993 lies midway and goes down to ...992, while
    // ...995 goes up to ...996.
    const char* cases[] = {"9007199254740993",
                           "9007199254740995",
                           "9007199254740993.5",
                           "18014398509481987",
                           "18014398509481986",
                           "1.000000000000000111",
                           "0.1",
                           "0.30000000000000004",
                           "0.012803948422849973",
                           "-0.09281805013271234",
                           "1.7976931348623157e19",
                           "2.2250738585072014e-11",
                           "9999999999999999999",
                           "9999999999999999999e19",
                           "1e-27",
                           "5e-27",
                           "0",
                           "-0",
                           "0.000",
                           "00012",
                           "18446744073709551.5",
                           "1.000000000000000112"};
    for (const char* c : cases) expectAsStrtod(c);
    expectAsStrtod("0", "x10");  // as from_chars: the 0, then it stops
}

TEST(ShortDecimalTest, LeavesTheRestToAnotherPath) {
    // Twenty digits are one too many, and the limit on the power counts the fraction: 0.1e-27 is 1
    // times 10^-28, as out of reach as 1e-28.
    const std::string_view beyond[] = {"12345678901234567890",
                                       "1e20",
                                       "1e-28",
                                       "0.1e-27",
                                       "1.",
                                       ".5",
                                       "1e",
                                       "1e+",
                                       "1e5.5",
                                       "1e2e",
                                       "inf",
                                       "+1",
                                       "",
                                       "-"};
    for (std::string_view b : beyond) {
        double v = 7.0;
        const char* end = nullptr;
        EXPECT_FALSE(eng::readShortDecimal(b.data(), b.data() + b.size(), v, end)) << b;
        EXPECT_EQ(v, 7.0) << b;
    }
}

}  // namespace
