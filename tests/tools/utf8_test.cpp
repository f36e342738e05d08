/*
 * Checks decodeUtf8 against a table of byte strings, each of which must either decode to a given
 * UTF-32 text or be refused. Each row runs as its own test, named after its `name` field, so names
 * must be unique and use only letters, digits and underscores.
 */
#include "tools/common/utf8.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

struct Utf8Case {
    std::string name;
    std::string input;
    bool ok;
    std::u32string expected;
};

// GoogleTest finds this through the namespace of Utf8Case, so it must stay beside the struct.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, DecodesOrRefuses) {
    const Utf8Case& c = GetParam();
    auto out = decodeUtf8(c.input);
    ASSERT_EQ(out.ok(), c.ok) << (out.ok() ? "" : out.error().message);
    if (c.ok) {
        EXPECT_EQ(*out, c.expected);
    }
}

// The em_dash input is split into two literals because a hex escape swallows every hex digit after
// it, and the 'b' would be read as part of \x94.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Test,
                         ::testing::Values(Utf8Case{"ascii", "Go!", true, U"Go!"},
                                           Utf8Case{"em_dash",
                                                    "a\xE2\x80\x94"
                                                    "b",
                                                    true, U"a\u2014b"},
                                           Utf8Case{"four_bytes", "\xF0\x9F\x98\x80", true,
                                                    U"\U0001F600"},
                                           Utf8Case{"truncated", "\xE2\x80", false, U""},
                                           Utf8Case{"bad_continuation", "\xC3\x28", false, U""},
                                           Utf8Case{"overlong", "\xC0\xAF", false, U""},
                                           Utf8Case{"surrogate", "\xED\xA0\x80", false, U""},
                                           Utf8Case{"stray_continuation", "\x80", false, U""}),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace tools
