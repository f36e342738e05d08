// PeakLimiter: keeps the final mix under a ceiling, so effects piling up on the music never
// clip. Private to engine/audio.
//
// Instant attack (a frame that would pass the ceiling gets exactly the gain that puts its
// loudest channel on it, so nothing ever passes), exponential release back to unity. Below
// the ceiling with the gain recovered, samples pass through unchanged. Pure: no SDL; the
// audio thread calls process() on each mixed buffer.
#pragma once

#include <span>

namespace eng::detail {

struct PeakLimiterOptions {
    float ceiling = 0.891f;        // linear full-scale fraction (-1 dBFS)
    float releaseSeconds = 0.15f;  // time constant of the gain's recovery
    int sampleRate = 44100;        // frames per second
    int channels = 2;              // interleaved samples per frame
};

class PeakLimiter final {
public:
    explicit PeakLimiter(PeakLimiterOptions options = {});

    // Limits interleaved frames in place (a partial last frame is left alone).
    void process(std::span<float> samples);
    // The gain applied to the last frame processed (1 = untouched).
    float gain() const { return static_cast<float>(gain_); }

private:
    PeakLimiterOptions options_;
    // Double: a float gain near unity stalls, its steps back smaller than its precision.
    double release_;  // per-frame share of the way back to unity
    double gain_ = 1;
};

}  // namespace eng::detail
