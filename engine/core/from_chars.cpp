#include "engine/core/from_chars.h"

#include "engine/core/short_decimal.h"

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cstdlib>
#include <string>
#endif

namespace eng {

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    // The C library's strtod on a terminated copy. Only musl-like C libraries take this path,
    // whose decimal point is always '.'; what strtod accepts beyond from_chars is refused here.
    if (const char* end = nullptr; readShortDecimal(first, last, value, end))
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
