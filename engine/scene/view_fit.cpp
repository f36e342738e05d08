/*
 * Works out where the design area lands on a target and converts points through the result.
 * screenFit() fills the whole target while the two shapes are close, and otherwise centres a
 * rectangle of the design's shape between bars. The point conversions undo each other only when
 * given the same fit and design size.
 */
#include "engine/scene/view_fit.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Negated so that a NaN side counts as empty too.
bool empty(Size s) { return !(s.width > 0 && s.height > 0); }

}  // namespace

ViewFit exactFit(Size target, Size design) {
    if (empty(target) || empty(design)) return {};
    return {0,
            0,
            target.width,
            target.height,
            {target.width / design.width, target.height / design.height},
            false};
}

ViewFit screenFit(Size target, Size design) {
    if (empty(target) || empty(design)) return {};
    const double designAspect = static_cast<double>(design.width) / design.height;
    const double stretch = (static_cast<double>(target.width) / target.height) / designAspect;
    if (stretch <= kStretchLimit && stretch >= 1.0 / kStretchLimit) return exactFit(target, design);
    // Whole pixels, so the bars are sharp; the scale then fills that rectangle exactly.
    double w = target.width, h = target.height;
    // A 1920x1080 target with a 540x960 design, if past the limit, gives w = 607.5, rounded to
    // 608, and left = 656.
    if (stretch > 1)
        w = std::max(1.0, std::round(h * designAspect));
    else
        h = std::max(1.0, std::round(w / designAspect));
    const auto left = static_cast<float>(std::floor((target.width - w) / 2));
    const auto top = static_cast<float>(std::floor((target.height - h) / 2));
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    return {left, top, fw, fh, {fw / design.width, fh / design.height}, true};
}

Vec2 designToPixel(const ViewFit& fit, Vec2 designPoint, Size design) {
    const Vec2 l = designToLogical(designPoint, design);
    return {fit.left + l.x * fit.scale.x, fit.top + l.y * fit.scale.y};
}

Vec2 pixelToDesign(const ViewFit& fit, Vec2 pixel, Size design) {
    // Avoids dividing by a zero scale; the pixel is then taken as a logical point.
    if (!(fit.scale.x > 0 && fit.scale.y > 0)) return logicalToDesign(pixel, design);
    return logicalToDesign({(pixel.x - fit.left) / fit.scale.x, (pixel.y - fit.top) / fit.scale.y},
                           design);
}

Size fitToDisplay(Size usable, Size design, double fraction) {
    if (empty(design) || empty(usable)) return design;
    const double aspect = static_cast<double>(design.width) / design.height;
    double h = usable.height * fraction;
    double w = h * aspect;
    // Height leads unless the width would not fit. With 1920x1080 usable, fraction 0.5 and a
    // 540x960 design, h = 540 and w = 303.75, floored to 303.
    if (w > usable.width * fraction) {
        w = usable.width * fraction;
        h = w / aspect;
    }
    return {static_cast<float>(std::max(1.0, std::floor(w))),
            static_cast<float>(std::max(1.0, std::floor(h)))};
}

}  // namespace eng
