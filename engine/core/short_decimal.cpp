/*
 * Reads a short decimal in one pass over the text, then works in integers up to a single rounding
 * at the end. The scan gathers at most 19 significant digits into m and folds the decimal point
 * and the exponent into power, so 1.25e3 becomes m = 125, power = 1. A power of zero or more
 * multiplies exactly, a negative one divides by a power of five, and both paths end in
 * roundToDouble(). A refusal returns before value or end is written.
 */
#include "engine/core/short_decimal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace eng {
namespace {

__extension__ using Wide = unsigned __int128;

constexpr int kMaxDigits = 19;  // 10^19 - 1 < 2^64
constexpr int kMinPower = -27;  // 5^27 < 2^63
constexpr int kMaxPower = 19;   // 10^19 < 2^64
constexpr int kMantissaBits = 53;

constexpr std::uint64_t pow10(int n) {
    std::uint64_t v = 1;
    while (n-- > 0) v *= 10;
    return v;
}

constexpr std::uint64_t pow5(int n) {
    std::uint64_t v = 1;
    while (n-- > 0) v *= 5;
    return v;
}

int bitLength(Wide v) {
    const auto high = static_cast<std::uint64_t>(v >> 64);
    return high != 0 ? 128 - std::countl_zero(high)
                     : 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

// q * 2^shift rounded to 53 bits, half to even; `inexact` says the true value lies a little
// above q (a non-zero remainder below q's last bit).
double roundToDouble(Wide q, int shift, bool inexact) {
    const int drop = bitLength(q) - kMantissaBits;
    if (drop > 0) {
        const Wide rest = q & ((Wide{1} << drop) - 1);
        const Wide half = Wide{1} << (drop - 1);
        q >>= drop;
        shift += drop;
        // Round up above half. At exactly half, a lost remainder means the true value is higher;
        // without one the even neighbour wins.
        if (rest > half || (rest == half && (inexact || (q & 1) != 0))) ++q;
    }
    // q has at most 53 bits (2^53 after rounding up): exact as a double, scaled exactly.
    return std::ldexp(static_cast<double>(static_cast<std::uint64_t>(q)), shift);
}

}  // namespace

bool readShortDecimal(const char* first, const char* last, double& value, const char*& end) {
    const auto digit = [&](const char* q) { return q != last && *q >= '0' && *q <= '9'; };
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (!digit(p)) return false;
    std::uint64_t m = 0;
    int significant = 0;
    int power = 0;
    const auto add = [&](char c) {
        if (m == 0 && c == '0') return true;  // leading zeros carry nothing
        m = m * 10 + static_cast<std::uint64_t>(c - '0');
        return ++significant <= kMaxDigits;
    };
    for (; digit(p); ++p)
        if (!add(*p)) return false;
    if (p != last && *p == '.') {
        if (!digit(++p)) return false;
        for (; digit(p); ++p, --power)
            if (!add(*p)) return false;
    }
    if (p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool down = p != last && *p == '-';
        if (p != last && (*p == '-' || *p == '+')) ++p;
        if (!digit(p)) return false;
        int e = 0;
        for (; digit(p); ++p) {
            e = e * 10 + (*p - '0');
            // The cap keeps e from overflowing on a long run of exponent digits.
            if (e > 1000) return false;
        }
        power += down ? -e : e;
    }
    if (p != last && (digit(p) || *p == '.' || *p == 'e' || *p == 'E')) return false;
    double v = 0;
    // Zero skips the power limits, and -0 still gets its sign below.
    if (m != 0) {
        if (power < kMinPower || power > kMaxPower) return false;
        if (power >= 0) {
            v = roundToDouble(Wide{m} * pow10(power), 0, false);
        } else {
            // m / 10^k = (m / 5^k) * 2^-k, the quotient taken to at least 55 bits.
            const std::uint64_t divisor = pow5(-power);
            // A quotient of at least 55 bits leaves two or more below the 53 kept, so rounding
            // sees the half bit. For 0.1, m = 1 and the divisor is 5: shift = 55 + 3 - 1 = 57, and
            // 2^57 / 5 has 55 bits and a remainder.
            const int shift = std::max(0, kMantissaBits + 2 + bitLength(divisor) - bitLength(m));
            const Wide n = Wide{m} << shift;
            v = roundToDouble(n / divisor, power - shift, n % divisor != 0);
        }
    }
    value = negative ? -v : v;
    end = p;
    return true;
}

}  // namespace eng
