// FillRect: a plain coloured rectangle of its content size (a panel's fill colour).
#pragma once

#include "engine/scene/node.h"

namespace eng::detail {

class FillRect final : public Node {
public:
    void draw(Canvas& canvas, const Affine& world, float opacity) const override;
};

}  // namespace eng::detail
