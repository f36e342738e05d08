/*
 * Walks the output frames and blends, for each, the two input frames around its position in the
 * source.
 */
#include "engine/audio/detail/resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace eng::detail {

std::vector<float> resamplePitch(std::span<const float> samples, int channels, double pitch) {
    std::vector<float> out;
    // Written as a negation so that NaN is refused along with zero and negative pitches.
    if (channels < 1 || !(pitch > 0.0) || !std::isfinite(pitch)) return out;
    const auto ch = static_cast<std::size_t>(channels);
    const std::size_t frames = samples.size() / ch;
    if (frames == 0) return out;
    // Frame i of the output sits at i * pitch in the input; the last input frame is included.
    const auto outFrames =
        static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / pitch)) + 1;
    out.resize(outFrames * ch);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double x = static_cast<double>(i) * pitch;
        const std::size_t j = std::min(static_cast<std::size_t>(x), frames - 1);
        // With 5 frames and pitch 2 the output has 3 frames, read at 0, 2 and 4; for the last one
        // j and k are both 4, which keeps the read inside the input.
        const std::size_t k = j + 1 < frames ? j + 1 : j;
        const double t = x - static_cast<double>(j);
        for (std::size_t c = 0; c < ch; ++c) {
            const double a = samples[j * ch + c];
            const double b = samples[k * ch + c];
            out[i * ch + c] = static_cast<float>(a + (b - a) * t);
        }
    }
    return out;
}

}  // namespace eng::detail
