// Decoding of PNG bytes into an RGBA texture (SDL_image). Needs no SDL_Init and no window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/result.h"
#include "engine/scene/texture.h"

namespace eng::detail {

// Largest accepted side of a picture, and its largest area (16 Mpx: 64 MiB of RGBA, eight
// times the game's largest sheet), in pixels.
inline constexpr int kMaxTextureSide = 8192;
inline constexpr std::uint64_t kMaxTexturePixels = std::uint64_t{1} << 24;

// Decodes a whole PNG file; `name` names the texture and errors ("IMG: <name>: <fault>").
// Pixels come out RGBA, rows top to bottom, straight alpha.
Result<Ptr<Texture>> decodePng(std::span<const std::byte> bytes, std::string_view name);

}  // namespace eng::detail
