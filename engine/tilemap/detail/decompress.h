// Decompression of Tiled layer data (zlib, gzip, zstd) into a buffer of known size. Output is
// capped at `expected` bytes, so a hostile stream cannot make us allocate more than the
// layer needs. Errors carry only the fault.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/result.h"

namespace eng::tmx {

enum class Compression { Zlib, Gzip, Zstd };

// The whole stream must decode to exactly `expected` bytes; shorter output is reported as
// "... decompresses to N bytes", longer as "more than" the layer holds.
Result<std::vector<std::byte>> decompress(Compression c, std::span<const std::byte> in,
                                          size_t expected);

// Whether this build can read zstd data.
bool zstdAvailable();

}  // namespace eng::tmx
