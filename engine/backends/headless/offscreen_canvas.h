// OffscreenCanvas: draws the stage into memory, without any window or display, and saves the
// picture as PNG. The picture has the view's frame size and the same exact-fit mapping as a
// window. Two rasterisers can draw it: our own SoftwareCanvas (the default: fast, used for
// screenshots and headless runs), or SdlRenderer on SDL's software renderer (what a window
// draws through, used to test SdlRenderer and to compare the two).
// Main thread only.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>

#include "engine/backends/headless/software_canvas.h"
#include "engine/backends/sdl/sdl_renderer.h"
#include "engine/core/result.h"

namespace eng {

class Stage;

enum class Rasterizer { Own, SdlSoftware };

class OffscreenCanvas final {
public:
    // Errors: "SDL: offscreen <w>x<h>: <SDL's reason>".
    static Result<std::unique_ptr<OffscreenCanvas>> create(Size pixels, Size design,
                                                           Rasterizer rasterizer = Rasterizer::Own);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // Draws the stage's current scene (black behind it).
    void draw(const Stage& stage);
    // Writes the last drawing. Errors: "PNG: <file>: <what>".
    Result<void> savePng(const std::filesystem::path& file) const;

    // The RGBA colour of a pixel of the last drawing (pixel origin top-left).
    Color pixel(int x, int y) const;
    // The colour at a design point (y up).
    Color pixelAtDesign(Vec2 designPoint) const;
    Size size() const;
    void setDesignSize(Size design);

    Rasterizer rasterizer() const { return sdl_ ? Rasterizer::SdlSoftware : Rasterizer::Own; }
    // Draw calls and triangles of the last drawing (see SoftwareCanvas and SdlRenderer).
    int drawCalls() const;
    int triangles() const;
    // The SDL renderer's canvas; only with Rasterizer::SdlSoftware.
    SdlRenderer& sdlCanvas() { return *sdl_; }

private:
    OffscreenCanvas(SDL_Surface* surface, SDL_Renderer* renderer, Size design);

    SDL_Surface* surface_;
    SDL_Renderer* renderer_;  // null with our own rasteriser
    std::unique_ptr<SdlRenderer> sdl_;
    std::unique_ptr<SoftwareCanvas> own_;
    Size design_;
};

}  // namespace eng
