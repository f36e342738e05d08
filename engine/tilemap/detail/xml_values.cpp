/*
 * Converts text to an integer or a finite real, ignoring outer blanks and one leading plus sign,
 * and gives nullopt unless the remaining text is used up in full.
 */
#include "engine/tilemap/detail/xml_values.h"

#include <charconv>
#include <cmath>

#include "engine/core/from_chars.h"

namespace eng::tmx {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::int64_t> parseInt(std::string_view text) {
    std::string_view t = trim(text);
    // std::from_chars doesn't accept a plus sign.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    // Plain digits, too few to overflow: the usual attribute, read without from_chars.
    if (!t.empty() && t.size() <= 18) {
        // Eighteen digits stay below the int64 limit of about 9.2e18.
        std::int64_t v = 0;
        size_t i = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') v = v * 10 + (t[i++] - '0');
        // A minus sign or any other character stops the loop early, and from_chars below then
        // decides, so "-5" is read there.
        if (i == t.size()) return v;
    }
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<double> parseReal(std::string_view text) {
    std::string_view t = trim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    auto [p, ec] = eng::fromChars(t.data(), t.data() + t.size(), v);
    // The isfinite test turns away infinity and NaN even if the parse accepts them.
    if (t.empty() || ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace eng::tmx
