// ScrollLayout: the scene both contact detectors run, in whole design points.
//
// One hero box sweeps sideways and bobs; `count` edge boxes (40x40, every seventh 120x120, so
// the hero can sit strictly inside one) sit in 12 columns and scroll down 4 points a frame,
// wrapping at the top. Edge-box edges lie on multiples of 4 and hero edges on multiples of 4
// plus 2, so every gap between them is at least 2 points: far beyond both detectors' tolerances
// (Box2D's polygon radius, our edge width), so "touching" never depends on rounding.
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
    // Whether the hero is strictly inside box i, clear of its outline, at a frame.
    bool heroInside(int i, long frame) const;

private:
    std::vector<Box> boxes_;
    int height_ = 0;
};

}  // namespace bench
