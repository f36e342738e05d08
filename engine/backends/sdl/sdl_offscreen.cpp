/*
 * Draws a stage into a surface in memory and reads colours back from it. create() builds the
 * surface, then a software renderer on it, then hands both to the object, which owns them and
 * releases them in reverse order. Pixel reads go straight to the surface memory, so they see what
 * draw() has flushed there.
 */
#include "engine/backends/sdl/sdl_offscreen.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/backends/sdl/sdl_png.h"
#include "engine/scene/stage.h"
#include "engine/scene/view_fit.h"

namespace eng {

Result<std::unique_ptr<SdlOffscreen>> SdlOffscreen::create(Size pixels, Size design) {
    const int w = static_cast<int>(pixels.width), h = static_cast<int>(pixels.height);
    const std::string what = "offscreen " + std::to_string(w) + "x" + std::to_string(h);
    // The sizes were cut to whole pixels above, so 0.5 counts as 0 and is refused too.
    if (w <= 0 || h <= 0) return makeError("SDL", what, "empty picture size");
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness; pixel() relies on
    // that.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return makeError("SDL", what, SDL_GetError());
    // Naming a render driver anywhere would otherwise switch SDL's batching off.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        // Copied before the surface is freed, since later SDL calls may overwrite the error text.
        std::string why = SDL_GetError();
        SDL_FreeSurface(surface);
        return makeError("SDL", what, why);
    }
    const Vec2 s = exactFit(pixels, design).scale;
    SDL_RenderSetScale(renderer, s.x, s.y);
    return std::unique_ptr<SdlOffscreen>(new SdlOffscreen(surface, renderer, design));
}

SdlOffscreen::SdlOffscreen(SDL_Surface* surface, SDL_Renderer* renderer, Size design)
    : surface_(surface),
      renderer_(renderer),
      canvas_(std::make_unique<SdlRenderer>(renderer, design)),
      design_(design) {}

SdlOffscreen::~SdlOffscreen() {
    canvas_.reset();  // its uploads go before the renderer that holds them
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

void SdlOffscreen::setDesignSize(Size design) {
    design_ = design;
    canvas_->setDesignSize(design);
}

void SdlOffscreen::draw(const Stage& stage) {
    canvas_->renderStage(stage);
    SDL_RenderFlush(renderer_);  // the software renderer writes the surface only when flushed
}

Result<void> SdlOffscreen::savePng(const std::filesystem::path& file) const {
    return saveRendererPng(renderer_, file);
}

Size SdlOffscreen::size() const {
    return {static_cast<float>(surface_->w), static_cast<float>(surface_->h)};
}

Color SdlOffscreen::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    // Rows are `pitch` bytes apart, which may exceed width * 4. With a pitch of 2160, pixel (10,
    // 2) starts at byte 2 * 2160 + 10 * 4 = 4360.
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) +
                      static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Color SdlOffscreen::pixelAtDesign(Vec2 designPoint) const {
    const Vec2 p = designToPixel(exactFit(size(), design_), designPoint, design_);
    // Floor, not a plain cast: -0.3 becomes -1 and counts as outside, where a cast would give 0
    // and read the edge pixel.
    return pixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

}  // namespace eng
