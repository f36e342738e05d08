/*
 * Connects a widget to touch input and follows one touch at a time. Scene entry, handler changes
 * and touchable changes all go through syncListener(), which registers with the stage's input only
 * while the widget is running and takes touches. A claimed touch is matched by id until it ends,
 * is cancelled or the listener is dropped. For each touch event the subclass hook runs before the
 * handler.
 */
#include "engine/ui/widget.h"

#include "engine/scene/stage.h"

namespace eng {

Widget::Widget() = default;

bool Widget::isInteractive() const {
    for (const Node* n = this; n != nullptr; n = n->parent()) {
        if (!n->isVisible()) return false;
        // Plain nodes have no enabled flag, so they count only through visibility.
        if (const auto* w = dynamic_cast<const Widget*>(n); w != nullptr && !w->isEnabled())
            return false;
    }
    return true;
}

void Widget::setTouchHandler(TouchHandler handler) {
    handler_ = std::move(handler);
    syncListener();
}

void Widget::setTouchable(bool t) {
    touchable_ = t;
    syncListener();
}

Widget* Widget::childWidget(int tag) const {
    for (const Ptr<Node>& c : children()) {
        // The search goes on past a plain node that has the same tag.
        if (c->tag() != tag) continue;
        if (auto* w = dynamic_cast<Widget*>(c.get())) return w;
    }
    return nullptr;
}

bool Widget::hit(Vec2 designPoint) const {
    const Affine w = worldTransform();
    // A zero determinant has no inverse, so this must precede inverse().
    if (w.a * w.d - w.b * w.c == 0) return false;  // scaled to nothing
    const Vec2 p = w.inverse().apply(designPoint);
    const Size s = contentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

void Widget::onEnter() {
    Node::onEnter();
    syncListener();
}

void Widget::onExit() {
    dropListener();
    Node::onExit();
}

// Safe to repeat: listener_ is 0 when none is registered, so no second one is added.
void Widget::syncListener() {
    Stage* stage = Stage::current();
    const bool want = stage != nullptr && isRunning() && takesTouches();
    if (want && listener_ == 0) {
        TouchListener l;
        // The callbacks hold a bare `this`, so the listener must be removed before the widget is
        // destroyed.
        l.began = [this](const Touch& t) { return onTouchBegan(t); };
        l.moved = [this](const Touch& t) { onTouchMoved(t); };
        l.ended = [this](const Touch& t) { onTouchEnded(t); };
        l.cancelled = [this](const Touch& t) { onTouchCancelled(t); };
        listener_ = stage->input().addTouchListener(this, std::move(l));
    } else if (!want && listener_ != 0) {
        dropListener();
    }
}

void Widget::dropListener() {
    if (listener_ != 0) {
        if (Stage* stage = Stage::current()) stage->input().removeListener(listener_);
        listener_ = 0;
    }
    // The input no longer reports this touch's end; the look must not stay pressed.
    if (tracking_) {
        // Cleared before the hook, so a nested call cannot release twice. The handler is not
        // notified here.
        tracking_ = false;
        onReleased(false);
    }
}

void Widget::notify(TouchPhase phase) {
    // A copy: the handler may replace itself or drop the last reference to this widget's tree.
    if (TouchHandler h = handler_) h(this, phase);
}

bool Widget::onTouchBegan(const Touch& t) {
    if (tracking_ || !isInteractive() || !hit(t.location)) return false;
    // Keeps the widget alive if the handler drops the last outside reference.
    Ptr<Widget> keep(this);
    tracking_ = true;
    trackedTouch_ = t.id;
    onPressed(true);
    notify(TouchPhase::Began);
    return true;
}

void Widget::onTouchMoved(const Touch& t) {
    if (!tracking_ || t.id != trackedTouch_) return;
    Ptr<Widget> keep(this);
    onPressed(isInteractive() && hit(t.location));
    notify(TouchPhase::Moved);
}

void Widget::onTouchEnded(const Touch& t) {
    if (!tracking_ || t.id != trackedTouch_) return;
    Ptr<Widget> keep(this);
    // Cleared first, so a handler that detaches the widget does not trigger a second release in
    // dropListener().
    tracking_ = false;
    const bool inside = isInteractive() && hit(t.location);
    onReleased(inside);
    notify(inside ? TouchPhase::Ended : TouchPhase::Cancelled);
}

void Widget::onTouchCancelled(const Touch& t) {
    if (!tracking_ || t.id != trackedTouch_) return;
    Ptr<Widget> keep(this);
    tracking_ = false;
    onReleased(false);
    notify(TouchPhase::Cancelled);
}

}  // namespace eng
