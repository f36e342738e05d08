// OffscreenCanvas: draws the stage into memory with our own rasteriser (SoftwareCanvas),
// without any window or display, and saves the picture as PNG (screenshots, headless runs,
// benchmarks). The picture has the view's frame size and the exact-fit mapping (each axis
// stretched on its own). The SDL back end's SdlOffscreen draws the same through SDL's software
// renderer, for comparing the two. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/backends/headless/software_canvas.h"
#include "engine/core/result.h"

namespace eng {

class Stage;

class OffscreenCanvas final {
public:
    // Errors: "Offscreen: <w>x<h>: empty picture size".
    static Result<std::unique_ptr<OffscreenCanvas>> create(Size pixels, Size design);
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
    Size size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    void setDesignSize(Size design);

    // Draw calls and triangles of the last drawing (see SoftwareCanvas).
    int drawCalls() const { return canvas_->drawCalls(); }
    int triangles() const { return canvas_->triangles(); }
    SoftwareCanvas& canvas() { return *canvas_; }

private:
    OffscreenCanvas(int width, int height, Size design);

    int width_, height_;
    std::vector<std::uint8_t> pixels_;
    std::unique_ptr<SoftwareCanvas> canvas_;
    Size design_;
};

}  // namespace eng
