// SdlOffscreen: draws the stage with SdlRenderer on SDL's software renderer into a surface in
// memory: what a window draws through, without a window or display. Used to test SdlRenderer
// and to compare it with the headless back end's own rasteriser (same picture, same exact-fit
// mapping as OffscreenCanvas). Main thread only.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>

#include "engine/backends/sdl/sdl_renderer.h"
#include "engine/core/result.h"

namespace eng {

class Stage;

class SdlOffscreen final {
public:
    // Errors: "SDL: offscreen <w>x<h>: <SDL's reason>".
    static Result<std::unique_ptr<SdlOffscreen>> create(Size pixels, Size design);
    ~SdlOffscreen();
    SdlOffscreen(const SdlOffscreen&) = delete;
    SdlOffscreen& operator=(const SdlOffscreen&) = delete;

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

    // SDL_RenderGeometry calls and triangles of the last drawing (see SdlRenderer).
    int drawCalls() const { return canvas_->drawCalls(); }
    int triangles() const { return canvas_->triangles(); }
    SdlRenderer& canvas() { return *canvas_; }

private:
    SdlOffscreen(SDL_Surface* surface, SDL_Renderer* renderer, Size design);

    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    std::unique_ptr<SdlRenderer> canvas_;
    Size design_;
};

}  // namespace eng
