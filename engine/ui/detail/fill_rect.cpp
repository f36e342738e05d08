/*
 * Draws the node's content rectangle, carried into world space, as one quad in its colour.
 */
#include "engine/ui/detail/fill_rect.h"

#include <cmath>

#include "engine/scene/canvas.h"

namespace eng::detail {

void FillRect::draw(Canvas& canvas, const Affine& world, float opacity) const {
    Color c = color();
    // Alpha 200 at opacity 0.5 becomes 100; a result of 0 draws nothing.
    c.a = static_cast<std::uint8_t>(std::lround(c.a * opacity));
    if (c.a == 0) return;
    const Size s = contentSize();
    const Vec2 corners[4] = {world.apply({0, 0}), world.apply({s.width, 0}),
                             world.apply({s.width, s.height}), world.apply({0, s.height})};
    canvas.drawQuad(nullptr, corners, {}, c);
}

}  // namespace eng::detail
