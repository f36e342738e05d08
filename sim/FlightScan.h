// FlightScan: the chain search's innermost scans, over the world's sampled offsets through one
// flight and over the items that flight may meet. Each comes in plain C++ and in a fast form
// that works four lanes a step where the processor has SSE2 (the plain one elsewhere). Both give
// the same results bit for bit: the lanes do the same float operations in the same order, and a
// test holds the two to it on odd values too (ties, signed zeros, NaN). Pure functions.
#pragma once

#include <cstdint>

namespace sim::flight {

// Samples of a flight; arrays of offsets hold this many.
constexpr int kSamples = 64;

struct Extremes {
    float low = 1e9f;    // the lowest offset, 1e9 when none is lower
    float high = -1e9f;  // the highest, -1e9 when none is higher
    int lowest = 0;      // the first sample at `low` (0 when none is lower than 1e9)
};

// off[k] = base + curve[k] for every k < kSamples, and the extremes of the first `samples`.
Extremes fillOffsets(float base, const float* curve, int samples, float* off);
Extremes fillOffsetsPlain(float base, const float* curve, int samples, float* off);

// Bit k set, for first <= k < samples, when |y + off[k] - flightY| < reach: the samples at which
// something at screen height y is within reach of the hero's flight height.
std::uint64_t crossingMask(const float* off, int first, int samples, float y, float flightY,
                           float reach);
std::uint64_t crossingMaskPlain(const float* off, int first, int samples, float y, float flightY,
                                float reach);

// What an item must pass to be met by a flight that starts at height `lastY`.
struct MeetTest {
    float lastY;
    float below, above;     // the item's rise over lastY must lie within [-below, above]
    float lowOff, highOff;  // the flight's extremes: the item must come within reach
    float flightY;          // the hero's height on screen while it flies
    bool dropRemoved;       // items that end up below `removed` at lowestOff are gone
    float lowestOff, removed;
};

// Bit j set when item from + j (of `count`; j < 64) passes the test, with heights y[] and
// vertical reaches reach[]. Both arrays hold a whole number of fours past `count`.
std::uint64_t meetMask(const float* y, const float* reach, int count, int from, const MeetTest& t);
std::uint64_t meetMaskPlain(const float* y, const float* reach, int count, int from,
                            const MeetTest& t);

}  // namespace sim::flight
