/*
 * Moves pictures between files and tools::Image through SDL surfaces. Loading converts whatever
 * was decoded to RGBA bytes and copies them into an Image that owns its memory. Saving wraps the
 * Image's own bytes in a surface without copying, writes a temporary file and renames it over the
 * target.
 */
#include "tools/common/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace tools {

namespace {

// Lets unique_ptr free a surface on every return path, early errors included.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

eng::Result<Image> loadPng(const std::string& path) {
    SurfacePtr loaded(IMG_Load(path.c_str()));
    if (!loaded) return eng::makeError("PNG", path, std::string("cannot read: ") + IMG_GetError());
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        return eng::makeError("PNG", path, std::string("cannot convert: ") + SDL_GetError());
    }
    Image image(rgba->w, rgba->h);
    const auto rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    // SDL may pad its rows, so pitch can exceed rowBytes. A picture 3 pixels wide has 12 bytes of
    // pixels per row; copying the block in one go would carry any padding into the gapless Image.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(image.bytes().data() + y * rowBytes,
                    src + static_cast<std::size_t>(y) * rgba->pitch, rowBytes);
    }
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return image;
}

eng::Result<void> savePng(const Image& image, const std::string& path) {
    if (image.empty()) return eng::makeError("PNG", path, "refusing to write an empty picture");
    // SDL only reads from the buffer here, but its API takes a mutable pointer.
    auto* pixels = const_cast<std::uint8_t*>(image.bytes().data());
    // The surface only borrows the pixels: image must outlive it, and freeing the surface leaves
    // the bytes alone.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, image.width(), image.height(), 32, image.width() * 4, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        return eng::makeError("PNG", path, std::string("cannot wrap pixels: ") + SDL_GetError());
    }
    // Written under a temporary name first, so a failed run never leaves a broken picture.
    const std::string temp = path + ".tmp";
    if (IMG_SavePNG(surface.get(), temp.c_str()) != 0) {
        std::remove(temp.c_str());
        return eng::makeError("PNG", path, std::string("cannot write: ") + IMG_GetError());
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return eng::makeError("PNG", path, "cannot replace the file");
    }
    return {};
}

}  // namespace tools
