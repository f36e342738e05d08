/*
 * Draws a node's whole subtree a second time, moved by an offset that a callback supplies at each
 * draw.
 */
#include "engine/scene/offset_copy.h"

namespace eng {

Ptr<OffsetCopy> OffsetCopy::create(Ptr<Node> source, Where where) {
    return make<OffsetCopy>(std::move(source), std::move(where));
}

OffsetCopy::OffsetCopy(Ptr<Node> source, Where where)
    : source_(std::move(source)), where_(std::move(where)) {}

void OffsetCopy::draw(Canvas& canvas, const Affine& world, float opacity) const {
    // Calling an empty std::function would throw, so where_ is checked before it is asked.
    if (!source_ || !where_) return;
    const std::optional<Vec2> offset = where_();
    if (!offset) return;
    const Affine shift{1, 0, 0, 1, offset->x, offset->y};
    source_->visit(canvas, world * shift, opacity);
}

}  // namespace eng
