/*
 * Turns the bytes of a PNG file into an RGBA texture, or an error that carries the given name. The
 * signature, header, picture size and byte count are checked first, in that order, because each
 * step relies on the ones before it. On the web build a row-based decoder gets the first try, and
 * when it gives nothing the same bytes go on to SDL_image. That path converts the surface if
 * needed and copies it into a tightly packed pixel vector, which the texture takes over.
 */
#include "engine/assets/detail/png_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "engine/assets/detail/png_common.h"
#include "engine/core/log.h"

namespace eng::detail {
namespace {

constexpr std::string_view kTag = "IMG";
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Does no bounds check: the caller must know that four bytes exist from `at` on. decodePng() calls
// it only once it has seen 29 bytes, and reads no further than byte 23.
std::uint32_t bigEndian32(std::span<const std::byte> b, std::size_t at) {
    return (std::to_integer<std::uint32_t>(b[at]) << 24) |
           (std::to_integer<std::uint32_t>(b[at + 1]) << 16) |
           (std::to_integer<std::uint32_t>(b[at + 2]) << 8) |
           std::to_integer<std::uint32_t>(b[at + 3]);
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace

Result<Ptr<Texture>> decodePng(std::span<const std::byte> bytes, std::string_view name) {
    if (bytes.size() < sizeof kSignature ||
        std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
        return makeError(kTag, name, "not a PNG file");
    }
    // The header is checked before decoding so a hostile size never reaches the allocator.
    constexpr std::size_t kHeaderEnd = 8 + 8 + 13;
    if (bytes.size() < kHeaderEnd || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return makeError(kTag, name, "truncated PNG (no IHDR header)");
    }
    const std::uint32_t w = bigEndian32(bytes, 16), h = bigEndian32(bytes, 20);
    if (w == 0 || h == 0 || w > kMaxTextureSide || h > kMaxTextureSide) {
        return makeError(
            kTag, name,
            log::format("picture size %ux%u is outside 1..%d pixels per side",
                        static_cast<unsigned>(w), static_cast<unsigned>(h), kMaxTextureSide));
    }
    // The side limit alone would let through 8192x8192, which is 67108864 pixels. This limit is
    // 16777216, so 8192x2048 just passes and 8192x2049 is refused.
    if (std::uint64_t{w} * h > kMaxTexturePixels) {
        return makeError(kTag, name,
                         log::format("picture size %ux%u is above the limit of %llu pixels",
                                     static_cast<unsigned>(w), static_cast<unsigned>(h),
                                     static_cast<unsigned long long>(kMaxTexturePixels)));
    }
    // SDL_RWFromConstMem takes the size as an int, so a larger count would not survive the cast
    // below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return makeError(kTag, name, "file too large");

#if defined(__EMSCRIPTEN__)
    if (std::optional<std::vector<std::uint8_t>> common = decodeCommonPng(bytes))
        return make<Texture>(static_cast<int>(w), static_cast<int>(h), std::move(*common),
                             std::string(name));
#endif
    // The stream reads straight from `bytes` without a copy, so the span must stay valid until the
    // load returns.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return makeError(kTag, name, std::string("cannot read: ") + SDL_GetError());
    // The 1 hands `rw` to SDL_image, which closes it on failure too; closing it here as well would
    // be a double free.
    SurfacePtr decoded(IMG_LoadTyped_RW(rw, 1, "PNG"));
    if (!decoded) return makeError(kTag, name, std::string("cannot decode PNG: ") + IMG_GetError());
    // RGBA32 is R, G, B, A in memory order on every platform (unlike the packed RGBA8888).
    // A picture decoded in that format already is copied out as it is, so its pixels exist
    // twice at most, never three times.
    SurfacePtr rgba;
    if (decoded->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba.reset(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        if (!rgba)
            return makeError(kTag, name, std::string("cannot convert to RGBA: ") + SDL_GetError());
        // Frees the first surface before the pixel vector is allocated, which keeps the count of
        // copies at two.
        decoded.reset();
    } else {
        rgba = std::move(decoded);
    }

    const int width = rgba->w, height = rgba->h;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height));
    if (SDL_MUSTLOCK(rgba.get()) && SDL_LockSurface(rgba.get()) != 0) {
        return makeError(kTag, name, std::string("cannot lock pixels: ") + SDL_GetError());
    }
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < height; ++y) {
        // Surface rows may be padded, so the source steps by `pitch` while the target steps by
        // width * 4. One memcpy of the whole block would skew such a picture.
        std::memcpy(pixels.data() + row * static_cast<std::size_t>(y),
                    src + static_cast<std::ptrdiff_t>(y) * rgba->pitch, row);
    }
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return make<Texture>(width, height, std::move(pixels), std::string(name));
}

}  // namespace eng::detail
