/*
 * Shows one of up to three sprites as the button's face, with an optional title above it. The
 * sprites stay children from construction on, so a state change only switches which one is
 * visible, through currentLook() and refreshLook(). onTransformChanged() refits sprites and title
 * to the content size.
 */
#include "engine/ui/detail/look.h"
#include "engine/ui/widgets.h"

namespace eng {

Ptr<Button> Button::create(Ptr<Sprite> normal, Ptr<Sprite> pressed, Ptr<Sprite> disabled) {
    return make<Button>(std::move(normal), std::move(pressed), std::move(disabled));
}

Button::Button(Ptr<Sprite> normal, Ptr<Sprite> pressed, Ptr<Sprite> disabled)
    : normal_(std::move(normal)), pressed_(std::move(pressed)), disabled_(std::move(disabled)) {
    setTouchable(true);
    for (Sprite* look : {normal_.get(), pressed_.get(), disabled_.get()}) {
        if (look == nullptr) continue;
        // A sprite may arrive attached to another node, so it is detached before being added here.
        if (look->parent() != nullptr) look->removeFromParent();
        addChild(look, detail::kLookZ);
    }
    setContentSize(normal_ ? normal_->contentSize() : Size{});
    refreshLook();
}

void Button::setTitle(Ptr<BitmapText> title) {
    // The old title leaves the tree while title_ still points to it; passing the current title
    // again just re-adds it.
    if (title_) title_->removeFromParent();
    title_ = std::move(title);
    if (title_) {
        if (title_->parent() != nullptr) title_->removeFromParent();
        title_->setAnchor({0.5f, 0.5f});
        title_->setPosition({contentSize().width / 2, contentSize().height / 2});
        addChild(title_, detail::kLookZ + 1);
    }
}

void Button::setEnabled(bool e) {
    Widget::setEnabled(e);
    // Otherwise a button disabled mid-press would show its pressed look when enabled again.
    if (!e) highlighted_ = false;
    refreshLook();
}

// A missing disabled or pressed sprite falls back to the normal one; null when that is missing
// too, which hides every look.
Sprite* Button::currentLook() const {
    if (!isEnabled() && disabled_) return disabled_.get();
    if (isEnabled() && highlighted_ && pressed_) return pressed_.get();
    return normal_.get();
}

void Button::refreshLook() {
    Sprite* shown = currentLook();
    for (Sprite* look : {normal_.get(), pressed_.get(), disabled_.get()})
        if (look != nullptr) look->setVisible(look == shown);
}

void Button::onPressed(bool inside) {
    highlighted_ = inside;
    refreshLook();
}

void Button::onReleased(bool) {
    highlighted_ = false;
    refreshLook();
}

void Button::onTransformChanged() {
    const Size s = contentSize();
    for (Sprite* look : {normal_.get(), pressed_.get(), disabled_.get()})
        if (look != nullptr) detail::stretchTo(*look, s);
    if (title_) title_->setPosition({s.width / 2, s.height / 2});
}

}  // namespace eng
