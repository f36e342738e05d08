// ScrollLayout: the scene both contact detectors run, in whole design points.
//
// One hero box sweeps sideways and bobs; `count` edge boxes (40x40, every seventh 120x120, so
// the hero can sit strictly inside one) sit in 12 columns and scroll down 4 points a frame,
// wrapping at the top. Edge-box edges lie on multiples of 4 and hero edges on multiples of 4
// plus 2, so every gap between them is at least 2 points: far beyond both detectors' tolerances
// (Box2D's polygon radius, our edge width), so "touching" never depends on rounding.
//
// The same scroll seen as the game does it: the boxes sit still in a layer that moves down 4
// points a frame, and a box that leaves the bottom is moved up by the layout's height in the
// layer (a wrap). Every `rebasePeriod()` frames the layer and the boxes go back to their start,
// which keeps layer coordinates small enough to stay exact.
#pragma once

#include <vector>

namespace bench {

struct IntPoint {
    int x = 0, y = 0;
};

class ScrollLayout final {
public:
    static constexpr int kHeroHalfWidth = 24;
    static constexpr int kHeroHalfHeight = 28;
    static constexpr int kScrollPerFrame = 4;

    struct Box {
        int x;     // centre
        int y0;    // centre at frame 0
        int half;  // half the side
    };

    explicit ScrollLayout(int count);

    const std::vector<Box>& boxes() const { return boxes_; }
    int height() const { return height_; }
    // Centre of box i at a frame (scrolled and wrapped).
    IntPoint boxCentre(int i, long frame) const;
    // Box centres at frame 0; advance() moves them on by one frame, as boxCentre would.
    std::vector<IntPoint> startCentres() const;
    void advance(std::vector<IntPoint>& centres) const;
    // Centre of the hero at a frame.
    IntPoint heroCentre(long frame) const;
    // The layer's y at a frame, and box i's centre in the layer.
    int layerY(long frame) const;
    IntPoint boxInLayer(int i, long frame) const;
    long rebasePeriod() const { return rebasePeriod_; }
    // The boxes that wrap between frame - 1 and frame (none at frame 0 or at a rebase).
    const std::vector<int>& wrapsAt(long frame) const;
    // Whether the hero is strictly inside box i, clear of its outline, at a frame.
    bool heroInside(int i, long frame) const;

private:
    std::vector<Box> boxes_;
    int height_ = 0;
    long rebasePeriod_ = 0;
    std::vector<std::vector<int>> wraps_;  // by frame modulo the scroll's period
    std::vector<int> none_;
};

}  // namespace bench
