// Sprite: a node that shows one sprite frame (a texture region with trim data), tinted by its
// colour and faded by its opacity. Its content size is the frame's untrimmed size; the anchor
// defaults to the centre. Pictures are looked up by name in the asset module.
#pragma once

#include "engine/scene/canvas.h"
#include "engine/scene/node.h"
#include "engine/scene/texture.h"

namespace eng {

class Sprite : public Node {
public:
    static Ptr<Sprite> create(SpriteFrame frame);
    Sprite() = default;
    explicit Sprite(SpriteFrame frame);

    const SpriteFrame& frame() const { return frame_; }
    void setFrame(SpriteFrame frame);
    void setBlend(Blend b) { blend_ = b; }
    Blend blend() const { return blend_; }

    void draw(Canvas& canvas, const Affine& world, float opacity) const override;

private:
    SpriteFrame frame_;
    Blend blend_ = Blend::Alpha;
};

}  // namespace eng
