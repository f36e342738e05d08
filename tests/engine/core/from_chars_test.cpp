#include "engine/core/from_chars.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/bit_cast.h"

// The same answers as the standard's from_chars in every build: the web build's C library
// takes a stand-in path that must refuse what strtod alone would accept.
TEST(FromCharsTest, ReadsAndRefusesAsTheStandardDoes) {
    struct Case {
        std::string_view text;
        std::errc ec;
        std::size_t used;
        double value;
    };
    const Case cases[] = {
        {"1.5", std::errc(), 3, 1.5},
        {"-0.25e2", std::errc(), 7, -25.0},
        {".5", std::errc(), 2, 0.5},
        {"12abc", std::errc(), 2, 12.0},
        {"3 4", std::errc(), 1, 3.0},
        {"0x10", std::errc(), 1, 0.0},
        {"1e400", std::errc::result_out_of_range, 5, 7.0},
        {"", std::errc::invalid_argument, 0, 7.0},
        {" 1", std::errc::invalid_argument, 0, 7.0},
        {"+1", std::errc::invalid_argument, 0, 7.0},
        {"-", std::errc::invalid_argument, 0, 7.0},
        {"abc", std::errc::invalid_argument, 0, 7.0},
    };
    for (const Case& c : cases) {
        double v = 7.0;
        const auto [end, ec] = eng::fromChars(c.text.data(), c.text.data() + c.text.size(), v);
        EXPECT_EQ(ec, c.ec) << c.text;
        if (ec != std::errc::invalid_argument) {
            EXPECT_EQ(static_cast<std::size_t>(end - c.text.data()), c.used) << c.text;
        }
        EXPECT_EQ(v, c.value) << c.text;
    }
    // Only the given range is read, never past it.
    const char digits[] = "2.75";
    double v = 0;
    EXPECT_EQ(eng::fromChars(digits, digits + 2, v).ec, std::errc());
    EXPECT_EQ(v, 2.0);
}

// The one-operation path reads exactly what the C library's correctly rounded strtod reads, and
// leaves what lies beyond its bounds to the other path.
TEST(FromCharsTest, ExactDecimalsReadAsStrtodDoes) {
    std::mt19937_64 rng(11);
    const std::uint64_t maxExact = std::uint64_t{1} << 53;
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t m = rng() % (maxExact + 1) >> (rng() % 50);
        const std::string digits = std::to_string(m);
        // m times 10^power, written with `fraction` of its digits after the point.
        const int power = static_cast<int>(rng() % 45) - 22;
        const std::size_t fraction = rng() % (digits.size() + 1);
        std::string text = (rng() % 2 ? "-" : "") + digits.substr(0, digits.size() - fraction);
        if (fraction == digits.size()) text += "0";
        if (fraction > 0) text += "." + digits.substr(digits.size() - fraction);
        if (const int e = power + static_cast<int>(fraction); e != 0)
            text += (rng() % 2 ? "e" : "E") + std::to_string(e);
        const std::string full = text + (i % 3 ? "" : ",");
        double v = 0;
        const char* end = nullptr;
        const bool read =
            eng::detail::readExactDecimal(full.data(), full.data() + full.size(), v, end);
        ASSERT_TRUE(read) << full;
        EXPECT_EQ(end, full.data() + text.size()) << full;
        EXPECT_EQ(eng::bitCast<std::uint64_t>(v),
                  eng::bitCast<std::uint64_t>(std::strtod(text.c_str(), nullptr)))
            << full;
    }
    const std::string_view beyond[] = {"9007199254740993",
                                       "1e23",
                                       "1e-23",
                                       "0.1e-22",
                                       "12345678901234567890",
                                       "1.",
                                       ".5",
                                       "1e",
                                       "1e+",
                                       "1e5.5",
                                       "inf",
                                       "+1",
                                       "",
                                       "-"};
    for (std::string_view b : beyond) {
        double v = 7.0;
        const char* end = nullptr;
        EXPECT_FALSE(eng::detail::readExactDecimal(b.data(), b.data() + b.size(), v, end)) << b;
        EXPECT_EQ(v, 7.0) << b;
    }
}
