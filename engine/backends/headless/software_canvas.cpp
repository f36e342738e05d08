#include "engine/backends/headless/software_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/stage.h"
#include "engine/scene/texture.h"
#include "engine/scene/view_fit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define UPDRAFT_AVX2_SPANS 1
#endif

namespace eng {
namespace {

using Corner = SoftwareCanvas::Corner;

constexpr int kMaxCorners = 4;
constexpr float kFixedOne = 65536.0f;  // texel coordinates step in 16.16 fixed point
// How far a texel step may be from exactly one texel per pixel for a row to be copied.
constexpr float kUnitStep = 1e-5f;

// Texel coordinates to 16.16 fixed point, rounded.
inline int fixed(float f) {
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(f * kFixedOne));
#else
    return static_cast<int>(std::lrint(f * kFixedOne));
#endif
}

// x rounded to the nearest integer (halves to even), for x well inside int's range.
inline int roundToInt(float x) {
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(x));
#else
    return static_cast<int>(std::lrint(x));
#endif
}

// ceil(x) for x well inside int's range, without a branch.
inline int ceilToInt(float x) {
    const int k = static_cast<int>(x);
    return k + (static_cast<float>(k) < x ? 1 : 0);
}

// floor(x) for x well inside int's range, without a library call.
inline int floorToInt(float x) {
    const int k = static_cast<int>(x);
    return k - (static_cast<float>(k) > x ? 1 : 0);
}

// The texel under coordinate f, kept in [lo, hi] (clamped in float first, so NaN and infinity
// too).
inline int texelIndex(float f, int lo, int hi) {
    if (!(f >= static_cast<float>(lo))) return lo;
    if (!(f < static_cast<float>(hi) + 1)) return hi;
    return std::clamp(floorToInt(f), lo, hi);
}

// x / 255 rounded, for x in [0, 255 * 255].
inline int div255(int x) { return ((x + 128) * 257) >> 16; }

bool usable(const Texture& t) {
    return t.width() > 0 && t.height() > 0 &&
           t.pixels().size() ==
               static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height()) * 4;
}

// One edge of a shape as a half-plane, a*(x - bx) + b*(y - by) >= 0 inside. The base point is
// the edge's first endpoint in (y, x) order, so the edge seen from the shape on its other side
// has exactly the negated coefficients and the same crossings: both agree bit for bit on which
// side a pixel centre is.
struct Edge {
    float a, b, bx, by;
    float slope = 0;  // b / a: the crossing of row y is at x = bx - slope * (y - by)

    Edge(const Corner& p, const Corner& q) : a(p.y - q.y), b(q.x - p.x) {
        const bool pFirst = p.y < q.y || (p.y == q.y && p.x <= q.x);
        bx = pFirst ? p.x : q.x;
        by = pFirst ? p.y : q.y;
        if (a != 0) slope = b / a;
    }
};

// Where rows of a convex shape start and end. Centres x inside have x >= t for every left
// edge and x < t for every right edge, t the edge's crossing of the row: pixels from round(t)
// on and before round(t). (That is ceil(t - 0.5) but at exact halves, where either is right as
// long as the two shapes along an edge use the same rule, which they do.)
struct Bounds {
    struct Side {
        float bx, by, slope;
        float at(float yc) const { return bx - slope * (yc - by); }
    };
    Side lefts[kMaxCorners], rights[kMaxCorners];
    int leftCount = 0, rightCount = 0;
    int width = 0;
    float far = 1;  // width + 1

    // Triangles and parallelograms have at most two edges a side: a side of one is padded to
    // two (a repeated edge changes nothing) so that the bounds take no loop.
    void pad() {
        two = leftCount <= 2 && rightCount <= 2;
        if (leftCount == 1) lefts[1] = lefts[0];
        if (rightCount == 1) rights[1] = rights[0];
#if defined(__SSE2__)
        // The four edges' crossings in one register: lanes left 0, left 1, right 0, right 1.
        bx4 = _mm_setr_ps(lefts[0].bx, lefts[1].bx, rights[0].bx, rights[1].bx);
        by4 = _mm_setr_ps(lefts[0].by, lefts[1].by, rights[0].by, rights[1].by);
        slope4 = _mm_setr_ps(lefts[0].slope, lefts[1].slope, rights[0].slope, rights[1].slope);
        lowest = _mm_set1_ps(-1);
        farthest = _mm_set1_ps(far);
#endif
    }
    [[gnu::always_inline]] void span(float yc, int& first, int& end) const {
        float lo = -1, hi = far;
#if defined(__SSE2__)
        if (two) {
            // The same operations as below lane by lane; std::max(p, q) is _mm_max_ps(q, p) and
            // std::min(p, q) is _mm_min_ps(q, p), NaN included.
            const __m128 at = _mm_sub_ps(bx4, _mm_mul_ps(slope4, _mm_sub_ps(_mm_set1_ps(yc), by4)));
            const __m128 swapped = _mm_shuffle_ps(at, at, _MM_SHUFFLE(2, 3, 0, 1));
            // Lane 0: max(left 0, left 1); lane 2: min(right 0, right 1).
            const __m128 most = _mm_max_ps(swapped, at), least = _mm_min_ps(swapped, at);
            // lo = max(-1, that) then min(lo, far); hi = min(far, that) then max(hi, -1).
            const __m128 lo4 = _mm_min_ps(farthest, _mm_max_ps(most, lowest));
            const __m128 hi4 = _mm_max_ps(lowest, _mm_min_ps(least, farthest));
            const __m128 loHi = _mm_shuffle_ps(lo4, hi4, _MM_SHUFFLE(2, 2, 0, 0));
            const __m128i k = _mm_cvtps_epi32(loHi);
            first = std::max(0, _mm_cvtsi128_si32(k));
            end = std::min(width, _mm_cvtsi128_si32(_mm_srli_si128(k, 8)));
            return;
        }
#endif
        if (two) {
            lo = std::max(lo, std::max(lefts[0].at(yc), lefts[1].at(yc)));
            hi = std::min(hi, std::min(rights[0].at(yc), rights[1].at(yc)));
        } else {
            for (int i = 0; i < leftCount; ++i) lo = std::max(lo, lefts[i].at(yc));
            for (int i = 0; i < rightCount; ++i) hi = std::min(hi, rights[i].at(yc));
        }
        first = std::max(0, roundToInt(std::min(lo, far)));
        end = std::min(width, roundToInt(std::max(hi, -1.0f)));
    }

private:
    bool two = false;
#if defined(__SSE2__)
    __m128 bx4, by4, slope4, lowest, farthest;
#endif
};

// An attribute's plane over the shape: f = f0 + dx * (x - x0) + dy * (y - y0).
struct Plane {
    float f0 = 0, dx = 0, dy = 0;
    float at(float x, float y, const Corner& o) const {
        return f0 + dx * (x - o.x) + dy * (y - o.y);
    }
};

Plane planeOf(const Corner* c, float f0, float f1, float f2) {
    const float d1x = c[1].x - c[0].x, d1y = c[1].y - c[0].y;
    const float d2x = c[2].x - c[0].x, d2y = c[2].y - c[0].y;
    const float det = d1x * d2y - d2x * d1y;
    const float g1 = f1 - f0, g2 = f2 - f0;
    return {f0, (g1 * d2y - g2 * d1y) / det, (g2 * d1x - g1 * d2x) / det};
}

// What a span needs to paint: the texture's texels and the clamp of texel indices to the
// shape's own texture rectangle (no bleeding from the neighbours in an atlas).
struct Source {
    const std::uint8_t* texels = nullptr;
    int stride = 0;  // texels per row
    int uMin = 0, uMax = 0, vMin = 0, vMax = 0;
};

inline void blendPixel(std::uint8_t* d, int r, int g, int b, int a, Blend blend) {
    if (blend == Blend::Additive) {
        d[0] = static_cast<std::uint8_t>(std::min(255, d[0] + div255(r * a)));
        d[1] = static_cast<std::uint8_t>(std::min(255, d[1] + div255(g * a)));
        d[2] = static_cast<std::uint8_t>(std::min(255, d[2] + div255(b * a)));
        return;
    }
    if (a == 255) {
        d[0] = static_cast<std::uint8_t>(r);
        d[1] = static_cast<std::uint8_t>(g);
        d[2] = static_cast<std::uint8_t>(b);
        d[3] = 255;
        return;
    }
    const int k = 255 - a;
    d[0] = static_cast<std::uint8_t>(div255(r * a + d[0] * k));
    d[1] = static_cast<std::uint8_t>(div255(g * a + d[1] * k));
    d[2] = static_cast<std::uint8_t>(div255(b * a + d[2] * k));
    d[3] = static_cast<std::uint8_t>(a + div255(d[3] * k));
}

#if defined(__SSE2__)
// Four channels of two pixels in 16-bit lanes: x / 255 rounded, for x in [0, 255 * 255].
inline __m128i div255(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// blendPixel's alpha blending of two pixels at once (t: source, d: destination, 16-bit
// lanes), bit for bit the same results.
inline __m128i blendTwo(__m128i t, __m128i d) {
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xFF), 0xFF);
    // The alpha lane becomes a + d * (255 - a) / 255 when the source's is 255.
    const __m128i full = _mm_set1_epi16(255);
    const __m128i src =
        _mm_or_si128(_mm_andnot_si128(alphaLanes, t), _mm_and_si128(alphaLanes, full));
    return div255(
        _mm_add_epi16(_mm_mullo_epi16(src, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))));
}
#endif

// How a span finds its texels: clamped to the shape's texture rectangle, or (when the span is
// known to stay inside it) as consecutive texels of one row.
enum class Fetch { Clamped, Row };

// What all spans of a shape share, worked out once per shape.
struct SpanKit {
#if defined(__SSE2__)
    __m128i tint, strength, lowest, highest, rowStep, uSteps, vSteps, du4, dv4;
    alignas(32) std::int32_t uSteps8[8], vSteps8[8];  // for eight pixels a step (AVX2)

    SpanKit(const Source& s, int du, int dv, Color c)
        : tint(_mm_setr_epi16(c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a)),
          lowest(_mm_set1_epi32(s.vMin << 16 | s.uMin)),
          highest(_mm_set1_epi32(s.vMax << 16 | s.uMax)),
          rowStep(_mm_set1_epi32(s.stride << 16 | 1)),
          uSteps(_mm_setr_epi32(0, du, 2 * du, 3 * du)),
          vSteps(_mm_setr_epi32(0, dv, 2 * dv, 3 * dv)),
          du4(_mm_set1_epi32(4 * du)),
          dv4(_mm_set1_epi32(4 * dv)) {
        for (int k = 0; k < 8; ++k) {
            uSteps8[k] = k * du;
            vSteps8[k] = k * dv;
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

// Textured span of one colour. Tinted = the colour is not plain white. Additive spans take
// premultiplied texels (colour times alpha), which saves most of the work per pixel. `room`:
// pixels from d to the end of its row (at least n); a last step of fewer than four pixels that
// has room for four reads and writes all four, the ones past the span left as they are.
template <Blend kBlend, bool kTinted, Fetch kFetch>
void texturedSpan(std::uint8_t* d, int n, [[maybe_unused]] int room, const Source& s, int u, int v,
                  int du, int dv, [[maybe_unused]] Color c, [[maybe_unused]] const SpanKit& kit) {
    auto texel = [&s](int fu, int fv) {
        int tx = fu >> 16, ty = fv >> 16;
        if constexpr (kFetch == Fetch::Clamped) {
            tx = std::clamp(tx, s.uMin, s.uMax);
            ty = std::clamp(ty, s.vMin, s.vMax);
        }
        return s.texels + (static_cast<std::ptrdiff_t>(ty) * s.stride + tx) * 4;
    };
    const std::uint8_t* row = kFetch == Fetch::Row ? texel(u, v) : nullptr;
#if defined(__SSE2__)
    // Four pixels a step; a step whose four texels are all clear is skipped. The last one to
    // three pixels go the same way, the missing texels clear (which leaves pixels as they are).
    const __m128i zero = _mm_setzero_si128();
    const __m128i tint = kit.tint, strength = kit.strength;
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto blendFour = [&](__m128i tex, __m128i dst) {
        if constexpr (kBlend == Blend::Alpha && !kTinted) {
            // Four opaque texels untinted: the texels themselves.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(tex, alphaBytes), alphaBytes)) ==
                0xFFFF)
                return tex;
        }
        __m128i lo = _mm_unpacklo_epi8(tex, zero), hi = _mm_unpackhi_epi8(tex, zero);
        if constexpr (kBlend == Blend::Additive) {
            // Premultiplied texels times the colour's premultiplied strength, added saturating.
            lo = div255(_mm_mullo_epi16(lo, strength));
            hi = div255(_mm_mullo_epi16(hi, strength));
            return _mm_adds_epu8(dst, _mm_packus_epi16(lo, hi));
        }
        if constexpr (kTinted) {
            lo = div255(_mm_mullo_epi16(lo, tint));
            hi = div255(_mm_mullo_epi16(hi, tint));
        }
        lo = blendTwo(lo, _mm_unpacklo_epi8(dst, zero));
        hi = blendTwo(hi, _mm_unpackhi_epi8(dst, zero));
        return _mm_packus_epi16(lo, hi);
    };
    auto fetch = [&](int k) {
        std::uint32_t t;
        std::memcpy(&t, kFetch == Fetch::Row ? row + k * 4 : texel(u + k * du, v + k * dv), 4);
        return t;
    };
    int i = 0;
    // Texel indices of four pixels at once: the high halves of v and u are ty and tx, so one
    // 32-bit lane holds (ty, tx) as two 16-bit halves, which are clamped to the rectangle half
    // by half, and one multiply-add makes ty * stride + tx.
    const bool packed = kFetch == Fetch::Clamped && s.stride < 32768;
    const __m128i rowStep = kit.rowStep, lowest = kit.lowest, highest = kit.highest, du4 = kit.du4,
                  dv4 = kit.dv4;
    const __m128i highHalf = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
    __m128i u4 = _mm_add_epi32(_mm_set1_epi32(u), kit.uSteps);
    __m128i v4 = _mm_add_epi32(_mm_set1_epi32(v), kit.vSteps);
    const auto* texels32 = s.texels;
    // Adding to white changes nothing: four white pixels take no texels (where particles
    // pile up, most of them).
    auto white = [&](__m128i dst) {
        return kBlend == Blend::Additive &&
               _mm_movemask_epi8(
                   _mm_cmpeq_epi8(_mm_or_si128(dst, alphaBytes), _mm_set1_epi8(-1))) == 0xFFFF;
    };
    // Lanes of the last step that lie past the span take clear texels (which change nothing).
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const int steps = packed ? (n + 3 <= room ? n + 3 : n) : 0;  // pixels covered by steps
    for (; i + 4 <= steps; i += 4, d += 16) {
        const __m128i both = _mm_or_si128(_mm_and_si128(v4, highHalf), _mm_srli_epi32(u4, 16));
        u4 = _mm_add_epi32(u4, du4);
        v4 = _mm_add_epi32(v4, dv4);
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        if (white(dst)) continue;
        const __m128i at =
            _mm_madd_epi16(_mm_min_epi16(_mm_max_epi16(both, lowest), highest), rowStep);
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
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(tex, 24), zero)) == 0xFFFF) continue;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), blendFour(tex, dst));
    }
    if (i >= n) return;
    if (packed) {
        u += i * du;
        v += i * dv;
    }
    for (; i + 4 <= n; i += 4, d += 16) {
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        if (white(dst)) {
            u += 4 * du;
            v += 4 * dv;
            continue;
        }
        __m128i tex;
        if constexpr (kFetch == Fetch::Row) {
            tex = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i * 4));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(tex, 24), zero)) == 0xFFFF)
                continue;
        } else {
            // Kept in registers: one wide load of four small stores would stall.
            const std::uint32_t t0 = fetch(0), t1 = fetch(1), t2 = fetch(2), t3 = fetch(3);
            u += 4 * du;
            v += 4 * dv;
            if (((t0 | t1 | t2 | t3) & 0xff000000u) == 0) continue;  // alpha is the last byte (x86)
            tex = _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1), static_cast<int>(t2),
                                 static_cast<int>(t3));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), blendFour(tex, dst));
    }
    const int left = n - i;
    if (left == 0) return;
    const int k0 = kFetch == Fetch::Row ? i : 0;  // Row fetches count from the span's start
    const std::uint32_t t0 = fetch(k0), t1 = left > 1 ? fetch(k0 + 1) : 0,
                        t2 = left > 2 ? fetch(k0 + 2) : 0;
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
    const __m128i out = blendFour(
        _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1), static_cast<int>(t2), 0), dst);
    store32(d, _mm_cvtsi128_si32(out));
    if (left > 1) store32(d + 4, _mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
    if (left > 2) store32(d + 8, _mm_cvtsi128_si32(_mm_srli_si128(out, 8)));
#else
    const int cr = c.r, cg = c.g, cb = c.b, ca = c.a;
    for (int i = 0; i < n; ++i, d += 4, u += du, v += dv) {
        const std::uint8_t* t = kFetch == Fetch::Row ? row + i * 4 : texel(u, v);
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
#endif
}

#if defined(__SSE2__) && defined(UPDRAFT_AVX2_SPANS)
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
          du8(_mm256_set1_epi32(8 * du)),
          dv8(_mm256_set1_epi32(8 * dv)) {}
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
        texturedSpan<kBlend, kTinted, Fetch::Clamped>(d, n - i, room - i, s, u + i * du, v + i * dv,
                                                      du, dv, c, kit);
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

std::uint8_t channel(float f) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(f), 0L, 255L));
}

bool sameColour(const Corner* c, int n) {
    for (int i = 1; i < n; ++i)
        if (!(c[i].color == c[0].color)) return false;
    return true;
}

// The four corners a, b, c, d make a parallelogram on screen and in the texture, so that one
// plane per attribute fits all four.
bool parallelogram(const Corner& a, const Corner& b, const Corner& c, const Corner& d) {
    auto near = [](float p, float q, float tolerance) { return std::abs(p - q) <= tolerance; };
    constexpr float kPixels = 1e-3f, kTexels = 1e-3f;
    return near(a.x + c.x, b.x + d.x, kPixels) && near(a.y + c.y, b.y + d.y, kPixels) &&
           near(a.u + c.u, b.u + d.u, kTexels) && near(a.v + c.v, b.v + d.v, kTexels);
}

// The rows of a shape of one colour with a texture: what they share, and where each row's
// span lies.
struct RowJob {
    Bounds bounds;
    int rowFirst = 0, rowEnd = 0;
    std::uint8_t* pixels = nullptr;
    int pitch = 0, width = 0;
    std::uint8_t* uncleared = nullptr;    // per row: not yet cleared this frame
    const std::uint8_t* clear = nullptr;  // one row of the clear colour
    std::size_t clearBytes = 0;
    std::int64_t uTop = 0, vTop = 0, uDown = 0, vDown = 0;  // 16.16, see fill()
    int du = 0, dv = 0;
    bool rowFetch = false;
    Source src, from;  // from: the texels spans read (premultiplied for additive ones)
    Color colour;

    struct Row {
        std::uint8_t* d;
        int len, room, fu, fv;
        bool consecutive;  // the span's texels are consecutive ones of one row
    };

    // False when the row has no pixel of the shape.
    [[gnu::always_inline]] bool start(int row, Row& r) const {
        const float yc = static_cast<float>(row) + 0.5f;
        int first = 0, end = 0;
        bounds.span(yc, first, end);
        if (first >= end) return false;
        if (uncleared[row]) {
            uncleared[row] = 0;
            std::memcpy(pixels + static_cast<std::ptrdiff_t>(row) * pitch, clear, clearBytes);
        }
        r.len = end - first;
        r.room = width - first;
        r.d = pixels + static_cast<std::ptrdiff_t>(row) * pitch + first * 4;
#if defined(__SSE2__)
        // Small shapes land anywhere in a buffer larger than the cache: the row two below is
        // asked for ahead of its drawing.
        if (row + 2 < rowEnd) {
            const char* below = reinterpret_cast<const char*>(r.d) + 2 * pitch;
            _mm_prefetch(below, _MM_HINT_T0);
            _mm_prefetch(below + 4 * r.len - 1, _MM_HINT_T0);
        }
#endif
        const std::int64_t down = row - rowFirst;
        r.fu = static_cast<int>(uTop + down * uDown + std::int64_t{first} * du);
        r.fv = static_cast<int>(vTop + down * vDown + std::int64_t{first} * dv);
        // A row of consecutive texels must lie inside the rectangle (the ends do, then).
        r.consecutive =
            rowFetch && within(r.fu >> 16, src.uMin, src.uMax) &&
            within((r.fu >> 16) + static_cast<std::int64_t>(r.len) - 1, src.uMin, src.uMax) &&
            within(r.fv >> 16, src.vMin, src.vMax);
        return true;
    }
};

template <Blend kBlend, bool kTinted>
void paintRows(const RowJob& job, const SpanKit& kit) {
    const RowJob j = job;  // a local copy: the pixel stores cannot change it
    for (int row = j.rowFirst; row < j.rowEnd; ++row) {
        RowJob::Row r;
        if (!j.start(row, r)) continue;
        if (r.consecutive)
            texturedSpan<kBlend, kTinted, Fetch::Row>(r.d, r.len, r.room, j.from, r.fu, r.fv, j.du,
                                                      j.dv, j.colour, kit);
        else
            texturedSpan<kBlend, kTinted, Fetch::Clamped>(r.d, r.len, r.room, j.from, r.fu, r.fv,
                                                          j.du, j.dv, j.colour, kit);
    }
}

#if defined(__SSE2__) && defined(UPDRAFT_AVX2_SPANS)
// A step of eight pixels waiting to be drawn: where, the texel coordinates of its first pixel
// and how many of the eight are the shape's.
struct Step {
    std::uint8_t* d;
    int fu, fv, count;
};

template <Blend kBlend, bool kTinted>
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void drawSteps(const Step* steps,
                                                                             int n,
                                                                             const int* texels,
                                                                             const Avx2Kit& k8) {
    for (int q = 0; q < n; ++q)
        stepAvx2<kBlend, kTinted, Fetch::Clamped>(
            steps[q].d, _mm256_add_epi32(_mm256_set1_epi32(steps[q].fu), k8.uSteps),
            _mm256_add_epi32(_mm256_set1_epi32(steps[q].fv), k8.vSteps), steps[q].count, texels,
            nullptr, k8);
}

// paintRows with eight pixels a step, the spans' constants made once for all rows. For
// textures under 32768 texels wide. The steps of short rows (most of a small shape's) are
// queued and drawn in one run: the row walk then has no branch on a row's length, and the
// steps' texel fetches overlap. No pixel of a shape is drawn twice, so the order of its steps
// changes nothing.
template <Blend kBlend, bool kTinted>
__attribute__((target("avx2"))) void paintRowsAvx2(const RowJob& j, const SpanKit& kit) {
    // Read in place: a copy (against the pixel stores' aliasing) costs more per shape than the
    // reloads it saves.
    const Avx2Kit k8(kit, j.du, j.dv);
    const int* texels = reinterpret_cast<const int*>(j.from.texels);
    constexpr int kShortRow = 32;  // pixels: at most four steps
    constexpr int kQueue = 128;
    Step queue[kQueue];
    int queued = 0;
    // Texel coordinates wrap in 32 bits, as the steps' lanes do.
    const std::uint32_t du8 = static_cast<std::uint32_t>(j.du) * 8u,
                        dv8 = static_cast<std::uint32_t>(j.dv) * 8u;
    for (int row = j.rowFirst; row < j.rowEnd; ++row) {
        RowJob::Row r;
        if (!j.start(row, r)) continue;
        if (r.consecutive) {
            spanAvx2<kBlend, kTinted, Fetch::Row>(r.d, r.len, r.room, j.from, r.fu, r.fv, j.du,
                                                  j.dv, j.colour, kit, k8);
            continue;
        }
        if (r.len > kShortRow || r.len + 7 > r.room) {
            spanAvx2<kBlend, kTinted, Fetch::Clamped>(r.d, r.len, r.room, j.from, r.fu, r.fv, j.du,
                                                      j.dv, j.colour, kit, k8);
            continue;
        }
        // Four steps written, as many kept as the row has.
        for (int k = 0; k < 4; ++k) {
            const auto uk = static_cast<std::uint32_t>(k);
            queue[queued + k] = {
                r.d + 32 * k, static_cast<int>(static_cast<std::uint32_t>(r.fu) + uk * du8),
                static_cast<int>(static_cast<std::uint32_t>(r.fv) + uk * dv8), r.len - 8 * k};
        }
        queued += (r.len + 7) >> 3;
        if (queued > kQueue - 4) {
            drawSteps<kBlend, kTinted>(queue, queued, texels, k8);
            queued = 0;
        }
    }
    drawSteps<kBlend, kTinted>(queue, queued, texels, k8);
}
#endif

}  // namespace

SoftwareCanvas::SoftwareCanvas(PixelBuffer target, Size design)
    : target_(target), avx2_(hasAvx2()) {
    setDesignSize(design);
}

bool SoftwareCanvas::allowAvx2(bool allowed) {
    avx2_ = allowed && hasAvx2();
    return avx2_;
}

void SoftwareCanvas::setDesignSize(Size design) {
    design_ = design;
    scale_ =
        exactFit({static_cast<float>(target_.width), static_cast<float>(target_.height)}, design)
            .scale;
}

void SoftwareCanvas::beginFrame(Color clear) {
    batchTexture_ = nullptr;
    batchOpen_ = false;
    drawCalls_ = 0;
    triangles_ = 0;
    // Rows are cleared when first drawn on (or at the end): a row that an opaque picture
    // covers first is never cleared at all.
    uncleared_.assign(static_cast<std::size_t>(std::max(0, target_.height)), 1);
    clearRow_.resize(static_cast<std::size_t>(std::max(0, target_.width)) * 4);
    for (std::size_t i = 0; i < clearRow_.size(); i += 4) {
        clearRow_[i] = clear.r;
        clearRow_[i + 1] = clear.g;
        clearRow_[i + 2] = clear.b;
        clearRow_[i + 3] = clear.a;
    }
}

void SoftwareCanvas::clearRow(int y) {
    uncleared_[static_cast<std::size_t>(y)] = 0;
    std::memcpy(target_.pixels + static_cast<std::ptrdiff_t>(y) * target_.pitch, clearRow_.data(),
                clearRow_.size());
}

const std::uint8_t* SoftwareCanvas::premultiplied(const Texture& texture) {
    for (const Premultiplied& p : premultiplied_)
        if (p.texture.get() == &texture) return p.pixels.data();
    const std::vector<std::uint8_t>& px = texture.pixels();
    std::vector<std::uint8_t> out(px.size());
    for (std::size_t i = 0; i + 4 <= px.size(); i += 4) {
        const int a = px[i + 3];
        out[i] = static_cast<std::uint8_t>(div255(px[i] * a));
        out[i + 1] = static_cast<std::uint8_t>(div255(px[i + 1] * a));
        out[i + 2] = static_cast<std::uint8_t>(div255(px[i + 2] * a));
        out[i + 3] = static_cast<std::uint8_t>(a);
    }
    // Textures are not const objects; only the Canvas interface hands them out as const.
    premultiplied_.push_back({Ptr<Texture>(const_cast<Texture*>(&texture)), std::move(out)});
    return premultiplied_.back().pixels.data();
}

void SoftwareCanvas::endFrame() {
    for (int y = 0; y < static_cast<int>(uncleared_.size()); ++y)
        if (uncleared_[static_cast<std::size_t>(y)]) clearRow(y);
    // A texture only this cache still holds is gone from the scene: so is its copy.
    std::erase_if(premultiplied_,
                  [](const Premultiplied& p) { return p.texture->refCount() == 1; });
    lastDrawCalls_ = drawCalls_;
    lastTriangles_ = triangles_;
}

void SoftwareCanvas::renderStage(const Stage& stage, Color clear) {
    beginFrame(clear);
    stage.render(*this);
    endFrame();
}

[[gnu::always_inline]] inline Corner SoftwareCanvas::corner(const Vertex& v,
                                                            const Texture* texture) const {
    const Vec2 p = designToLogical(v.pos, design_);
    Corner c{p.x * scale_.x, p.y * scale_.y, 0, 0, v.color};
    if (texture != nullptr) {
        auto unit = [](float f) { return f > 0 ? (f < 1 ? f : 1.0f) : 0.0f; };  // NaN too
        c.u = unit(v.u) * static_cast<float>(texture->width());
        c.v = unit(v.v) * static_cast<float>(texture->height());
    }
    return c;
}

void SoftwareCanvas::drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                   std::span<const int> indices, Blend blend) {
    if (vertices.empty() || indices.size() < 3) return;
    if (texture != nullptr && !usable(*texture)) {
        if (!badTextureReported_) {
            badTextureReported_ = true;
            log::warn(
                "Canvas",
                log::format(
                    "texture %s (%dx%d): pixel data does not match its size; drawn as nothing "
                    "(reported once)",
                    texture->name().c_str(), texture->width(), texture->height()));
        }
        return;
    }
    if (!batchOpen_ || texture != batchTexture_ || blend != batchBlend_) {
        ++drawCalls_;
        batchOpen_ = true;
        batchTexture_ = texture;
        batchBlend_ = blend;
    }
    const int count = static_cast<int>(vertices.size());
    auto valid = [count](int i) { return i >= 0 && i < count; };
    const std::size_t n = indices.size() - indices.size() % 3;
    for (std::size_t i = 0; i < n;) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (!valid(a) || !valid(b) || !valid(c)) {
            i += 3;
            continue;
        }
        // The two triangles a-b-c and a-c-d of a sprite's quad: one shape, when it is a
        // parallelogram of one colour.
        if (i + 6 <= n && indices[i + 3] == a && indices[i + 4] == c && valid(indices[i + 5])) {
            const Corner q[4] = {corner(vertices[a], texture), corner(vertices[b], texture),
                                 corner(vertices[c], texture),
                                 corner(vertices[indices[i + 5]], texture)};
            if (sameColour(q, 4) && parallelogram(q[0], q[1], q[2], q[3])) {
                fill<4>(texture, q, blend);
                triangles_ += 2;
                i += 6;
                continue;
            }
        }
        const Corner t[3] = {corner(vertices[a], texture), corner(vertices[b], texture),
                             corner(vertices[c], texture)};
        fill<3>(texture, t, blend);
        ++triangles_;
        i += 3;
    }
}

template <int count>
void SoftwareCanvas::fill(const Texture* texture, const Corner* given, Blend blend) {
    // Shoelace area; corners are put in the order for which the inside is on every edge's
    // positive side.
    float area2 = 0;
    for (int i = 0; i < count; ++i) {
        const Corner& p = given[i];
        const Corner& q = given[(i + 1) % count];
        area2 += p.x * q.y - q.x * p.y;
    }
    if (!(std::abs(area2) > 1e-6f)) return;  // also drops NaN
    Corner c[kMaxCorners];
    if (area2 > 0)
        std::copy(given, given + count, c);
    else
        std::reverse_copy(given, given + count, c);

    float yMin = c[0].y, yMax = c[0].y;
    for (int i = 1; i < count; ++i) {
        yMin = std::min(yMin, c[i].y);
        yMax = std::max(yMax, c[i].y);
    }
    // Clamped in float first: far-off (or infinite) corners must not overflow int.
    const float rowLimit = static_cast<float>(target_.height) + 1;
    int rowFirst = std::max(0, floorToInt(std::clamp(yMin, -1.0f, rowLimit)));
    int rowEnd = std::min(target_.height, ceilToInt(std::clamp(yMax, -1.0f, rowLimit)) + 1);
    // Above or below the frame (particles flown off it, the most common): the edges could only
    // narrow the rows further.
    if (rowFirst >= rowEnd) return;

    // Edges with the inside to their right bound spans from the left, the others from the
    // right; level edges bound the rows. Centres on an edge go to the shape whose edge takes ties.
    Bounds bounds;
    bounds.width = target_.width;
    bounds.far = static_cast<float>(target_.width) + 1;
    for (int i = 0; i < count; ++i) {
        const Edge e(c[i], c[(i + 1) % count]);
        if (e.a > 0) {
            bounds.lefts[bounds.leftCount++] = {e.bx, e.by, e.slope};
        } else if (e.a < 0) {
            bounds.rights[bounds.rightCount++] = {e.bx, e.by, e.slope};
        } else {
            // Inside where b * (y - by) > 0, and on the edge itself when it takes ties (b > 0).
            const int k =
                ceilToInt(std::clamp(e.by - 0.5f, -1.0f, static_cast<float>(target_.height) + 1));
            if (e.b > 0)
                rowFirst = std::max(rowFirst, k);
            else
                rowEnd = std::min(rowEnd, k);
        }
    }
    if (rowFirst >= rowEnd || bounds.leftCount == 0 || bounds.rightCount == 0) return;
    bounds.pad();

    const bool oneColour = sameColour(c, count);
    Plane pr, pg, pb, pa;
    if (!oneColour) {
        pr = planeOf(c, c[0].color.r, c[1].color.r, c[2].color.r);
        pg = planeOf(c, c[0].color.g, c[1].color.g, c[2].color.g);
        pb = planeOf(c, c[0].color.b, c[1].color.b, c[2].color.b);
        pa = planeOf(c, c[0].color.a, c[1].color.a, c[2].color.a);
    }
    Source src;
    Plane pu, pv;
    bool copyRows = false;
    if (texture != nullptr) {
        pu = planeOf(c, c[0].u, c[1].u, c[2].u);
        pv = planeOf(c, c[0].v, c[1].v, c[2].v);
        float uLo = c[0].u, uHi = c[0].u, vLo = c[0].v, vHi = c[0].v;
        for (int i = 1; i < count; ++i) {
            uLo = std::min(uLo, c[i].u);
            uHi = std::max(uHi, c[i].u);
            vLo = std::min(vLo, c[i].v);
            vHi = std::max(vHi, c[i].v);
        }
        const int w = texture->width(), h = texture->height();
        src.texels = texture->pixels().data();
        src.stride = w;
        src.uMin = texelIndex(uLo, 0, w - 1);
        src.uMax = std::max(src.uMin, texelIndex(static_cast<float>(ceilToInt(uHi) - 1), 0, w - 1));
        src.vMin = texelIndex(vLo, 0, h - 1);
        src.vMax = std::max(src.vMin, texelIndex(static_cast<float>(ceilToInt(vHi) - 1), 0, h - 1));
        // An opaque picture drawn untinted, one texel per pixel and upright is a copy.
        copyRows = blend == Blend::Alpha && texture->opaque() && oneColour &&
                   c[0].color == Color{} && std::abs(pu.dx - 1) < kUnitStep &&
                   std::abs(pu.dy) < kUnitStep && std::abs(pv.dx) < kUnitStep &&
                   std::abs(pv.dy - 1) < kUnitStep;
    }
    const Color colour = c[0].color;
    const bool white = colour == Color{};
    if (oneColour && colour.a == 0) return;  // blends to what is there, in both modes

    if (texture != nullptr && oneColour && !copyRows) {
        // The common case (sprites, glyphs, particles), with all per-shape choices made once.
        const int du = fixed(pu.dx), dv = fixed(pv.dx);
        const bool rowFetch = dv == 0 && du == static_cast<int>(kFixedOne);
        Source added = src;
        if (blend == Blend::Additive) added.texels = premultiplied(*texture);
        const SpanKit kit(src, du, dv, colour);
        // u and v at the centre of a row's pixel 0, in 16.16 and stepped row by row (wide: left
        // of the shape they may not fit 32 bits; inside it they do).
        auto wide = [](double f) {
#if defined(__SSE2__)
            return static_cast<std::int64_t>(_mm_cvtsd_si64(_mm_set_sd(f * kFixedOne)));
#else
            return static_cast<std::int64_t>(std::llrint(f * kFixedOne));
#endif
        };
        const float top = static_cast<float>(rowFirst) + 0.5f;
        const std::int64_t uTop = wide(pu.at(0.5f, top, c[0])), vTop = wide(pv.at(0.5f, top, c[0]));
        const std::int64_t uDown = wide(pu.dy), vDown = wide(pv.dy);
        RowJob job;
        job.bounds = bounds;
        job.rowFirst = rowFirst;
        job.rowEnd = rowEnd;
        job.pixels = target_.pixels;
        job.pitch = target_.pitch;
        job.width = target_.width;
        job.uncleared = uncleared_.data();
        job.clear = clearRow_.data();
        job.clearBytes = clearRow_.size();
        job.uTop = uTop;
        job.vTop = vTop;
        job.uDown = uDown;
        job.vDown = vDown;
        job.du = du;
        job.dv = dv;
        job.rowFetch = rowFetch;
        job.src = src;
        job.from = blend == Blend::Additive ? added : src;
        job.colour = colour;
        auto paint = [&]<Blend kBlend, bool kTinted>() {
#if defined(__SSE2__) && defined(UPDRAFT_AVX2_SPANS)
            if (avx2_ && src.stride < 32768) {
                paintRowsAvx2<kBlend, kTinted>(job, kit);
                return;
            }
#endif
            paintRows<kBlend, kTinted>(job, kit);
        };
        if (blend == Blend::Additive) {
            paint.template operator()<Blend::Additive, true>();
        } else {
            if (white)
                paint.template operator()<Blend::Alpha, false>();
            else
                paint.template operator()<Blend::Alpha, true>();
        }
        return;
    }

    for (int row = rowFirst; row < rowEnd; ++row) {
        const float yc = static_cast<float>(row) + 0.5f;
        int first = 0, end = 0;
        bounds.span(yc, first, end);
        if (first >= end) continue;
        const int len = end - first;
        const bool wholeRow = first == 0 && end == target_.width;
        std::uint8_t* d =
            target_.pixels + static_cast<std::ptrdiff_t>(row) * target_.pitch + first * 4;
        const float xc = static_cast<float>(first) + 0.5f;
        if (uncleared_[static_cast<std::size_t>(row)] && !copyRows) clearRow(row);

        if (texture == nullptr && oneColour) {
            if (blend == Blend::Additive)
                plainSpan<Blend::Additive>(d, len, colour);
            else
                plainSpan<Blend::Alpha>(d, len, colour);
            continue;
        }
        if (!oneColour) {
            // Colours vary across the shape (rare): worked out per pixel.
            for (int i = 0; i < len; ++i, d += 4) {
                const float x = xc + static_cast<float>(i);
                int r = channel(pr.at(x, yc, c[0])), g = channel(pg.at(x, yc, c[0])),
                    b = channel(pb.at(x, yc, c[0])), a = channel(pa.at(x, yc, c[0]));
                if (texture != nullptr) {
                    const int tx = texelIndex(pu.at(x, yc, c[0]), src.uMin, src.uMax);
                    const int ty = texelIndex(pv.at(x, yc, c[0]), src.vMin, src.vMax);
                    const std::uint8_t* t =
                        src.texels + (static_cast<std::ptrdiff_t>(ty) * src.stride + tx) * 4;
                    r = div255(t[0] * r);
                    g = div255(t[1] * g);
                    b = div255(t[2] * b);
                    a = div255(t[3] * a);
                }
                if (a > 0) blendPixel(d, r, g, b, a, blend);
            }
            continue;
        }
        const float u = pu.at(xc, yc, c[0]), v = pv.at(xc, yc, c[0]);
        if (copyRows) {
            const int ty = texelIndex(v, src.vMin, src.vMax);
            const int tx = texelIndex(u, src.uMin - 1, src.uMax + 1);
            if (tx >= src.uMin && tx + len - 1 <= src.uMax) {
                if (wholeRow)
                    uncleared_[static_cast<std::size_t>(row)] = 0;
                else if (uncleared_[static_cast<std::size_t>(row)])
                    clearRow(row);
                std::memcpy(d, src.texels + (static_cast<std::ptrdiff_t>(ty) * src.stride + tx) * 4,
                            static_cast<std::size_t>(len) * 4);
                continue;
            }
            if (uncleared_[static_cast<std::size_t>(row)]) clearRow(row);
        }
        const int fu = fixed(u), fv = fixed(v), du = fixed(pu.dx), dv = fixed(pv.dx);
        // What the copy could not take (a row running off its picture) is blended as usual.
        texturedSpan<Blend::Alpha, false, Fetch::Clamped>(d, len, target_.width - first, src, fu,
                                                          fv, du, dv, colour,
                                                          SpanKit(src, du, dv, colour));
    }
}

}  // namespace eng
