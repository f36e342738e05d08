#include "sim/FlightScan.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/core/bit_cast.h"

namespace {

using namespace sim::flight;

// Values that make lanes and a plain scan part ways if they are treated differently: ties,
// both zeros, NaN, infinities, the scans' own sentinels.
float oddValue(std::mt19937& rng) {
    static const float odd[] = {
        0.0f,     -0.0f,     1e9f,   -1e9f,   std::numeric_limits<float>::quiet_NaN(),
        INFINITY, -INFINITY, 450.0f, -440.0f, 1.5f};
    std::uniform_int_distribution<int> pick(0, 9);
    return odd[pick(rng)];
}

float value(std::mt19937& rng, bool odd) {
    std::uniform_real_distribution<float> spread(-1500.0f, 1500.0f);
    std::uniform_int_distribution<int> coin(0, 7);
    if (odd && coin(rng) == 0) return oddValue(rng);
    // Rounded to a quarter point now and then, so equal values come up.
    const float v = spread(rng);
    return coin(rng) < 3 ? std::round(v * 4) / 4 : v;
}

bool sameBits(float a, float b) {
    return eng::bitCast<std::uint32_t>(a) == eng::bitCast<std::uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

TEST(FlightScanTest, TheFastScansGiveThePlainScansResultsBitForBit) {
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> samplesOf(0, kSamples), firstOf(-3, kSamples + 2),
        countOf(0, 150);
    for (int round = 0; round < 4000; ++round) {
        SCOPED_TRACE(round);
        const bool odd = round % 2 == 1;
        std::array<float, kSamples> curve;
        for (float& c : curve) c = value(rng, odd);
        float base = value(rng, odd);
        if (round % 5 == 0) {
            // Highest and lowest offsets both zero, of either sign: which one is kept shows.
            std::uniform_int_distribution<int> kind(0, 2);
            for (float& c : curve) c = kind(rng) == 0 ? -0.0f : kind(rng) == 1 ? 0.0f : -5.0f;
            base = round % 10 == 0 ? 0.0f : -0.0f;
        }
        const int samples = samplesOf(rng);

        std::array<float, kSamples> fast, plain;
        const Extremes a = fillOffsets(base, curve.data(), samples, fast.data());
        const Extremes b = fillOffsetsPlain(base, curve.data(), samples, plain.data());
        for (int k = 0; k < kSamples; ++k) ASSERT_TRUE(sameBits(fast[k], plain[k])) << k;
        EXPECT_TRUE(sameBits(a.low, b.low)) << a.low << " " << b.low;
        EXPECT_TRUE(sameBits(a.high, b.high)) << a.high << " " << b.high;
        EXPECT_EQ(a.lowest, b.lowest);

        const int first = firstOf(rng);
        const float y = value(rng, odd), reach = std::fabs(value(rng, odd)) / 4;
        EXPECT_EQ(crossingMask(plain.data(), first, samples, y, 450, reach),
                  crossingMaskPlain(plain.data(), first, samples, y, 450, reach));

        const int count = countOf(rng);
        std::vector<float> heights((count + 3) / 4 * 4, 0.0f), reaches(heights.size(), 0.0f);
        for (int i = 0; i < count; ++i) {
            heights[i] = value(rng, odd);
            reaches[i] = std::fabs(value(rng, odd)) / 8;
        }
        MeetTest t{value(rng, odd), 650,          350 + 150, b.low, b.high, 450,
                   round % 3 != 0,  b.low + 3.0f, -440};
        for (int from = 0; from < count; from += 64)
            EXPECT_EQ(meetMask(heights.data(), reaches.data(), count, from, t),
                      meetMaskPlain(heights.data(), reaches.data(), count, from, t))
                << "from " << from;
    }
}

TEST(FlightScanTest, PlainScansReadTheFlightAsTheSearchMeansIt) {
    // A flight that falls to sample 3 and rises again; ties keep the first sample.
    std::array<float, kSamples> curve{};
    const float shape[] = {0, -10, -20, -30, -30, -20, -10, 0, 10};
    for (int k = 0; k < kSamples; ++k) curve[k] = k < 9 ? shape[k] : 10.0f + static_cast<float>(k);
    std::array<float, kSamples> off;
    const Extremes e = fillOffsets(100, curve.data(), 9, off.data());
    EXPECT_EQ(e.low, 70);
    EXPECT_EQ(e.high, 110);
    EXPECT_EQ(e.lowest, 3);
    EXPECT_EQ(off[20], 130) << "every sample gets its offset";

    // Something at screen height 375 is within 6 of the flight height 450 at offsets 70..81:
    // samples 2, 3, 4 and 5 (80, 70, 70, 80); from sample 3 on only 3, 4 and 5 count.
    EXPECT_EQ(crossingMask(off.data(), 0, 9, 375, 450, 6), 0b111100u);
    EXPECT_EQ(crossingMask(off.data(), 3, 9, 375, 450, 6), 0b111000u);
    EXPECT_EQ(crossingMask(off.data(), 0, 4, 375, 450, 6), 0b1100u);

    // Items 40 under, 800 under and 600 over the flight's start: only the first is in reach
    // (it passes the flight height at offsets 70..110); with the offsets 100 higher it is not.
    const float heights[] = {360, -400, 1000, 0};
    const float reaches[] = {50, 50, 50, 0};
    const MeetTest t{400, 650, 500, e.low, e.high, 450, false, 0, -440};
    EXPECT_EQ(meetMask(heights, reaches, 3, 0, t), 0b001u);
    MeetTest higher = t;
    higher.lowOff += 100;
    higher.highOff += 100;
    EXPECT_EQ(meetMask(heights, reaches, 3, 0, higher), 0u);
}

}  // namespace
