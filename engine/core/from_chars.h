// eng::fromChars: std::from_chars for double, also where the standard library lacks the
// floating-point overloads (emscripten 3.1.6's libc++). Same contract as the standard's: no
// leading whitespace or '+', no hexadecimal, the locale plays no part; `value` is left as it was
// unless the result is success.
#pragma once

#include <charconv>

namespace eng {

std::from_chars_result fromChars(const char* first, const char* last, double& value);

namespace detail {

// The decimals that one IEEE operation reads exactly: at most 2^53 in the digits and a power
// of ten up to 1e22 (both exact doubles, so the product or quotient is the correctly rounded
// value). True and `value`, `end` set for `-?D+(.D+)?([eE][+-]?D+)?` within those bounds, not
// followed by another digit, '.', 'e' or 'E'; false for anything else, which the caller reads
// another way. The stand-in fromChars tries it first: the C library's strtod works in 128-bit
// long double there, emulated in software.
bool readExactDecimal(const char* first, const char* last, double& value, const char*& end);

}  // namespace detail
}  // namespace eng
