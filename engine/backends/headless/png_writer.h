// Writing an RGBA picture in memory as a PNG file, with zlib and no image library, so the
// headless back end needs no SDL (and builds for the browser as it is).
//
// Promises:
//  - 8-bit RGBA, non-interlaced; any PNG reader gives back the same pixels.
//  - The file appears whole or not at all: it is written beside the target and renamed over
//    it, so a failed write leaves an earlier file of that name as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/core/result.h"

namespace eng {

// Rows top to bottom, `pitch` bytes apart, 4 bytes per pixel (R, G, B, A).
struct RgbaPicture {
    std::span<const std::uint8_t> bytes;
    int width = 0, height = 0, pitch = 0;
};

// The PNG file's bytes. Errors: "PNG: <what>" (empty or inconsistent picture).
Result<std::vector<std::uint8_t>> encodePng(const RgbaPicture& picture);
// Errors: "PNG: <file>: <what>" (no pixels, cannot write).
Result<void> writePng(const RgbaPicture& picture, const std::filesystem::path& file);

}  // namespace eng
