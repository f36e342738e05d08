/*
 * Converts surface pixels to y-up design points: on a 1080x1920 surface with a 540x960 design,
 * pixel (100, 0) becomes (50, 960).
 */
#include "engine/scene/view.h"

namespace eng {

Vec2 View::scale() const {
    const Size f = frameSize();
    if (design_.width <= 0 || design_.height <= 0) return {1, 1};
    return {f.width / design_.width, f.height / design_.height};
}

Vec2 View::toDesign(Vec2 pixel) const {
    const Vec2 s = scale();
    if (s.x <= 0 || s.y <= 0) return {};
    return {pixel.x / s.x, design_.height - pixel.y / s.y};
}

}  // namespace eng
