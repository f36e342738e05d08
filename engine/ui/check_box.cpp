/*
 * Keeps one sprite per state as children and shows the one that matches: setSelected() swaps their
 * visibility, a release inside flips the state, and a transform change stretches both to the
 * content size. Either sprite may be null.
 */
#include "engine/ui/detail/look.h"
#include "engine/ui/widgets.h"

namespace eng {

Ptr<CheckBox> CheckBox::create(Ptr<Sprite> off, Ptr<Sprite> on) {
    return make<CheckBox>(std::move(off), std::move(on));
}

CheckBox::CheckBox(Ptr<Sprite> off, Ptr<Sprite> on) : off_(std::move(off)), on_(std::move(on)) {
    setTouchable(true);
    for (Sprite* look : {off_.get(), on_.get()}) {
        if (look == nullptr) continue;
        if (look->parent() != nullptr) look->removeFromParent();
        addChild(look, detail::kLookZ);
    }
    setContentSize(off_ ? off_->contentSize() : on_ ? on_->contentSize() : Size{});
    // Hides the "on" sprite from the start; until this call both would show.
    setSelected(false);
}

void CheckBox::setSelected(bool s) {
    selected_ = s;
    if (off_) off_->setVisible(!s);
    if (on_) on_->setVisible(s);
}

void CheckBox::onReleased(bool inside) {
    if (inside) setSelected(!selected_);
}

void CheckBox::onTransformChanged() {
    for (Sprite* look : {off_.get(), on_.get()})
        if (look != nullptr) detail::stretchTo(*look, contentSize());
}

}  // namespace eng
