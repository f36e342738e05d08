// The two offscreen pictures behind one face: our own rasteriser (the headless back end's
// OffscreenCanvas) and SDL's software renderer (the SDL back end's SdlOffscreen), so the same
// picture rules run on both and their pictures can be compared.
#pragma once

#include <memory>
#include <variant>

#include "engine/backends/headless/offscreen_canvas.h"
#include "engine/backends/sdl/sdl_offscreen.h"

namespace eng {

enum class Rasterizer { Own, SdlSoftware };

inline const char* rasterizerName(Rasterizer r) {
    return r == Rasterizer::Own ? "own" : "sdl_software";
}

class AnyOffscreen {
public:
    static Result<std::unique_ptr<AnyOffscreen>> create(Size pixels, Size design, Rasterizer r) {
        auto out = std::make_unique<AnyOffscreen>();
        if (r == Rasterizer::Own) {
            auto made = OffscreenCanvas::create(pixels, design);
            if (!made) return made.error();
            out->picture_ = std::move(made).value();
        } else {
            auto made = SdlOffscreen::create(pixels, design);
            if (!made) return made.error();
            out->picture_ = std::move(made).value();
        }
        return out;
    }

    void draw(const Stage& stage) {
        std::visit([&](auto& p) { p->draw(stage); }, picture_);
    }
    Color pixel(int x, int y) const {
        return std::visit([&](const auto& p) { return p->pixel(x, y); }, picture_);
    }
    Color pixelAtDesign(Vec2 d) const {
        return std::visit([&](const auto& p) { return p->pixelAtDesign(d); }, picture_);
    }
    int drawCalls() const {
        return std::visit([](const auto& p) { return p->drawCalls(); }, picture_);
    }
    int triangles() const {
        return std::visit([](const auto& p) { return p->triangles(); }, picture_);
    }
    // Only for Rasterizer::SdlSoftware.
    SdlRenderer& sdlCanvas() { return std::get<1>(picture_)->canvas(); }

private:
    std::variant<std::unique_ptr<OffscreenCanvas>, std::unique_ptr<SdlOffscreen>> picture_;
};

}  // namespace eng
