/*
 * Composites scaled, tinted pictures and flat rectangles onto an image, one destination pixel at a
 * time. Both entry points clip their rectangle to the destination, prepare a colour already
 * multiplied by its alpha and hand it to blendPixel, which does no bounds check of its own and
 * writes straight alpha back.
 */
#include "tools/layout_preview/canvas_draw.h"

#include <algorithm>
#include <cmath>

namespace tools::preview {

namespace {

struct Premul {
    float r = 0, g = 0, b = 0, a = 0;
};

// Clamping repeats the edge pixels, because sampling asks for neighbours one step outside the
// picture. Multiplying by alpha before averaging keeps the hidden colour of transparent pixels out
// of the result.
Premul fetch(const Image& src, int x, int y) {
    x = std::clamp(x, 0, src.width() - 1);
    y = std::clamp(y, 0, src.height() - 1);
    const Rgba p = src.pixel(x, y);
    const float a = p.a / 255.f;
    return {p.r / 255.f * a, p.g / 255.f * a, p.b / 255.f * a, a};
}

// The early return also keeps oa above zero for the division. Half-covering red over opaque blue:
// s is (0.5, 0, 0, 0.5), oa is 1, and red and blue both come out as 128.
void blendPixel(Image& dst, int x, int y, Premul s) {
    if (s.a <= 0) return;
    const Rgba d = dst.pixel(x, y);
    const float da = d.a / 255.f;
    const float oa = s.a + da * (1 - s.a);
    auto ch = [&](float sc, std::uint8_t dc) {
        const float v = (sc + dc / 255.f * da * (1 - s.a)) / oa;
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
    };
    dst.setPixel(x, y,
                 {ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b),
                  static_cast<std::uint8_t>(std::lround(oa * 255.f))});
}

}  // namespace

void drawPicture(Image& dst, const Image& src, float x, float y, float w, float h, Tint tint) {
    if (src.empty() || w <= 0 || h <= 0) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(y)));
    const int x1 = std::min(dst.width(), static_cast<int>(std::ceil(x + w)));
    const int y1 = std::min(dst.height(), static_cast<int>(std::ceil(y + h)));
    const float sx = src.width() / w, sy = src.height() / h;
    for (int py = y0; py < y1; ++py) {
        const float v = (py + 0.5f - y) * sy - 0.5f;
        // Skips rows whose centre lies outside the rectangle. A source 2 pixels high drawn 4 high
        // at y 0 gives v = -0.25 for row 0, so both sampled rows clamp to source row 0.
        if (v < -0.5f || v > src.height() - 0.5f) continue;
        const int vy = static_cast<int>(std::floor(v));
        const float fy = v - vy;
        for (int px = x0; px < x1; ++px) {
            const float u = (px + 0.5f - x) * sx - 0.5f;
            if (u < -0.5f || u > src.width() - 0.5f) continue;
            const int ux = static_cast<int>(std::floor(u));
            const float fx = u - ux;
            const Premul a = fetch(src, ux, vy), b = fetch(src, ux + 1, vy);
            const Premul c = fetch(src, ux, vy + 1), d = fetch(src, ux + 1, vy + 1);
            auto mix = [&](float pa, float pb, float pc, float pd) {
                return (pa * (1 - fx) + pb * fx) * (1 - fy) + (pc * (1 - fx) + pd * fx) * fy;
            };
            Premul s{mix(a.r, b.r, c.r, d.r) * tint.r, mix(a.g, b.g, c.g, d.g) * tint.g,
                     mix(a.b, b.b, c.b, d.b) * tint.b, mix(a.a, b.a, c.a, d.a)};
            s.r *= tint.a;
            s.g *= tint.a;
            s.b *= tint.a;
            s.a *= tint.a;
            blendPixel(dst, px, py, s);
        }
    }
}

void fillRect(Image& dst, float x, float y, float w, float h, Rgba color) {
    // Edges snap to whole pixels, with no partial coverage: x 1.4 with w 2 covers columns 1 and 2.
    const int x0 = std::max(0, static_cast<int>(std::lround(x)));
    const int y0 = std::max(0, static_cast<int>(std::lround(y)));
    const int x1 = std::min(dst.width(), static_cast<int>(std::lround(x + w)));
    const int y1 = std::min(dst.height(), static_cast<int>(std::lround(y + h)));
    const float a = color.a / 255.f;
    const Premul s{color.r / 255.f * a, color.g / 255.f * a, color.b / 255.f * a, a};
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) blendPixel(dst, px, py, s);
    }
}

}  // namespace tools::preview
