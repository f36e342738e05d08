// What SoftwareCanvas hands its fill code: the frame being drawn, a shape's paint and its
// corners in buffer pixels. The fill code is built twice from the same source: the native path
// (SSE2, and AVX2 where the processor has it, on x86; the portable code elsewhere) and the
// portable path (plain C++, no SSE or AVX), which gives the same bytes. Builds without SSE2
// (wasm32) have the portable path only; x86 builds keep both so that tests can compare them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/backends/headless/pixel_buffer.h"
#include "engine/scene/canvas.h"

namespace eng::raster {

// A corner of a shape in buffer pixels, its texture coordinates in texels.
struct Corner {
    float x, y, u, v;
    Color color;
};

inline bool sameColour(const Corner* c, int n) {
    for (int i = 1; i < n; ++i)
        if (!(c[i].color == c[0].color)) return false;
    return true;
}

// The four corners a, b, c, d make a parallelogram on screen and in the texture, so that one
// plane per attribute fits all four.
inline bool parallelogram(const Corner& a, const Corner& b, const Corner& c, const Corner& d) {
    auto near = [](float p, float q, float tolerance) { return std::abs(p - q) <= tolerance; };
    constexpr float kPixels = 1e-3f, kTexels = 1e-3f;
    return near(a.x + c.x, b.x + d.x, kPixels) && near(a.y + c.y, b.y + d.y, kPixels) &&
           near(a.u + c.u, b.u + d.u, kTexels) && near(a.v + c.v, b.v + d.v, kTexels);
}

// The picture and its rows' clear state: a row is cleared when first drawn on.
struct Frame {
    PixelBuffer target;
    std::uint8_t* uncleared = nullptr;       // per row: not yet cleared this frame
    const std::uint8_t* clearRow = nullptr;  // one row of the clear colour
    std::size_t clearBytes = 0;
    bool avx2 = false;  // eight pixels a step (native path on processors that have it)
};

// How a shape is painted. premultiplied(owner, t): t's texels with colour times alpha, made on
// first use (additive spans read those).
struct Paint {
    const Texture* texture = nullptr;  // null: plain colour
    Blend blend = Blend::Alpha;
    const std::uint8_t* (*premultiplied)(void* owner, const Texture& texture) = nullptr;
    void* owner = nullptr;
};

struct FillPath {
    void (*triangle)(const Frame&, const Paint&, const Corner* corners);       // 3 corners
    void (*parallelogram)(const Frame&, const Paint&, const Corner* corners);  // 4 corners
    bool (*hasAvx2)();  // whether this path can take eight pixels a step here
};

const FillPath& nativePath();
const FillPath& portablePath();

}  // namespace eng::raster
