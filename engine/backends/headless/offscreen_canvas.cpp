#include "engine/backends/headless/offscreen_canvas.h"

#include <cstring>
#include <string>

#include "engine/backends/sdl/exact_fit.h"
#include "engine/backends/sdl/sdl_png.h"
#include "engine/scene/stage.h"

namespace eng {

Result<std::unique_ptr<OffscreenCanvas>> OffscreenCanvas::create(Size pixels, Size design,
                                                                 Rasterizer rasterizer) {
    const int w = static_cast<int>(pixels.width), h = static_cast<int>(pixels.height);
    const std::string what = "offscreen " + std::to_string(w) + "x" + std::to_string(h);
    if (w <= 0 || h <= 0) return makeError("SDL", what, "empty picture size");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return makeError("SDL", what, SDL_GetError());
    SDL_Renderer* renderer = nullptr;
    if (rasterizer == Rasterizer::SdlSoftware) {
        // Naming a render driver anywhere would otherwise switch SDL's batching off.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer == nullptr) {
            std::string why = SDL_GetError();
            SDL_FreeSurface(surface);
            return makeError("SDL", what, why);
        }
        const Vec2 s = exactFitScale(pixels, design);
        SDL_RenderSetScale(renderer, s.x, s.y);
    }
    return std::unique_ptr<OffscreenCanvas>(new OffscreenCanvas(surface, renderer, design));
}

OffscreenCanvas::OffscreenCanvas(SDL_Surface* surface, SDL_Renderer* renderer, Size design)
    : surface_(surface), renderer_(renderer), design_(design) {
    if (renderer_ != nullptr) {
        sdl_ = std::make_unique<SdlRenderer>(renderer_, design);
    } else {
        own_ = std::make_unique<SoftwareCanvas>(
            PixelBuffer{static_cast<std::uint8_t*>(surface_->pixels), surface_->w, surface_->h,
                        surface_->pitch},
            design);
    }
}

OffscreenCanvas::~OffscreenCanvas() {
    sdl_.reset();
    own_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

void OffscreenCanvas::setDesignSize(Size design) {
    design_ = design;
    if (sdl_)
        sdl_->setDesignSize(design);
    else
        own_->setDesignSize(design);
}

void OffscreenCanvas::draw(const Stage& stage) {
    if (own_) {
        own_->renderStage(stage);
        return;
    }
    sdl_->renderStage(stage);
    SDL_RenderFlush(renderer_);  // the software renderer writes the surface only when flushed
}

int OffscreenCanvas::drawCalls() const { return sdl_ ? sdl_->drawCalls() : own_->drawCalls(); }
int OffscreenCanvas::triangles() const { return sdl_ ? sdl_->triangles() : own_->triangles(); }

Result<void> OffscreenCanvas::savePng(const std::filesystem::path& file) const {
    return renderer_ != nullptr ? saveRendererPng(renderer_, file) : saveSurfacePng(surface_, file);
}

Size OffscreenCanvas::size() const {
    return {static_cast<float>(surface_->w), static_cast<float>(surface_->h)};
}

Color OffscreenCanvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) +
                      static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Color OffscreenCanvas::pixelAtDesign(Vec2 designPoint) const {
    const Vec2 logical = designToLogical(designPoint, design_);
    const Vec2 s = exactFitScale(size(), design_);
    return pixel(static_cast<int>(std::floor(logical.x * s.x)),
                 static_cast<int>(std::floor(logical.y * s.y)));
}

}  // namespace eng
