// eng::fromChars: std::from_chars for double, also where the standard library lacks the
// floating-point overloads (emscripten 3.1.6's libc++). Same contract as the standard's: no
// leading whitespace or '+', no hexadecimal, the locale plays no part; `value` is left as it was
// unless the result is success.
#pragma once

#include <charconv>

namespace eng {

std::from_chars_result fromChars(const char* first, const char* last, double& value);

}  // namespace eng
