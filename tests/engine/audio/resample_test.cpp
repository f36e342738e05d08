/*
 * Checks resamplePitch on interleaved samples small enough to work out by hand. Output frame i is
 * read at input position i * pitch, blending neighbouring frames linearly, and output ends at the
 * last input frame. Input it cannot handle gives an empty result.
 */
#include "engine/audio/detail/resample.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using eng::detail::resamplePitch;
using Samples = std::vector<float>;

TEST(ResamplePitch, MatchesHandWorkedCases) {
    struct Case {
        const char* name;
        Samples in;
        int channels;
        double pitch;
        Samples want;
    };
    // At pitch 0.5, {0, 10, 20} is read at 0, 0.5, 1, 1.5 and 2, giving 0, 5, 10, 15, 20. The
    // values are exact in binary, so plain equality is enough.
    const Case cases[] = {
        {"unchanged", {1, 2, 3, 4}, 1, 1.0, {1, 2, 3, 4}},
        {"octave up keeps every other frame", {0, 10, 20, 30, 40}, 1, 2.0, {0, 20, 40}},
        {"octave down interpolates", {0, 10, 20}, 1, 0.5, {0, 5, 10, 15, 20}},
        {"stereo frames stay paired", {0, 100, 10, 110, 20, 120}, 2, 2.0, {0, 100, 20, 120}},
        {"stereo interpolates per channel",
         {0, -100, 10, -110},
         2,
         0.5,
         {0, -100, 5, -105, 10, -110}},
        {"a partial last frame is dropped", {7, 8, 9}, 2, 1.0, {7, 8}},
        {"single frame", {42}, 1, 3.0, {42}},
        {"full scale stays full scale",
         {1.0f, -1.0f, -1.0f},
         1,
         0.5,
         {1.0f, 0, -1.0f, -1.0f, -1.0f}},
        {"fractions are not rounded", {0, 0.25f}, 1, 0.5, {0, 0.125f, 0.25f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resamplePitch(c.in, c.channels, c.pitch), c.want) << c.name;
    }
}

TEST(ResamplePitch, RefusesWhatItCannotResample) {
    const Samples in = {1, 2, 3};
    EXPECT_TRUE(resamplePitch(in, 0, 1.0).empty());
    EXPECT_TRUE(resamplePitch(in, 1, 0.0).empty());
    EXPECT_TRUE(resamplePitch(in, 1, -2.0).empty());
    // NaN fails every ordinary comparison, so a bare test for pitch <= 0 would let it through.
    EXPECT_TRUE(resamplePitch(in, 1, std::numeric_limits<double>::quiet_NaN()).empty());
    EXPECT_TRUE(resamplePitch({}, 1, 1.0).empty());
}

}  // namespace
