#include "engine/core/from_chars.h"

#include <gtest/gtest.h>

#include <string_view>
#include <system_error>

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
