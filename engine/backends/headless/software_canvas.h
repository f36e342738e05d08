// SoftwareCanvas: our own rasteriser, the Canvas on an RGBA pixel buffer in memory (offscreen
// drawings: screenshots, headless runs, benchmarks). No SDL renderer sits in between: SDL's
// software renderer fills triangles pixel by pixel through generic code and costs tens of
// milliseconds for a busy game frame; this draws the same picture in a small fraction of that.
//
// Promises (the same picture rules as SdlRenderer):
//  - Design coordinates (y up) are stretched exactly onto the buffer (exact fit, y down).
//  - Blend::Alpha is straight-alpha blending, Blend::Additive adds colour scaled by alpha;
//    vertex colours multiply the texture; texels are sampled nearest, texture coordinates are
//    clamped to [0, 1] (no wrapping).
//  - A pixel is covered when its centre lies inside a triangle; a pixel on an edge shared by two
//    triangles is covered by exactly one of them (no seams, no doubled additive diagonals).
//  - A drawing whose texture's pixel data does not match its size draws nothing (reported once).
//  - The processor's wider instructions (SSE2, and AVX2 where it has them) change no pixel:
//    the portable path (plain C++, the only one where there is no SSE2, as on wasm32) gives
//    the same bytes.
//  - drawCalls() counts runs of consecutive triangles of one texture and blend mode (what
//    SdlRenderer sends as one SDL_RenderGeometry call), triangles() the triangles; both for the
//    last finished frame.
// Does not own the pixels, which must outlive it. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/backends/headless/pixel_buffer.h"
#include "engine/core/math.h"
#include "engine/core/ptr.h"
#include "engine/scene/canvas.h"
#include "engine/scene/texture.h"

namespace eng {

class Stage;
namespace raster {
struct FillPath;
}

class SoftwareCanvas final : public Canvas {
public:
    SoftwareCanvas(PixelBuffer target, Size design);

    void setDesignSize(Size design);
    Size designSize() const { return design_; }

    // Clears to `clear` and starts counting a new frame.
    void beginFrame(Color clear = {0, 0, 0, 255});
    void drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int> indices, Blend blend) override;
    void endFrame();
    // beginFrame, the stage's scene, endFrame.
    void renderStage(const Stage& stage, Color clear = {0, 0, 0, 255});

    // AVX2 is used where the processor has it; allowAvx2(false) keeps to SSE2 (to compare the
    // two). Returns whether AVX2 is used now.
    bool allowAvx2(bool allowed);
    // The portable path instead of the SSE2 / AVX2 one (to compare them; where there is no
    // SSE2 it is the only one anyway).
    void usePortablePath(bool portable);

    int drawCalls() const { return lastDrawCalls_; }
    int triangles() const { return lastTriangles_; }

private:
    void clearRow(int y);
    // The texture's texels with colour times alpha, made on first additive use.
    const std::uint8_t* premultiplied(const Texture& texture);

    PixelBuffer target_;
    const raster::FillPath* path_;
    bool avx2_ = false;
    Size design_;
    Vec2 scale_;
    std::vector<std::uint8_t> clearRow_;   // one row of the clear colour
    std::vector<std::uint8_t> uncleared_;  // per row: not yet cleared this frame
    struct Premultiplied {
        Ptr<Texture> texture;  // held, so that the entry cannot outlive it
        std::vector<std::uint8_t> pixels;
    };
    std::vector<Premultiplied> premultiplied_;

    const Texture* batchTexture_ = nullptr;
    Blend batchBlend_ = Blend::Alpha;
    bool batchOpen_ = false;
    int drawCalls_ = 0;
    int triangles_ = 0;
    int lastDrawCalls_ = 0;
    int lastTriangles_ = 0;
    bool badTextureReported_ = false;
};

}  // namespace eng
