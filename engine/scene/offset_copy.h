// OffsetCopy: draws another node, with its whole subtree, a second time at an offset in the
// parent's space; for something that wraps around a screen edge to show on both sides while
// it crosses. Only drawing: the copy has no body, takes no input and runs nothing.
//
// The copy keeps its source alive (a reference); it reads the source's state as it draws and
// asks `where` each frame for the offset, drawing nothing when it answers none. Put it beside
// the source (same parent, origin at (0, 0), no scale or rotation of its own) so that the
// offset is in the space the source moves in.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/math.h"
#include "engine/scene/node.h"

namespace eng {

class OffsetCopy final : public Node {
public:
    using Where = std::function<std::optional<Vec2>()>;
    static Ptr<OffsetCopy> create(Ptr<Node> source, Where where);
    OffsetCopy(Ptr<Node> source, Where where);

    void draw(Canvas& canvas, const Affine& world, float opacity) const override;

private:
    Ptr<Node> source_;
    Where where_;
};

}  // namespace eng
