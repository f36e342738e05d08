// Pitch shifting by resampling, for back ends whose mixer cannot change the playback rate.
// Used only by engine/audio.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace eng::detail {

// Resamples interleaved 32-bit float frames of `channels` samples with linear interpolation so
// that, played at the original rate, they sound `pitch` times higher (and last 1/pitch as long).
// Returns no samples when channels < 1 or pitch is not positive.
std::vector<float> resamplePitch(std::span<const float> samples, int channels, double pitch);

}  // namespace eng::detail
