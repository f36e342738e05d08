/*
 * Copies a renderer's output into a temporary surface and writes surfaces as PNG files, turning a
 * failure at each stage into an error that names the file.
 */
#include "engine/backends/sdl/sdl_png.h"

#include <SDL_image.h>

#include <memory>
#include <string>

namespace eng {
namespace {

// Lets a unique_ptr own the surface, so it is freed on the early error returns as well.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

}  // namespace

Result<void> saveRendererPng(SDL_Renderer* renderer, const std::filesystem::path& file) {
    const std::string name = file.string();
    int w = 0, h = 0;
    // The order matters: w and h are tested only once SDL has filled them in, and a null renderer
    // never reaches SDL.
    if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 ||
        h <= 0) {
        return makeError("PNG", name, "nothing to read back (no renderer output)");
    }
    std::unique_ptr<SDL_Surface, SurfaceFree> surface(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) return makeError("PNG", name, std::string("cannot allocate ") + SDL_GetError());
    SDL_RenderSetViewport(renderer, nullptr);
    // SDL converts to RGBA32 while reading, so the renderer's own pixel format does not matter.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                             surface->pitch) != 0) {
        return makeError("PNG", name,
                         std::string("cannot read the picture back: ") + SDL_GetError());
    }
    // The surface is only lent here; it is freed when this function returns.
    return saveSurfacePng(surface.get(), file);
}

Result<void> saveSurfacePng(SDL_Surface* surface, const std::filesystem::path& file) {
    const std::string name = file.string();
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0)
        return makeError("PNG", name, "no pixels to write");
    if (IMG_SavePNG(surface, name.c_str()) != 0) {
        return makeError("PNG", name, std::string("cannot write: ") + IMG_GetError());
    }
    return {};
}

}  // namespace eng
