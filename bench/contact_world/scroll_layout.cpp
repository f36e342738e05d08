/*
 * Computes where the boxes and the hero are at any frame, in integers. The constructor lays out
 * the grid and works out one scroll period's wraps in advance, using boxCentre, the closed form
 * that the layer view also derives from. advance reaches the same centres step by step from
 * startCentres.
 */
#include "bench/contact_world/scroll_layout.h"

#include <algorithm>
#include <cstdlib>

namespace bench {
namespace {

constexpr int kColumns = 12;
constexpr int kColumnPitch = 44;
constexpr int kFirstColumn = 28;
constexpr int kScreenHeight = 960;
// About 65 000 frames between rebases: layer coordinates stay below 2^18, exact in a float.
constexpr long kRebaseFrames = 1L << 16;

// 0, 1, ..., n, n-1, ..., 1, 0, 1, ...
int triangle(long t, int n) {
    // Needs t >= 0. With n = 10, t = 13 gives p = 13 and so 7, on the way back down.
    const long p = t % (2L * n);
    return static_cast<int>(p <= n ? p : 2L * n - p);
}

}  // namespace

ScrollLayout::ScrollLayout(int count) {
    // Rounded up; count must be at least 1, since rows is a divisor below. For 100 boxes: 9 rows,
    // pitch 960 / 9 = 106 cut to 104, height 936.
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
    // The scroll repeats every height / 4 frames; a box wraps where its centre jumps up.
    const long period = height_ / kScrollPerFrame;
    wraps_.resize(static_cast<std::size_t>(period));
    for (long phase = 0; phase < period; ++phase)
        for (int i = 0; i < count; ++i)
            if (boxCentre(i, period + phase).y > boxCentre(i, period + phase - 1).y)
                wraps_[static_cast<std::size_t>(phase)].push_back(i);
    // The first multiple of the period that reaches kRebaseFrames, so a rebase finds every box at
    // its start: period 234 gives 281 * 234 = 65754.
    rebasePeriod_ = period * ((kRebaseFrames + period - 1) / period);
}

int ScrollLayout::layerY(long frame) const {
    return -kScrollPerFrame * static_cast<int>(frame % rebasePeriod_);
}

IntPoint ScrollLayout::boxInLayer(int i, long frame) const {
    const IntPoint c = boxCentre(i, frame);
    // Constant between wraps, as the layer's move cancels the scroll. With height 936 and y0 = 20,
    // it is 20 up to frame 5 and 956 from frame 6.
    return {c.x, c.y - layerY(frame)};
}

const std::vector<int>& ScrollLayout::wrapsAt(long frame) const {
    if (frame <= 0 || frame % rebasePeriod_ == 0) return none_;
    return wraps_[static_cast<std::size_t>(frame % static_cast<long>(wraps_.size()))];
}

IntPoint ScrollLayout::boxCentre(int i, long frame) const {
    const Box& b = boxes_[static_cast<std::size_t>(i)];
    // % keeps the dividend's sign, hence the correction below: y0 = 20 at frame 6 gives -4, then
    // 932 for height 936.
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
    // The + 2 puts the hero's edges between the boxes' multiples of 4. Height 936 gives centres
    // from 450 to 490.
    const int y = (height_ / 2) / 4 * 4 + 2 - 20 + 4 * triangle(frame, 10);
    return {x, y};
}

bool ScrollLayout::heroInside(int i, long frame) const {
    const IntPoint h = heroCentre(frame), b = boxCentre(i, frame);
    // Only a half of 60 can pass; 20 is less than either hero half-size.
    const int half = boxes_[static_cast<std::size_t>(i)].half;
    return std::abs(h.x - b.x) + kHeroHalfWidth < half &&
           std::abs(h.y - b.y) + kHeroHalfHeight < half;
}

}  // namespace bench
