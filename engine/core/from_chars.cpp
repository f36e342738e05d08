#include "engine/core/from_chars.h"

#include <cstdint>

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cstdlib>
#include <string>
#endif

namespace eng {

namespace detail {

bool readExactDecimal(const char* first, const char* last, double& value, const char*& end) {
    constexpr std::uint64_t kMaxExact = std::uint64_t{1} << 53;
    constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kMaxPower = 22;
    const auto digit = [&](const char* q) { return q != last && *q >= '0' && *q <= '9'; };
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (!digit(p)) return false;
    std::uint64_t m = 0;
    int exponent = 0;
    const auto add = [&](char c) {
        // Beyond 2^53 the digits are no longer exact: another path reads them.
        m = m * 10 + static_cast<std::uint64_t>(c - '0');
        return m <= kMaxExact;
    };
    for (; digit(p); ++p)
        if (!add(*p)) return false;
    if (p != last && *p == '.') {
        if (!digit(++p)) return false;
        for (; digit(p); ++p, --exponent)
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
            if (e > 1000) return false;
        }
        exponent += down ? -e : e;
    }
    if (p != last && (digit(p) || *p == '.' || *p == 'e' || *p == 'E')) return false;
    if (exponent < -kMaxPower || exponent > kMaxPower) return false;
    const double d = static_cast<double>(m);
    const double v = exponent < 0 ? d / kPowers[-exponent] : d * kPowers[exponent];
    value = negative ? -v : v;
    end = p;
    return true;
}

}  // namespace detail

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    // The C library's strtod on a terminated copy. Only musl-like C libraries take this path,
    // whose decimal point is always '.'; what strtod accepts beyond from_chars is refused here.
    if (const char* end = nullptr; detail::readExactDecimal(first, last, value, end))
        return {end, std::errc()};
    const std::from_chars_result invalid{first, std::errc::invalid_argument};
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last) return invalid;
    const bool digit = *p >= '0' && *p <= '9';
    const bool word = *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N';
    if (!digit && !word && *p != '.') return invalid;
    if (digit && *p == '0' && p + 1 != last && (p[1] == 'x' || p[1] == 'X')) {
        // from_chars reads the 0 and stops at the x.
        value = *first == '-' ? -0.0 : 0.0;
        return {p + 1, std::errc()};
    }
    const std::string copy(first, last);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return invalid;
    const char* stop = first + (end - copy.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
#endif
}

}  // namespace eng
