// The rasteriser's numbers and geometry: rounding, blending one pixel, a shape's edges and
// the planes its attributes follow. Part of the fill code built twice (see raster.h): include
// only from raster_native.cpp and raster_portable.cpp, after setting UPDRAFT_RASTER_SIMD.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/backends/headless/detail/raster.h"

#if UPDRAFT_RASTER_SIMD
#include <emmintrin.h>
#endif

namespace eng::raster::UPDRAFT_RASTER_FLAVOUR {

constexpr int kMaxCorners = 4;
constexpr float kFixedOne = 65536.0f;  // texel coordinates step in 16.16 fixed point
// How far a texel step may be from exactly one texel per pixel for a row to be copied.
constexpr float kUnitStep = 1e-5f;

// x rounded to the nearest integer (halves to even); out of int's range or NaN, INT_MIN (what
// the processor's conversion gives on x86, kept by the portable code so both agree).
inline int roundToInt(float x) {
#if UPDRAFT_RASTER_SIMD
    return _mm_cvtss_si32(_mm_set_ss(x));
#else
    if (!(x >= -2147483648.0f && x < 2147483648.0f)) return std::numeric_limits<int>::min();
    return static_cast<int>(std::nearbyint(x));
#endif
}

// The same for doubles to 64 bits.
inline std::int64_t roundToInt64(double x) {
#if UPDRAFT_RASTER_SIMD
    return static_cast<std::int64_t>(_mm_cvtsd_si64(_mm_set_sd(x)));
#else
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::nearbyint(x));
#endif
}

// Texel coordinates to 16.16 fixed point, rounded.
inline int fixed(float f) { return roundToInt(f * kFixedOne); }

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
#if UPDRAFT_RASTER_SIMD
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
#if UPDRAFT_RASTER_SIMD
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
#if UPDRAFT_RASTER_SIMD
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

#if UPDRAFT_RASTER_SIMD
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

}  // namespace eng::raster::UPDRAFT_RASTER_FLAVOUR
