#include "bench/contact_world/scroll_layout.h"

#include <algorithm>
#include <cstdlib>

namespace bench {
namespace {

constexpr int kColumns = 12;
constexpr int kColumnPitch = 44;
constexpr int kFirstColumn = 28;
constexpr int kScreenHeight = 960;

// 0, 1, ..., n, n-1, ..., 1, 0, 1, ...
int triangle(long t, int n) {
    const long p = t % (2L * n);
    return static_cast<int>(p <= n ? p : 2L * n - p);
}

}  // namespace

ScrollLayout::ScrollLayout(int count) {
    const int rows = (count + kColumns - 1) / kColumns;
    // Rows spread over at least one screen; a pitch that is a multiple of 4 keeps the grid.
    height_ = std::max(kScreenHeight, rows * kColumnPitch);
    const int rowPitch = std::max(kColumnPitch, (height_ / rows) / 4 * 4);
    height_ = rows * rowPitch;
    boxes_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int col = i % kColumns, row = i / kColumns;
        const int half = (i % 7 == 3) ? 60 : 20;
        boxes_.push_back(
            {kFirstColumn + kColumnPitch * col, row * rowPitch + (col % 2) * 20, half});
    }
}

IntPoint ScrollLayout::boxCentre(int i, long frame) const {
    const Box& b = boxes_[static_cast<std::size_t>(i)];
    long y = (b.y0 - kScrollPerFrame * frame) % height_;
    if (y < 0) y += height_;
    return {b.x, static_cast<int>(y)};
}

std::vector<IntPoint> ScrollLayout::startCentres() const {
    std::vector<IntPoint> c;
    c.reserve(boxes_.size());
    for (const Box& b : boxes_) c.push_back({b.x, b.y0});
    return c;
}

void ScrollLayout::advance(std::vector<IntPoint>& centres) const {
    for (IntPoint& c : centres) {
        c.y -= kScrollPerFrame;
        if (c.y < 0) c.y += height_;
    }
}

IntPoint ScrollLayout::heroCentre(long frame) const {
    // Sideways across the screen 4 points a frame; bobbing 40 points about the middle.
    const int x = 26 + 4 * triangle(frame, 122);
    const int y = (height_ / 2) / 4 * 4 + 2 - 20 + 4 * triangle(frame, 10);
    return {x, y};
}

bool ScrollLayout::heroInside(int i, long frame) const {
    const IntPoint h = heroCentre(frame), b = boxCentre(i, frame);
    const int half = boxes_[static_cast<std::size_t>(i)].half;
    return std::abs(h.x - b.x) + kHeroHalfWidth < half &&
           std::abs(h.y - b.y) + kHeroHalfHeight < half;
}

}  // namespace bench
