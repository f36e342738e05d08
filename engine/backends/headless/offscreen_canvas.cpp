/*
 * Owns a block of RGBA memory and a SoftwareCanvas that draws straight into it. After draw() the
 * same bytes serve savePng() and the pixel lookups without any copy in between. Before the first
 * draw() the buffer holds zeros, which read as transparent black.
 */
#include "engine/backends/headless/offscreen_canvas.h"

#include <cmath>
#include <string>

#include "engine/backends/headless/png_writer.h"
#include "engine/scene/stage.h"
#include "engine/scene/view_fit.h"

namespace eng {

Result<std::unique_ptr<OffscreenCanvas>> OffscreenCanvas::create(Size pixels, Size design) {
    // The size is cut to whole pixels before the check, so a width of 0.5 becomes 0 and is
    // refused.
    const int w = static_cast<int>(pixels.width), h = static_cast<int>(pixels.height);
    if (w <= 0 || h <= 0) {
        return makeError("Offscreen", std::to_string(w) + "x" + std::to_string(h),
                         "empty picture size");
    }
    return std::unique_ptr<OffscreenCanvas>(new OffscreenCanvas(w, h, design));
}

// The canvas keeps a raw pointer into pixels_. That works because pixels_ is declared, and so
// built, before canvas_, and is never resized afterwards.
OffscreenCanvas::OffscreenCanvas(int width, int height, Size design)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4),
      canvas_(std::make_unique<SoftwareCanvas>(
          PixelBuffer{pixels_.data(), width, height, width * 4}, design)),
      design_(design) {}

void OffscreenCanvas::setDesignSize(Size design) {
    design_ = design;
    canvas_->setDesignSize(design);
}

void OffscreenCanvas::draw(const Stage& stage) { canvas_->renderStage(stage); }

Result<void> OffscreenCanvas::savePng(const std::filesystem::path& file) const {
    return writePng({pixels_, width_, height_, width_ * 4}, file);
}

Color OffscreenCanvas::pixel(int x, int y) const {
    // Outside the picture the answer is transparent black.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const std::uint8_t* p =
        pixels_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                          static_cast<std::size_t>(x)) *
                             4;
    return {p[0], p[1], p[2], p[3]};
}

Color OffscreenCanvas::pixelAtDesign(Vec2 designPoint) const {
    const Vec2 p = designToPixel(exactFit(size(), design_), designPoint, design_);
    // floor, not a plain cast: -0.5 must become -1, outside the picture, whereas a cast would give
    // 0 and return an edge pixel.
    return pixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

}  // namespace eng
