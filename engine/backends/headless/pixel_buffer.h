// PixelBuffer: an RGBA picture in memory that a rasteriser draws into (not owned).
#pragma once

#include <cstdint>

namespace eng {

// Rows top to bottom, 4 bytes per pixel in R, G, B, A order; `pitch` bytes from row to row.
struct PixelBuffer {
    std::uint8_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
};

}  // namespace eng
