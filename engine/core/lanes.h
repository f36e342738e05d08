// Four floats (or 32-bit integers) worked on side by side, in the compiler's own vector types:
// one SSE register on x86, each lane in turn where there is no SIMD (32-bit WebAssembly). An
// operation is IEEE's on each lane, so a lane holds bit for bit what the same scalar
// expression gives, in every build (no contraction into fused multiply-adds: the project
// compiles with -ffp-contract=off). For the drawing code's hot loops; plain scalar code
// elsewhere.
#pragma once

#include <cstdint>
#include <cstring>

namespace eng {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

inline Float4 loadFloat4(const void* from) {
    Float4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}
inline void storeFloat4(void* to, Float4 v) { std::memcpy(to, &v, sizeof v); }

// Each lane as (lane > 0 ? min(lane, 1) : 0): NaN gives 0.
inline Float4 clampUnit(Float4 v) {
    const Float4 zero{}, one = zero + 1.0f;
    const Float4 low = v > 0.0f ? v : zero;
    return low < 1.0f ? low : one;
}

}  // namespace eng
