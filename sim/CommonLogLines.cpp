/*
 * Matches a line against two fixed layouts by eating it from the front: each small reader removes
 * what it matched from the view and answers false at a mismatch. The line readers chain them with
 * ||, so the order of the calls is the order of the text, and `out` is written only after the last
 * check has passed. They take the line by value, so a failed tilt reading leaves the whole line
 * for the clock reading.
 */
#include "sim/CommonLogLines.h"

#include <cmath>
#include <cstdint>

#include "engine/core/from_chars.h"

namespace sim {
namespace {

// Integers of up to 18 digits cannot overflow 64 bits; longer ones go to the full reader.
constexpr int kMaxDigits = 18;

// `substr` cuts its length to what is left, so a view shorter than the literal compares unequal.
// On false the view has not moved.
bool take(std::string_view& s, std::string_view literal) {
    if (s.substr(0, literal.size()) != literal) return false;
    s.remove_prefix(literal.size());
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A JSON integer without sign: "0" or no leading zero.
bool digits(std::string_view& s, std::uint64_t& out) {
    std::size_t n = 0;
    // A long run of digits may wrap `v`. Unsigned wrapping is defined, and the length check below
    // drops that value before it reaches `out`.
    std::uint64_t v = 0;
    while (n < s.size() && isDigit(s[n])) v = v * 10 + static_cast<std::uint64_t>(s[n++] - '0');
    if (n == 0 || n > kMaxDigits || (s[0] == '0' && n > 1)) return false;
    s.remove_prefix(n);
    out = v;
    return true;
}

// The minus sign is gone from `s` even when no digits follow, so a caller must give up on false.
// With at most 18 digits both signs fit in 64 bits.
bool integer(std::string_view& s, std::int64_t& out) {
    const bool negative = take(s, "-");
    std::uint64_t v = 0;
    if (!digits(s, v)) return false;
    out = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    return true;
}

// A JSON number as nlohmann's reader gives it as a double: an integer token (no fraction, no
// exponent) through its 64-bit integer, so "-0" is +0; any other token correctly rounded.
bool number(std::string_view& s, double& out) {
    // The token is walked on a copy, so `s` stays whole until its end and its kind are known.
    std::string_view t = s;
    take(t, "-");
    std::uint64_t whole = 0;
    if (!digits(t, whole)) return false;
    bool fraction = false;
    if (take(t, ".")) {
        fraction = true;
        if (t.empty() || !isDigit(t[0])) return false;
        while (!t.empty() && isDigit(t[0])) t.remove_prefix(1);
    }
    if (!t.empty() && (t[0] == 'e' || t[0] == 'E')) {
        fraction = true;
        t.remove_prefix(1);
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
        if (t.empty() || !isDigit(t[0])) return false;
        while (!t.empty() && isDigit(t[0])) t.remove_prefix(1);
    }
    // For "-1.5e3,0" the copy has stopped at the comma, so the token is 6 characters long.
    const std::size_t length = s.size() - t.size();
    if (!fraction) {
        std::int64_t v = 0;
        if (!integer(s, v)) return false;
        out = static_cast<double>(v);
        return true;
    }
    double v = 0;
    const auto [end, ec] = eng::fromChars(s.data(), s.data() + length, v);
    // The conversion must use exactly the characters walked above; stopping earlier is a refusal
    // too.
    if (ec != std::errc() || end != s.data() + length) return false;
    s.remove_prefix(length);
    out = v;
    return true;
}

// Exactly 16 and -16 still pass. On false `s` may already be past the number.
bool tiltValue(std::string_view& s, double& out) {
    return number(s, out) && std::isfinite(out) && std::fabs(out) <= kMaxLoggedG;
}

bool tiltLine(std::string_view s, LoggedEvent& out) {
    std::uint64_t frame = 0;
    double x = 0, y = 0, z = 0;
    // The last test refuses trailing text, even a single space.
    if (!take(s, "{\"f\":") || !digits(s, frame) || !take(s, ",\"tilt\":[") || !tiltValue(s, x) ||
        !take(s, ",") || !tiltValue(s, y) || !take(s, ",") || !tiltValue(s, z) || !take(s, "]}") ||
        !s.empty())
        return false;
    // Starting from a fresh event keeps anything a caller's earlier line left in `out` from
    // surviving.
    out = LoggedEvent{};
    out.frame = frame;
    out.input.kind = eng::InputEvent::Kind::Acceleration;
    out.input.g = {x, y, z};
    return true;
}

bool clockLine(std::string_view s, LoggedEvent& out) {
    std::int64_t seconds = 0, microseconds = 0;
    std::uint64_t frame = 0;
    if (!take(s, "{\"clock\":[") || !integer(s, seconds) || !take(s, ",") ||
        !integer(s, microseconds) || !take(s, "],\"f\":") || !digits(s, frame) || !take(s, "}") ||
        !s.empty())
        return false;
    // Microseconds run from 0 to 999999; a full million belongs in the seconds.
    if (seconds < 0 || microseconds < 0 || microseconds >= 1'000'000) return false;
    out = LoggedEvent{};
    out.frame = frame;
    out.kind = LoggedEvent::Kind::Clock;
    out.clock = {seconds, microseconds};
    return true;
}

}  // namespace

// The two layouts differ at their third character, so at most one can match.
bool readCommonLine(std::string_view line, LoggedEvent& out) {
    return tiltLine(line, out) || clockLine(line, out);
}

}  // namespace sim
