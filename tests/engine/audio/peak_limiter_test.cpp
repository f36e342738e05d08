/*
 * Feeds interleaved stereo samples to PeakLimiter, which changes the buffer in place, and checks
 * both the samples and the gain it ends with. The gain is state that lives on from one process()
 * call to the next, so the release test runs several buffers through one limiter, while the
 * loudness test makes a new one for each level.
 */
#include "engine/audio/detail/peak_limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using eng::detail::PeakLimiter;
using eng::detail::PeakLimiterOptions;

constexpr float kCeiling = 0.891f;

// Stereo frames of a sine at `amp` (left) and -amp (right).
std::vector<float> sine(float amp, int frames, int rate = 44100) {
    std::vector<float> s;
    for (int i = 0; i < frames; ++i) {
        const float v = amp * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i) / rate);
        s.push_back(v);
        // The right channel mirrors the left, so peaks occur with both signs and have to be
        // measured by magnitude.
        s.push_back(-v);
    }
    return s;
}

float peakOf(const std::vector<float>& s) {
    float p = 0;
    for (float x : s) p = std::max(p, std::fabs(x));
    return p;
}

TEST(PeakLimiter, QuietSoundPassesBitForBit) {
    PeakLimiter limiter;
    // 0.8 lies below the ceiling, so the gain has to stay at exactly 1; even a tiny reduction
    // would break the exact comparison.
    const std::vector<float> in = sine(0.8f, 4410);
    std::vector<float> out = in;
    limiter.process(out);
    EXPECT_EQ(out, in);
    EXPECT_EQ(limiter.gain(), 1.0f);
}

TEST(PeakLimiter, NothingPassesTheCeilingWhateverComesIn) {
    for (float amp : {0.9f, 1.0f, 2.0f, 8.0f, 1000.0f}) {
        PeakLimiter limiter;
        std::vector<float> s = sine(amp, 8820);
        limiter.process(s);
        EXPECT_LE(peakOf(s), kCeiling) << amp;
        // The lower bound rules out a limiter that meets the ceiling by simply muting.
        EXPECT_GT(peakOf(s), kCeiling * 0.99f) << amp << ": limited, not silenced";
    }
}

TEST(PeakLimiter, TheGainComesBackAfterTheReleaseAndHoldsBetweenBuffers) {
    PeakLimiterOptions o;
    o.releaseSeconds = 0.1f;
    PeakLimiter limiter(o);
    // A peak of 4 needs a gain of about 0.891 / 4 = 0.22, hence the bound of 0.3. The burst lasts
    // 441 frames, or 10 ms.
    std::vector<float> burst = sine(4.0f, 441);
    limiter.process(burst);
    EXPECT_LT(limiter.gain(), 0.3f);
    // A buffer later the gain goes on from where it was (no jump back to unity) ...
    std::vector<float> quiet(2 * 441, 0.1f);
    // 10 ms is only a tenth of the release time, so the gain may have risen a little but must
    // still be under 0.5.
    limiter.process(quiet);
    EXPECT_LT(limiter.gain(), 0.5f);
    EXPECT_LT(quiet.back(), 0.05f);
    // ... and after ten release times it is back at unity.
    std::vector<float> rest(2 * 44100, 0.1f);
    limiter.process(rest);
    // Compared exactly: the gain has to arrive at 1, not just creep towards it, or quiet sound
    // would never again pass unchanged.
    EXPECT_EQ(limiter.gain(), 1.0f);
    EXPECT_EQ(rest.back(), 0.1f);
}

TEST(PeakLimiter, BrokenSamplesAreSilencedInsteadOfSpoilingTheGain) {
    PeakLimiter limiter;
    // Five samples make two whole frames and a half one. Each bad sample shares its frame with a
    // good one, which has to come through untouched.
    std::vector<float> s = {std::numeric_limits<float>::quiet_NaN(), 0.5f,
                            std::numeric_limits<float>::infinity(), -0.5f, 0.25f};
    limiter.process(s);
    EXPECT_EQ(s[0], 0.0f);
    EXPECT_EQ(s[2], 0.0f);
    EXPECT_EQ(s[1], 0.5f);
    EXPECT_EQ(s[4], 0.25f) << "a partial last frame is left alone";
    EXPECT_EQ(limiter.gain(), 1.0f);
}

}  // namespace
