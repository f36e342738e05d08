/*
 * Draws a frame's texture rectangle centred within the frame's original size and shifted by its
 * offset.
 */
#include "engine/scene/sprite.h"

#include <cmath>

namespace eng {

Ptr<Sprite> Sprite::create(SpriteFrame frame) { return make<Sprite>(std::move(frame)); }

Sprite::Sprite(SpriteFrame frame) { setFrame(std::move(frame)); }

void Sprite::setFrame(SpriteFrame frame) {
    frame_ = std::move(frame);
    // Layout follows the original size, not the rectangle drawn.
    setContentSize(frame_.originalSize);
}

void Sprite::draw(Canvas& canvas, const Affine& world, float opacity) const {
    if (!frame_.texture || opacity <= 0) return;
    const Rect& r = frame_.rect;
    const Size o = frame_.originalSize;
    // With an original width of 100, a rectangle 60 wide and an offset of 5, the left edge is at
    // 25.
    const float x0 = (o.width - r.size.width) / 2 + frame_.offset.x;
    const float y0 = (o.height - r.size.height) / 2 + frame_.offset.y;
    const Vec2 c[4] = {world.apply({x0, y0}), world.apply({x0 + r.size.width, y0}),
                       world.apply({x0 + r.size.width, y0 + r.size.height}),
                       world.apply({x0, y0 + r.size.height})};
    Color col = color();
    // Rounds to nearest: 255 at opacity 0.5 gives 128.
    col.a = static_cast<std::uint8_t>(std::lround(col.a * opacity));
    canvas.drawQuad(frame_.texture.get(), c, r, col, blend_);
}

}  // namespace eng
