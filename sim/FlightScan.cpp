/*
 * Works out the sampled offsets of one flight with their extremes, the samples at which a given
 * height comes near the hero, and which of up to 64 items the flight can meet. The last two
 * answers are 64-bit masks, one bit per sample or item. With SSE2 the fast functions compare four
 * lanes at a time and then clear the bits outside the asked range; elsewhere they call the plain
 * ones. A change to a test or to the order of its float operations has to be made in both forms,
 * or their results drift apart.
 */
#include "sim/FlightScan.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sim::flight {
namespace {

// Written as reasons to reject, so a NaN height, for which each comparison is false, passes. The
// lanes of `meetMask` collect misses for the same reason.
bool meets(float y, float reach, const MeetTest& t) {
    const float rise = y - t.lastY;
    if (rise < -t.below || rise > t.above) return false;
    // The item is out when its whole sweep stays on one side of the hero. With flightY 250, reach
    // 40 and offsets from -200 to 0, an item at 300 sweeps from -150 to 50 and passes; one at 500
    // comes no nearer than 50 and is rejected.
    if (y + t.lowOff - t.flightY >= reach || y + t.highOff - t.flightY <= -reach) return false;
    return !(t.dropRemoved && y + t.lowestOff < t.removed);
}

}  // namespace

Extremes fillOffsetsPlain(float base, const float* curve, int samples, float* off) {
    // The whole array is filled, whatever `samples` is; only the extremes are limited to the first
    // `samples`.
    for (int k = 0; k < kSamples; ++k) off[k] = base + curve[k];
    Extremes e;
    for (int k = 0; k < samples; ++k) {
        // The strict comparison keeps the first of equal samples and skips NaN.
        if (off[k] < e.low) {
            e.low = off[k];
            e.lowest = k;
        }
        e.high = std::max(e.high, off[k]);
    }
    return e;
}

// `samples` must not exceed 64, the width of the mask. A NaN distance leaves its bit clear.
std::uint64_t crossingMaskPlain(const float* off, int first, int samples, float y, float flightY,
                                float reach) {
    std::uint64_t in = 0;
    for (int k = std::max(0, first); k < samples; ++k)
        in |= static_cast<std::uint64_t>(std::fabs(y + off[k] - flightY) < reach) << k;
    return in;
}

std::uint64_t meetMaskPlain(const float* y, const float* reach, int count, int from,
                            const MeetTest& t) {
    std::uint64_t in = 0;
    // One call covers 64 items at most; a caller with more goes on from `from` + 64.
    const int end = std::min(count, from + 64);
    for (int i = from; i < end; ++i)
        in |= static_cast<std::uint64_t>(meets(y[i], reach[i], t)) << (i - from);
    return in;
}

#if defined(__SSE2__)

// The samples [first, samples) as bits.
std::uint64_t sampleWindow(int first, int samples) {
    first = std::max(first, 0);
    const int span = samples - first;
    if (span <= 0) return 0;
    // Shifting a 64-bit value by 64 is undefined, hence the separate case for a full span. For
    // first 5 and samples 9 the span is 4, which gives bits 5 to 8.
    return (span >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << span) - 1) << first;
}

Extremes fillOffsets(float base, const float* curve, int samples, float* off) {
    const __m128 b = _mm_set1_ps(base);
    for (int k = 0; k < kSamples; k += 4)
        _mm_storeu_ps(off + k, _mm_add_ps(b, _mm_loadu_ps(curve + k)));
    Extremes e;
    // The extremes' values do not depend on the order they are taken in; NaN lanes keep the
    // old value, as the plain comparisons skip NaN.
    __m128 lo = _mm_set1_ps(e.low), hi = _mm_set1_ps(e.high);
    int k = 0;
    for (; k + 4 <= samples; k += 4) {
        const __m128 v = _mm_loadu_ps(off + k);
        // The running value has to be the second operand: these instructions return the second one
        // when either is NaN.
        lo = _mm_min_ps(v, lo);
        hi = _mm_max_ps(v, hi);
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, lo);
    _mm_store_ps(h, hi);
    float low = std::min({l[0], l[1], l[2], l[3]});
    float high = std::max({h[0], h[1], h[2], h[3]});
    // Up to three samples are left over: with 10 samples the lanes took 0 to 7 and this takes 8
    // and 9.
    for (; k < samples; ++k) {
        low = std::min(low, off[k]);
        high = std::max(high, off[k]);
    }
    // Each extreme is taken from its first sample, as the plain scan keeps it (this settles
    // which zero a tie of +0 and -0 gives).
    if (low < e.low) {
        // The search needs no bound: a value below the starting one can only have come from one of
        // the samples scanned.
        int at = 0;
        while (off[at] != low) ++at;
        e.lowest = at;
        e.low = off[at];
    }
    if (high > e.high) {
        int at = 0;
        while (off[at] != high) ++at;
        e.high = off[at];
    }
    return e;
}

std::uint64_t crossingMask(const float* off, int first, int samples, float y, float flightY,
                           float reach) {
    // `magnitude` has all bits but the sign, so the AND below gives the absolute value.
    const __m128 level = _mm_set1_ps(y), flight = _mm_set1_ps(flightY), within = _mm_set1_ps(reach),
                 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    std::uint64_t in = 0;
    // Whole steps from the one holding `first`; the window drops what lies outside.
    for (int k = std::max(0, first) & ~3; k < samples; k += 4) {
        const __m128 d = _mm_sub_ps(_mm_add_ps(level, _mm_loadu_ps(off + k)), flight);
        in |= static_cast<std::uint64_t>(
                  _mm_movemask_ps(_mm_cmplt_ps(_mm_and_ps(d, magnitude), within)))
              << k;
    }
    // For first 6 and samples 10 the steps start at 4 and 8 and may set bits 4 to 11; the window
    // keeps 6 to 9.
    return in & sampleWindow(first, samples);
}

std::uint64_t meetMask(const float* y, const float* reach, int count, int from, const MeetTest& t) {
    const __m128 lastY = _mm_set1_ps(t.lastY), below = _mm_set1_ps(-t.below),
                 above = _mm_set1_ps(t.above), lowOff = _mm_set1_ps(t.lowOff),
                 highOff = _mm_set1_ps(t.highOff), flightY = _mm_set1_ps(t.flightY),
                 lowest = _mm_set1_ps(t.lowestOff), removed = _mm_set1_ps(t.removed),
                 sign = _mm_set1_ps(-0.0f);
    std::uint64_t in = 0;
    const int end = std::min(count, from + 64);
    for (int i = from; i < end; i += 4) {
        // The load is unaligned because `from` may be any index, and the last one may read up to
        // three floats past `count`.
        const __m128 h = _mm_loadu_ps(y + i);
        const __m128 r = _mm_loadu_ps(reach + i);
        const __m128 rise = _mm_sub_ps(h, lastY);
        __m128 miss = _mm_or_ps(_mm_cmplt_ps(rise, below), _mm_cmpgt_ps(rise, above));
        miss = _mm_or_ps(miss, _mm_cmpge_ps(_mm_sub_ps(_mm_add_ps(h, lowOff), flightY), r));
        // XOR with -0.0 flips only the sign bit, giving -reach exactly.
        miss = _mm_or_ps(
            miss, _mm_cmple_ps(_mm_sub_ps(_mm_add_ps(h, highOff), flightY), _mm_xor_ps(r, sign)));
        if (t.dropRemoved) miss = _mm_or_ps(miss, _mm_cmplt_ps(_mm_add_ps(h, lowest), removed));
        in |= static_cast<std::uint64_t>(~_mm_movemask_ps(miss) & 0xF) << (i - from);
    }
    // Lanes past `count` are padding.
    const int kept = end - from;
    // A `from` beyond `count` makes `kept` negative, which is raised to 0 and gives an empty mask.
    // With 5 items kept, the mask is the low five bits.
    return kept >= 64 ? in : in & ((std::uint64_t{1} << std::max(kept, 0)) - 1);
}

#else

Extremes fillOffsets(float base, const float* curve, int samples, float* off) {
    return fillOffsetsPlain(base, curve, samples, off);
}

std::uint64_t crossingMask(const float* off, int first, int samples, float y, float flightY,
                           float reach) {
    return crossingMaskPlain(off, first, samples, y, flightY, reach);
}

std::uint64_t meetMask(const float* y, const float* reach, int count, int from, const MeetTest& t) {
    return meetMaskPlain(y, reach, count, from, t);
}

#endif

}  // namespace sim::flight
