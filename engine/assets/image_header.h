// Picture sizes read from a file's first bytes, without decoding it: PNG, GIF, BMP and JPEG,
// the formats the Tiled editor accepts for tilesets. Used where a data file names a picture
// but not its size (tilesets written by older Tiled versions).
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace eng {

struct ImageSize {
    int width = 0;
    int height = 0;
};

// Bytes of a file's start that are enough for imageSizeFromHeader() on every picture Tiled
// writes (a JPEG's frame header follows its metadata, which may run long).
inline constexpr std::size_t kImageHeaderBytes = 64 * 1024;

// The size the header says; nullopt for another format, a cut header, or a size of 0 or
// above 2^30 pixels a side.
std::optional<ImageSize> imageSizeFromHeader(std::span<const std::byte> head);

}  // namespace eng
