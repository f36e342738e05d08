/*
 * Shows a single sprite, adopted as a child node, and refits it to the widget when the transform
 * changes.
 */
#include "engine/ui/detail/look.h"
#include "engine/ui/widgets.h"

namespace eng {

Ptr<ImageWidget> ImageWidget::create(Ptr<Sprite> picture) {
    return make<ImageWidget>(std::move(picture));
}

ImageWidget::ImageWidget(Ptr<Sprite> picture) : picture_(std::move(picture)) {
    if (picture_) {
        if (picture_->parent() != nullptr) picture_->removeFromParent();
        addChild(picture_, detail::kLookZ);
    }
    setContentSize(picture_ ? picture_->contentSize() : Size{});
}

void ImageWidget::onTransformChanged() {
    // A picture 100 wide in a widget 50 wide gets x scale 0.5.
    if (picture_) detail::stretchTo(*picture_, contentSize());
}

}  // namespace eng
