// The two kinds of PNG file the game's pictures are (8-bit RGBA or RGB, not interlaced),
// decoded with zlib a row at a time. The web build tries it before SDL_image: there SDL_image
// decodes with stb_image, whose inflating and unfiltering run each picture in one long call,
// all of it in the browser engine's baseline tier; rows handed out one by one are optimized
// after the first of them. Anything else, and anything odd (a CRC that does not match, a
// stream that ends early, a transparency chunk), is left to SDL_image, which then decodes or
// refuses it as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace eng::detail {

// RGBA pixels, rows top to bottom, straight alpha (`width` * `height` * 4 bytes), or nothing
// where SDL_image should decide. The caller has checked the signature and the size limits.
std::optional<std::vector<std::uint8_t>> decodeCommonPng(std::span<const std::byte> bytes);

}  // namespace eng::detail
