// Widgets: the UI elements built from layout files (panel, button, check box, image, text).
//
// A widget has an enabled flag besides the node's visibility. It reacts to touches only when
// it and every ancestor are visible, and it and every ancestor widget are enabled. A touch
// handler receives (sender, phase): Began when a touch starts on the widget, Moved while it
// moves, Ended when it is released inside the widget, Cancelled when it is released outside
// or taken away (also when the widget stops being interactive while the touch is held).
// Widgets register their touch listener while they are in the running scene,
// so a widget detached from one tree and attached to another keeps working.
// Tags are looked up among direct children (childWidget).
#pragma once

#include <functional>

#include "engine/input/input.h"
#include "engine/scene/node.h"

namespace eng {

class Widget : public Node {
public:
    using TouchHandler = std::function<void(Widget* sender, TouchPhase phase)>;

    Widget();
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    // Enabled and visible up to the root (widget ancestors enabled, all ancestors visible).
    bool isInteractive() const;

    // Replaces the handler; widgets that take touches (buttons, check boxes, and any widget
    // given a handler) claim touches that begin inside them.
    // May be called at any time: a running widget starts or stops listening at once.
    void setTouchHandler(TouchHandler handler);
    bool takesTouches() const { return static_cast<bool>(handler_) || touchable_; }

    // The first direct child widget with this tag, or null.
    Widget* childWidget(int tag) const;
    template <class T>
    T* childAs(int tag) const {
        return dynamic_cast<T*>(childWidget(tag));
    }

    // True when the design point lies inside the widget's rectangle.
    bool hit(Vec2 designPoint) const;

    void onEnter() override;
    void onExit() override;

protected:
    // Subclass hooks around the handler (button highlight, check box toggle).
    virtual void onPressed(bool inside) { (void)inside; }
    virtual void onReleased(bool inside) { (void)inside; }
    void setTouchable(bool t);

private:
    // Adds or removes the input listener to match running + takesTouches().
    void syncListener();
    void dropListener();
    void notify(TouchPhase phase);
    bool onTouchBegan(const Touch& t);
    void onTouchMoved(const Touch& t);
    void onTouchEnded(const Touch& t);
    void onTouchCancelled(const Touch& t);

    TouchHandler handler_;
    bool enabled_ = true;
    bool touchable_ = false;
    int listener_ = 0;
    bool tracking_ = false;  // a touch that began here is held
    int trackedTouch_ = 0;
};

}  // namespace eng
