// eng::bitCast: std::bit_cast where the standard library has it, a memcpy stand-in where it
// does not yet (emscripten 3.1.6's libc++). Same contract: equal sizes, trivially copyable.
#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

namespace eng {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    // __builtin_bit_cast keeps it a constant expression on the compilers that lack the library's.
    return __builtin_bit_cast(To, from);
#endif
}

}  // namespace eng
