/*
 * Turns touches into button taps. While a menu is in the running scene it has one touch listener:
 * the began handler stores the touched button in selected_, the moved handler updates its
 * highlight, and the ended or cancelled handler clears the selection. Only a touch that ends on
 * the stored button runs its callback.
 */
#include "engine/scene/menu.h"

#include "engine/input/input.h"
#include "engine/scene/stage.h"

namespace eng {

Ptr<ImageButton> ImageButton::create(Ptr<Sprite> normal, Ptr<Sprite> pressed, Callback onTap) {
    return make<ImageButton>(std::move(normal), std::move(pressed), std::move(onTap));
}

ImageButton::ImageButton(Ptr<Sprite> normal, Ptr<Sprite> pressed, Callback onTap)
    : normal_(std::move(normal)), pressed_(std::move(pressed)), onTap_(std::move(onTap)) {
    if (normal_) {
        setContentSize(normal_->contentSize());
        // Zero anchor and position put the lower-left corner of both pictures at the button's
        // origin, from which hit() measures.
        normal_->setAnchor({0, 0});
        normal_->setPosition({0, 0});
        addChild(normal_);
    }
    if (pressed_) {
        pressed_->setAnchor({0, 0});
        pressed_->setPosition({0, 0});
        pressed_->setVisible(false);
        addChild(pressed_);
    }
}

void ImageButton::setHighlighted(bool on) {
    if (!pressed_) return;
    pressed_->setVisible(on);
    if (normal_) normal_->setVisible(!on);
}

void ImageButton::activate() {
    // Keeps the button alive through the callback, which may remove it from its menu.
    Ptr<ImageButton> keep(this);
    if (onTap_) onTap_(this);
}

bool ImageButton::hit(Vec2 p) const {
    const Vec2 local = toLocal(p);
    const Size s = contentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height;
}

Menu::Menu() = default;

ImageButton* Menu::buttonAt(Vec2 p) const {
    // Children are sorted in drawing order, so searching from the back finds the topmost button
    // first.
    for (auto it = children().rbegin(); it != children().rend(); ++it) {
        auto* b = dynamic_cast<ImageButton*>(it->get());
        if (b && b->isVisible() && b->isEnabled() && b->hit(p)) return b;
    }
    return nullptr;
}

void Menu::onEnter() {
    Layer::onEnter();
    TouchListener l;
    l.began = [this](const Touch& t) {
        if (!enabled_ || !isVisibleInTree()) return false;
        selected_ = buttonAt(t.location);
        if (!selected_) return false;
        selected_->setHighlighted(true);
        return true;
    };
    l.moved = [this](const Touch& t) {
        // Sliding off the button drops the highlight but keeps the selection, so sliding back
        // restores it.
        if (selected_) selected_->setHighlighted(buttonAt(t.location) == selected_.get());
    };
    l.ended = [this](const Touch& t) {
        Ptr<ImageButton> b = std::move(selected_);
        if (!b) return;
        b->setHighlighted(false);
        if (enabled_ && buttonAt(t.location) == b.get()) b->activate();
    };
    l.cancelled = [this](const Touch&) {
        if (selected_) selected_->setHighlighted(false);
        selected_.reset();
    };
    listener_ = Stage::current()->input().addTouchListener(this, std::move(l));
}

void Menu::onExit() {
    if (Stage* s = Stage::current()) s->input().removeListener(listener_);
    selected_.reset();
    Layer::onExit();
}

}  // namespace eng
