/*
 * Draws a panel as a colour fill with an optional picture above it, both kept as child nodes that
 * follow the panel's content size.
 */
#include "engine/ui/detail/fill_rect.h"
#include "engine/ui/detail/look.h"
#include "engine/ui/widgets.h"

namespace eng {

Panel::Panel() {
    setAnchor({0, 0});
    auto fill = make<detail::FillRect>();
    fill->setColor({0, 0, 0, 0});
    fill_ = fill;
    addChild(fill_, detail::kLookZ);
    onTransformChanged();
}

void Panel::setFillColor(Color c) { fill_->setColor(c); }

Color Panel::fillColor() const { return fill_->color(); }

void Panel::setBackground(Ptr<Sprite> sprite) {
    if (background_) background_->removeFromParent();
    background_ = std::move(sprite);
    if (background_) {
        if (background_->parent() != nullptr) background_->removeFromParent();
        addChild(background_, detail::kLookZ);  // after the fill: drawn over it
        // The new picture missed earlier size changes, so it is stretched at once.
        detail::stretchTo(*background_, contentSize());
    }
}

void Panel::onTransformChanged() {
    // Either child may be absent: the fill until the constructor has made it, the background while
    // none is set.
    if (fill_) {
        fill_->setAnchor({0, 0});
        fill_->setPosition({0, 0});
        fill_->setContentSize(contentSize());
    }
    if (background_) detail::stretchTo(*background_, contentSize());
}

}  // namespace eng
