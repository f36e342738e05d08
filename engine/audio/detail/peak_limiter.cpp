#include "engine/audio/detail/peak_limiter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace eng::detail {

PeakLimiter::PeakLimiter(PeakLimiterOptions options) : options_(options) {
    options_.ceiling =
        std::clamp(std::isfinite(options_.ceiling) ? options_.ceiling : 1.0f, 0.01f, 1.0f);
    options_.sampleRate = std::max(1, options_.sampleRate);
    options_.channels = std::max(1, options_.channels);
    const double frames =
        std::max(1.0, static_cast<double>(options_.releaseSeconds) * options_.sampleRate);
    release_ = -std::expm1(-1.0 / frames);
}

void PeakLimiter::process(std::span<float> samples) {
    const auto ch = static_cast<std::size_t>(options_.channels);
    const float ceiling = options_.ceiling;
    for (std::size_t i = 0; i + ch <= samples.size(); i += ch) {
        float peak = 0;
        for (std::size_t c = 0; c < ch; ++c) {
            // A non-finite sample (a broken decoder) would poison the gain for good.
            if (!std::isfinite(samples[i + c])) samples[i + c] = 0;
            peak = std::max(peak, std::fabs(samples[i + c]));
        }
        gain_ += (1.0 - gain_) * release_;
        // Unity exactly (the last step, -0.001 dB, is inaudible): quiet passages pass bit for bit.
        if (gain_ > 0.9999) gain_ = 1;
        if (peak * gain_ > ceiling) gain_ = ceiling / peak;
        if (gain_ == 1) continue;
        const auto g = static_cast<float>(gain_);
        // The clamp only mops up rounding: a peak scaled onto the ceiling may land a hair over.
        for (std::size_t c = 0; c < ch; ++c)
            samples[i + c] = std::clamp(samples[i + c] * g, -ceiling, ceiling);
    }
}

}  // namespace eng::detail
