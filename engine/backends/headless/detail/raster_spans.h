// Spans: the pixels of one row of a shape, painted from a texture (four pixels a step with
// SSE2, eight with AVX2, one at a time on the portable path) or in a plain colour. Part of the
// fill code built twice (see raster.h): include only from raster_native.cpp and
// raster_portable.cpp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/backends/headless/detail/raster_pixels.h"

#if UPDRAFT_RASTER_AVX2
#include <immintrin.h>
#endif

namespace eng::raster::UPDRAFT_RASTER_FLAVOUR {

// What a span needs to paint: the texture's texels and the clamp of texel indices to the
// shape's own texture rectangle (no bleeding from the neighbours in an atlas).
struct Source {
    const std::uint8_t* texels = nullptr;
    int stride = 0;  // texels per row
    int uMin = 0, uMax = 0, vMin = 0, vMax = 0;
};

// How a span finds its texels: clamped to the shape's texture rectangle, or (when the span is
// known to stay inside it) as consecutive texels of one row.
enum class Fetch { Clamped, Row };

// k * step as the vector lanes add it up: wrapping at 32 bits, as the lanes do, instead of
// overflowing an int on the huge steps of a degenerate shape.
inline std::int32_t wrapTimes(int k, int step) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(k) *
                                     static_cast<std::uint32_t>(step));
}
// base + k * step, wrapping the same way.
inline std::int32_t stepped(int base, int k, int step) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(base) +
                                     static_cast<std::uint32_t>(wrapTimes(k, step)));
}

// What all spans of a shape share, worked out once per shape.
struct SpanKit {
#if UPDRAFT_RASTER_SIMD
    __m128i tint, strength, lowest, highest, rowStep, uSteps, vSteps, du4, dv4;
    alignas(32) std::int32_t uSteps8[8], vSteps8[8];  // for eight pixels a step (AVX2)

    SpanKit(const Source& s, int du, int dv, Color c)
        : tint(_mm_setr_epi16(c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a)),
          lowest(_mm_set1_epi32(s.vMin << 16 | s.uMin)),
          highest(_mm_set1_epi32(s.vMax << 16 | s.uMax)),
          rowStep(_mm_set1_epi32(s.stride << 16 | 1)),
          uSteps(_mm_setr_epi32(0, du, wrapTimes(2, du), wrapTimes(3, du))),
          vSteps(_mm_setr_epi32(0, dv, wrapTimes(2, dv), wrapTimes(3, dv))),
          du4(_mm_set1_epi32(wrapTimes(4, du))),
          dv4(_mm_set1_epi32(wrapTimes(4, dv))) {
        for (int k = 0; k < 8; ++k) {
            uSteps8[k] = wrapTimes(k, du);
            vSteps8[k] = wrapTimes(k, dv);
        }
        const short r = static_cast<short>(div255(c.r * c.a)),
                    g = static_cast<short>(div255(c.g * c.a)),
                    b = static_cast<short>(div255(c.b * c.a));
        strength = _mm_setr_epi16(r, g, b, 0, r, g, b, 0);
    }
#else
    SpanKit(const Source&, int, int, Color) {}
#endif
};

// The span's texel for 16.16 coordinates (fu, fv), clamped to the shape's rectangle when the
// span may leave it.
template <Fetch kFetch>
[[gnu::always_inline]] inline const std::uint8_t* texelAt(const Source& s, int fu, int fv) {
    int tx = fu >> 16, ty = fv >> 16;
    if constexpr (kFetch == Fetch::Clamped) {
        tx = std::clamp(tx, s.uMin, s.uMax);
        ty = std::clamp(ty, s.vMin, s.vMax);
    }
    return s.texels + (static_cast<std::ptrdiff_t>(ty) * s.stride + tx) * 4;
}

// The k-th texel of a span from (u, v): the k-th of `row` (Fetch::Row), else stepped and
// clamped.
template <Fetch kFetch>
[[gnu::always_inline]] inline std::uint32_t texelBits(const Source& s, const std::uint8_t* row,
                                                      int u, int v, int du, int dv, int k) {
    std::uint32_t t;
    std::memcpy(&t,
                kFetch == Fetch::Row
                    ? row + k * 4
                    : texelAt<Fetch::Clamped>(s, stepped(u, k, du), stepped(v, k, dv)),
                4);
    return t;
}

#if UPDRAFT_RASTER_SIMD
inline __m128i alphaBytes4() { return _mm_set1_epi32(static_cast<int>(0xFF000000u)); }

// Four texels blended onto four pixels (see texturedSpan).
template <Blend kBlend, bool kTinted>
[[gnu::always_inline]] inline __m128i blendFour(__m128i tex, __m128i dst, const SpanKit& kit) {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (kBlend == Blend::Alpha && !kTinted) {
        // Four opaque texels untinted: the texels themselves.
        const __m128i alphaBytes = alphaBytes4();
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(tex, alphaBytes), alphaBytes)) ==
            0xFFFF)
            return tex;
    }
    __m128i lo = _mm_unpacklo_epi8(tex, zero), hi = _mm_unpackhi_epi8(tex, zero);
    if constexpr (kBlend == Blend::Additive) {
        // Premultiplied texels times the colour's premultiplied strength, added saturating.
        lo = div255(_mm_mullo_epi16(lo, kit.strength));
        hi = div255(_mm_mullo_epi16(hi, kit.strength));
        return _mm_adds_epu8(dst, _mm_packus_epi16(lo, hi));
    }
    if constexpr (kTinted) {
        lo = div255(_mm_mullo_epi16(lo, kit.tint));
        hi = div255(_mm_mullo_epi16(hi, kit.tint));
    }
    lo = blendTwo(lo, _mm_unpacklo_epi8(dst, zero));
    hi = blendTwo(hi, _mm_unpackhi_epi8(dst, zero));
    return _mm_packus_epi16(lo, hi);
}

// Adding to white changes nothing: four white pixels take no texels (where particles pile up,
// most of them).
template <Blend kBlend>
[[gnu::always_inline]] inline bool addsToWhite(__m128i dst) {
    return kBlend == Blend::Additive &&
           _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(dst, alphaBytes4()), _mm_set1_epi8(-1))) ==
               0xFFFF;
}

// Four texels all clear (they would leave the pixels as they are).
[[gnu::always_inline]] inline bool allClear(__m128i tex) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(tex, 24), _mm_setzero_si128())) ==
           0xFFFF;
}

// Clamped spans of textures under 32768 texels wide, four pixels a step with their texel
// indices worked out at once: the high halves of v and u are ty and tx, so one 32-bit lane
// holds (ty, tx) as two 16-bit halves, which are clamped to the rectangle half by half, and one
// multiply-add makes ty * stride + tx. With room for it the last step takes four pixels, the
// ones past the span clear texels (which change nothing). Returns the pixels done (whole steps).
template <Blend kBlend, bool kTinted>
[[gnu::always_inline]] inline int packedSteps(std::uint8_t* d, int n, int room, const Source& s,
                                              int u, int v, const SpanKit& kit) {
    const __m128i highHalf = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    __m128i u4 = _mm_add_epi32(_mm_set1_epi32(u), kit.uSteps);
    __m128i v4 = _mm_add_epi32(_mm_set1_epi32(v), kit.vSteps);
    const auto* texels32 = s.texels;
    const int steps = n + 3 <= room ? n + 3 : n;  // pixels covered by steps
    int i = 0;
    for (; i + 4 <= steps; i += 4, d += 16) {
        const __m128i both = _mm_or_si128(_mm_and_si128(v4, highHalf), _mm_srli_epi32(u4, 16));
        u4 = _mm_add_epi32(u4, kit.du4);
        v4 = _mm_add_epi32(v4, kit.dv4);
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        if (addsToWhite<kBlend>(dst)) continue;
        const __m128i at = _mm_madd_epi16(
            _mm_min_epi16(_mm_max_epi16(both, kit.lowest), kit.highest), kit.rowStep);
        alignas(16) std::int32_t k[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(k), at);
        std::uint32_t t0, t1, t2, t3;
        std::memcpy(&t0, texels32 + static_cast<std::ptrdiff_t>(k[0]) * 4, 4);
        std::memcpy(&t1, texels32 + static_cast<std::ptrdiff_t>(k[1]) * 4, 4);
        std::memcpy(&t2, texels32 + static_cast<std::ptrdiff_t>(k[2]) * 4, 4);
        std::memcpy(&t3, texels32 + static_cast<std::ptrdiff_t>(k[3]) * 4, 4);
        __m128i tex = _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1),
                                     static_cast<int>(t2), static_cast<int>(t3));
        if (n - i < 4) tex = _mm_and_si128(tex, _mm_cmpgt_epi32(_mm_set1_epi32(n - i), lanes));
        if (allClear(tex)) continue;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), blendFour<kBlend, kTinted>(tex, dst, kit));
    }
    return i;
}

// Four pixels a step from pixel i (at d) while four remain: texels four at once from `row`
// (Fetch::Row) or one by one, (u, v) being pixel i's and moved on. Returns the pixels done.
template <Blend kBlend, bool kTinted, Fetch kFetch>
[[gnu::always_inline]] inline int fourSteps(std::uint8_t* d, int i, int n, const Source& s,
                                            const std::uint8_t* row, int& u, int& v, int du, int dv,
                                            const SpanKit& kit) {
    for (; i + 4 <= n; i += 4, d += 16) {
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        if (addsToWhite<kBlend>(dst)) {
            u = stepped(u, 4, du);
            v = stepped(v, 4, dv);
            continue;
        }
        __m128i tex;
        if constexpr (kFetch == Fetch::Row) {
            tex = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i * 4));
            if (allClear(tex)) continue;
        } else {
            // Kept in registers: one wide load of four small stores would stall.
            const std::uint32_t t0 = texelBits<kFetch>(s, row, u, v, du, dv, 0),
                                t1 = texelBits<kFetch>(s, row, u, v, du, dv, 1),
                                t2 = texelBits<kFetch>(s, row, u, v, du, dv, 2),
                                t3 = texelBits<kFetch>(s, row, u, v, du, dv, 3);
            u = stepped(u, 4, du);
            v = stepped(v, 4, dv);
            if (((t0 | t1 | t2 | t3) & 0xff000000u) == 0) continue;  // alpha is the last byte
            tex = _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1), static_cast<int>(t2),
                                 static_cast<int>(t3));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), blendFour<kBlend, kTinted>(tex, dst, kit));
    }
    return i;
}

// The last one to three pixels of a span (at d), as one step of four whose missing texels are
// clear. k0: the first one's index in `row` (Fetch::Row); else (u, v) are its coordinates.
template <Blend kBlend, bool kTinted, Fetch kFetch>
[[gnu::always_inline]] inline void lastFew(std::uint8_t* d, int left, const Source& s,
                                           const std::uint8_t* row, int k0, int u, int v, int du,
                                           int dv, const SpanKit& kit) {
    const std::uint32_t t0 = texelBits<kFetch>(s, row, u, v, du, dv, k0),
                        t1 = left > 1 ? texelBits<kFetch>(s, row, u, v, du, dv, k0 + 1) : 0,
                        t2 = left > 2 ? texelBits<kFetch>(s, row, u, v, du, dv, k0 + 2) : 0;
    if (((t0 | t1 | t2) & 0xff000000u) == 0) return;
    // Fixed-size moves only (a copy of a variable size would be a library call).
    auto load32 = [](const std::uint8_t* p) {
        std::uint32_t x;
        std::memcpy(&x, p, 4);
        return static_cast<int>(x);
    };
    auto store32 = [](std::uint8_t* p, int x) { std::memcpy(p, &x, 4); };
    const __m128i dst =
        _mm_setr_epi32(load32(d), left > 1 ? load32(d + 4) : 0, left > 2 ? load32(d + 8) : 0, 0);
    const __m128i out = blendFour<kBlend, kTinted>(
        _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1), static_cast<int>(t2), 0), dst,
        kit);
    store32(d, _mm_cvtsi128_si32(out));
    if (left > 1) store32(d + 4, _mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
    if (left > 2) store32(d + 8, _mm_cvtsi128_si32(_mm_srli_si128(out, 8)));
}
#endif

// One pixel at a time: the portable path's span, the same arithmetic as the steps above.
template <Blend kBlend, bool kTinted, Fetch kFetch>
[[maybe_unused]] inline void pixelByPixel(std::uint8_t* d, int n, const Source& s,
                                          const std::uint8_t* row, int u, int v, int du, int dv,
                                          Color c) {
    const int cr = c.r, cg = c.g, cb = c.b, ca = c.a;
    for (int i = 0; i < n; ++i, d += 4, u = stepped(u, 1, du), v = stepped(v, 1, dv)) {
        const std::uint8_t* t = kFetch == Fetch::Row ? row + i * 4 : texelAt<kFetch>(s, u, v);
        if constexpr (kBlend == Blend::Additive) {
            d[0] = static_cast<std::uint8_t>(std::min(255, d[0] + div255(t[0] * div255(cr * ca))));
            d[1] = static_cast<std::uint8_t>(std::min(255, d[1] + div255(t[1] * div255(cg * ca))));
            d[2] = static_cast<std::uint8_t>(std::min(255, d[2] + div255(t[2] * div255(cb * ca))));
        } else if constexpr (kTinted) {
            const int a = div255(t[3] * ca);
            if (a == 0) continue;
            blendPixel(d, div255(t[0] * cr), div255(t[1] * cg), div255(t[2] * cb), a, kBlend);
        } else {
            if (t[3] == 0) continue;
            blendPixel(d, t[0], t[1], t[2], t[3], kBlend);
        }
    }
}

// Textured span of one colour. Tinted = the colour is not plain white. Additive spans take
// premultiplied texels (colour times alpha), which saves most of the work per pixel. `room`:
// pixels from d to the end of its row (at least n); a last step of fewer than four pixels that
// has room for four reads and writes all four, the ones past the span left as they are.
template <Blend kBlend, bool kTinted, Fetch kFetch>
void texturedSpan(std::uint8_t* d, int n, [[maybe_unused]] int room, const Source& s, int u, int v,
                  int du, int dv, [[maybe_unused]] Color c, [[maybe_unused]] const SpanKit& kit) {
    const std::uint8_t* row = kFetch == Fetch::Row ? texelAt<kFetch>(s, u, v) : nullptr;
#if UPDRAFT_RASTER_SIMD
    // Four pixels a step; a step whose four texels are all clear is skipped. The last one to
    // three pixels go the same way, the missing texels clear (which leaves pixels as they are).
    const bool packed = kFetch == Fetch::Clamped && s.stride < 32768;
    int i = packed ? packedSteps<kBlend, kTinted>(d, n, room, s, u, v, kit) : 0;
    if (i >= n) return;
    if (packed) {
        u = stepped(u, i, du);
        v = stepped(v, i, dv);
    }
    i = fourSteps<kBlend, kTinted, kFetch>(d + 4 * i, i, n, s, row, u, v, du, dv, kit);
    if (i == n) return;
    lastFew<kBlend, kTinted, kFetch>(d + 4 * i, n - i, s, row, kFetch == Fetch::Row ? i : 0, u, v,
                                     du, dv, kit);
#else
    pixelByPixel<kBlend, kTinted, kFetch>(d, n, s, row, u, v, du, dv, c);
#endif
}

#if UPDRAFT_RASTER_AVX2
// Lambdas do not take on their function's target, hence these helpers.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline __m256i div255Avx2(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// blendTwo on four pixels.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline __m256i blendFourAvx2(__m256i t,
                                                                                    __m256i d) {
    const __m256i alphaLanes =
        _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(t, 0xFF), 0xFF);
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i src =
        _mm256_or_si256(_mm256_andnot_si256(alphaLanes, t), _mm256_and_si256(alphaLanes, full));
    return div255Avx2(_mm256_add_epi16(_mm256_mullo_epi16(src, a),
                                       _mm256_mullo_epi16(d, _mm256_sub_epi16(full, a))));
}

// SpanKit's constants widened to eight pixels, made once per shape.
struct Avx2Kit {
    __m256i zero, alphaBytes, ones, highHalf, strength, tint, lowest, highest, rowStep, lanes,
        uSteps, vSteps, du8, dv8;

    [[gnu::always_inline]] __attribute__((target("avx2")))
    Avx2Kit(const SpanKit& kit, int du, int dv)
        : zero(_mm256_setzero_si256()),
          alphaBytes(_mm256_set1_epi32(static_cast<int>(0xFF000000u))),
          ones(_mm256_set1_epi8(-1)),
          highHalf(_mm256_set1_epi32(static_cast<int>(0xFFFF0000u))),
          strength(_mm256_broadcastsi128_si256(kit.strength)),
          tint(_mm256_broadcastsi128_si256(kit.tint)),
          lowest(_mm256_broadcastsi128_si256(kit.lowest)),
          highest(_mm256_broadcastsi128_si256(kit.highest)),
          rowStep(_mm256_broadcastsi128_si256(kit.rowStep)),
          lanes(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
          uSteps(_mm256_load_si256(reinterpret_cast<const __m256i*>(kit.uSteps8))),
          vSteps(_mm256_load_si256(reinterpret_cast<const __m256i*>(kit.vSteps8))),
          du8(_mm256_set1_epi32(wrapTimes(8, du))),
          dv8(_mm256_set1_epi32(wrapTimes(8, dv))) {}
};

// One step of eight pixels from d on, `count` of them the span's (at least one; the others are
// read and written back as they are). Clamped: texel coordinates u8, v8 (16.16, lane by lane),
// for textures under 32768 texels wide. Row: the step's texels are consecutive ones from `row`
// on (which has the span's `count`; those past it are not read).
template <Blend kBlend, bool kTinted, Fetch kFetch>
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void stepAvx2(
    std::uint8_t* d, __m256i u8, __m256i v8, int count, const int* texels,
    [[maybe_unused]] const int* row, const Avx2Kit& k8) {
    const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    // Adding to white changes nothing.
    if (kBlend == Blend::Additive &&
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(dst, k8.alphaBytes), k8.ones)) == -1)
        return;
    const bool whole = count >= 8;
    __m256i tex;
    if constexpr (kFetch == Fetch::Row) {
        tex = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row))
                    : _mm256_maskload_epi32(row,
                                            _mm256_cmpgt_epi32(_mm256_set1_epi32(count), k8.lanes));
    } else {
        const __m256i both =
            _mm256_or_si256(_mm256_and_si256(v8, k8.highHalf), _mm256_srli_epi32(u8, 16));
        const __m256i at = _mm256_madd_epi16(
            _mm256_min_epi16(_mm256_max_epi16(both, k8.lowest), k8.highest), k8.rowStep);
        tex = _mm256_i32gather_epi32(texels, at, 4);
        if (!whole)
            tex = _mm256_and_si256(tex, _mm256_cmpgt_epi32(_mm256_set1_epi32(count), k8.lanes));
    }
    if (_mm256_testz_si256(tex, k8.alphaBytes)) return;  // all clear
    __m256i out;
    if constexpr (kBlend == Blend::Alpha && !kTinted) {
        // Eight opaque texels untinted: the texels themselves.
        if (whole && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(tex, k8.alphaBytes),
                                                             k8.alphaBytes)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), tex);
            return;
        }
    }
    __m256i lo = _mm256_unpacklo_epi8(tex, k8.zero), hi = _mm256_unpackhi_epi8(tex, k8.zero);
    if constexpr (kBlend == Blend::Additive) {
        lo = div255Avx2(_mm256_mullo_epi16(lo, k8.strength));
        hi = div255Avx2(_mm256_mullo_epi16(hi, k8.strength));
        out = _mm256_adds_epu8(dst, _mm256_packus_epi16(lo, hi));
    } else {
        if constexpr (kTinted) {
            lo = div255Avx2(_mm256_mullo_epi16(lo, k8.tint));
            hi = div255Avx2(_mm256_mullo_epi16(hi, k8.tint));
        }
        lo = blendFourAvx2(lo, _mm256_unpacklo_epi8(dst, k8.zero));
        hi = blendFourAvx2(hi, _mm256_unpackhi_epi8(dst, k8.zero));
        out = _mm256_packus_epi16(lo, hi);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out);
}

// texturedSpan eight pixels a step: the same operations lane by lane, so the same pixels bit for
// bit. For textures under 32768 texels wide; the pixels without room for a step of eight go to
// texturedSpan. Fetch::Row: the span's texels are consecutive ones of one row, inside the
// shape's rectangle (so the clamp would leave them as they are).
template <Blend kBlend, bool kTinted, Fetch kFetch>
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void spanAvx2(
    std::uint8_t* d, int n, int room, const Source& s, int u, int v, int du, int dv, Color c,
    const SpanKit& kit, const Avx2Kit& k8) {
    __m256i u8 = _mm256_add_epi32(_mm256_set1_epi32(u), k8.uSteps);
    __m256i v8 = _mm256_add_epi32(_mm256_set1_epi32(v), k8.vSteps);
    const int* texels = reinterpret_cast<const int*>(s.texels);
    const int* row = kFetch == Fetch::Row
                         ? texels + static_cast<std::ptrdiff_t>(v >> 16) * s.stride + (u >> 16)
                         : nullptr;
    const int steps = n + 7 <= room ? n + 7 : n;  // pixels covered by steps of eight
    int i = 0;
    for (; i + 8 <= steps; i += 8, d += 32) {
        stepAvx2<kBlend, kTinted, kFetch>(d, u8, v8, n - i, texels, row + i, k8);
        u8 = _mm256_add_epi32(u8, k8.du8);
        v8 = _mm256_add_epi32(v8, k8.dv8);
    }
    if (i < n)
        texturedSpan<kBlend, kTinted, Fetch::Clamped>(d, n - i, room - i, s, stepped(u, i, du),
                                                      stepped(v, i, dv), du, dv, c, kit);
}

bool hasAvx2() { return __builtin_cpu_supports("avx2"); }
#else
bool hasAvx2() { return false; }
#endif

// k in [lo, hi], with one comparison.
inline bool within(std::int64_t k, int lo, int hi) {
    return static_cast<std::uint64_t>(k - lo) <= static_cast<std::uint64_t>(hi - lo);
}

template <Blend kBlend>
void plainSpan(std::uint8_t* d, int n, Color c) {
    if (c.a == 0) return;
    for (int i = 0; i < n; ++i, d += 4) blendPixel(d, c.r, c.g, c.b, c.a, kBlend);
}

}  // namespace eng::raster::UPDRAFT_RASTER_FLAVOUR
