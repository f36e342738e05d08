/*
 * Stores RGBA pictures as rows of four-byte pixels in one array, and measures, crops and pastes
 * them. offsetOf turns coordinates into an index for both pixel and setPixel, which do not check
 * them, so callers must stay inside the picture. copyInto and blendOver clip to the target for
 * that reason, while crop relies on its caller.
 */
#include "tools/common/image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tools {

namespace {

// In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. Widening before
// multiplying keeps large pictures from overflowing int.
std::size_t offsetOf(int width, int x, int y) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)) *
           4;
}

}  // namespace

// Negative sizes become 0, and new pixels start fully transparent.
Image::Image(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bytes_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0) {}

Rgba Image::pixel(int x, int y) const {
    const std::uint8_t* p = &bytes_[offsetOf(width_, x, y)];
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Rgba c) {
    std::uint8_t* p = &bytes_[offsetOf(width_, x, y)];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

PixelRect opaqueBounds(const Image& image) {
    int minX = image.width(), minY = image.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y).a == 0) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return {};
    // Both ends are inclusive: columns 2 to 5 give a width of 5 - 2 + 1 = 4.
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

// `rect` must lie within `image`.
Image crop(const Image& image, const PixelRect& rect) {
    Image out(rect.w, rect.h);
    for (int y = 0; y < rect.h; ++y) {
        for (int x = 0; x < rect.w; ++x) out.setPixel(x, y, image.pixel(rect.x + x, rect.y + y));
    }
    return out;
}

// Replaces target pixels outright, alpha included, so transparent source pixels erase what was
// there.
void copyInto(Image& dst, const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height(); ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.height()) continue;
        for (int sx = 0; sx < src.width(); ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.width()) continue;
            dst.setPixel(dx, dy, src.pixel(sx, sy));
        }
    }
}

void blendOver(Image& dst, const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height(); ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.height()) continue;
        for (int sx = 0; sx < src.width(); ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.width()) continue;
            const Rgba s = src.pixel(sx, sy);
            // Besides saving work, this keeps `oa` above zero for the division below.
            if (s.a == 0) continue;
            const Rgba d = dst.pixel(dx, dy);
            const double sa = s.a / 255.0, da = d.a / 255.0;
            const double oa = sa + da * (1.0 - sa);
            auto channel = [&](std::uint8_t sc, std::uint8_t dc) {
                // Colours are not premultiplied, so the weighted sum is divided by the resulting
                // alpha. White at alpha 128 over opaque black gives oa = 1 and a channel of 255 *
                // 128 / 255 = 128.
                const double v = (sc * sa + dc * da * (1.0 - sa)) / oa;
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
            };
            dst.setPixel(dx, dy,
                         {channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b),
                          static_cast<std::uint8_t>(std::lround(oa * 255.0))});
        }
    }
}

}  // namespace tools
