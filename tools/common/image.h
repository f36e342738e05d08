// Image: an RGBA8 picture in memory (straight alpha, rows top to bottom) and the few pixel
// operations the asset tools need: finding the opaque bounds, cropping, copying and
// alpha-compositing one picture onto another. Pure data; no I/O, no SDL.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// A rectangle in pixels, top-left origin, y down (as in PNG files).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
    constexpr bool empty() const { return w <= 0 || h <= 0; }
    constexpr bool operator==(const PixelRect&) const = default;
};

// True when the two rectangles share at least one pixel.
constexpr bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba&) const = default;
};

class Image final {
public:
    Image() = default;
    // A fully transparent picture (every byte zero).
    Image(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    // Contract: 0 <= x < width, 0 <= y < height.
    Rgba pixel(int x, int y) const;
    void setPixel(int x, int y, Rgba c);

    // Raw bytes, 4 per pixel, row after row with no gaps.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// Smallest rectangle holding every pixel whose alpha is not zero; empty when there is none.
PixelRect opaqueBounds(const Image& image);

// The part of `image` inside `rect`, which must lie inside the image.
Image crop(const Image& image, const PixelRect& rect);

// Copies every pixel of `src` to `dst` at (x, y), replacing what was there; parts outside
// `dst` are dropped.
void copyInto(Image& dst, const Image& src, int x, int y);

// Draws `src` over `dst` at (x, y) with the usual "over" blend of straight-alpha pixels.
void blendOver(Image& dst, const Image& src, int x, int y);

}  // namespace tools
