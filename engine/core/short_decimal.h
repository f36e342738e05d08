// eng::readShortDecimal: the decimals a few integer operations read correctly rounded, without
// the C library. At most 19 significant digits (a 64-bit integer m) and a power of ten p from
// 1e-27 to 1e19: m * 10^p is then exact in 128 bits, and m / 10^-p is m / 5^-p (a 64-bit
// divisor) times a power of two, rounded once from the quotient and its remainder. fromChars
// tries it first where the standard library has no from_chars for double (the web build): the
// C library's strtod works in 128-bit long double there, emulated in software.
#pragma once

namespace eng {

// True and `value`, `end` set for `-?D+(.D+)?([eE][+-]?D+)?` within those bounds, not followed
// by another digit, '.', 'e' or 'E'; false for anything else, which the caller reads another
// way. The value is the correctly rounded one (round half to even), as strtod gives.
bool readShortDecimal(const char* first, const char* last, double& value, const char*& end);

}  // namespace eng
