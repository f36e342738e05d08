// OffscreenCanvas: draws the stage into memory with SDL's software renderer, without any
// window or display, and saves the picture as PNG. The picture has the view's frame size and
// the same exact-fit mapping as a window. SDL is used here for that alone.
// Main thread only.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>

#include "engine/backends/sdl/sdl_renderer.h"
#include "engine/core/result.h"

namespace eng {

class Stage;

class OffscreenCanvas final {
public:
    // Errors: "SDL: offscreen <w>x<h>: <SDL's reason>".
    static Result<std::unique_ptr<OffscreenCanvas>> create(Size pixels, Size design);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // Draws the stage's current scene (black behind it).
    void draw(const Stage& stage);
    // Writes the last drawing. Errors: see saveRendererPng.
    Result<void> savePng(const std::filesystem::path& file) const;

    // The RGBA colour of a pixel of the last drawing (pixel origin top-left).
    Color pixel(int x, int y) const;
    // The colour at a design point (y up).
    Color pixelAtDesign(Vec2 designPoint) const;
    Size size() const;
    SdlRenderer& canvas() { return *canvas_; }

private:
    OffscreenCanvas(SDL_Surface* surface, SDL_Renderer* renderer, Size design);

    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    std::unique_ptr<SdlRenderer> canvas_;
    Size design_;
};

}  // namespace eng
