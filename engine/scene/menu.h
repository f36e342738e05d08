// Menu and ImageButton: the simplest tappable pictures. A menu holds image buttons; a touch
// that begins on an enabled button shows its pressed picture, and releasing it on the same
// button calls the button's callback with the button as sender. A disabled or invisible menu
// ignores touches.
#pragma once

#include <functional>

#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace eng {

class ImageButton : public Node {
public:
    using Callback = std::function<void(Node* sender)>;
    static Ptr<ImageButton> create(Ptr<Sprite> normal, Ptr<Sprite> pressed, Callback onTap);
    ImageButton(Ptr<Sprite> normal, Ptr<Sprite> pressed, Callback onTap);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    void setHighlighted(bool on);
    void activate();
    // True when the design point lies on the button.
    bool hit(Vec2 designPoint) const;

private:
    Ptr<Sprite> normal_, pressed_;
    Callback onTap_;
    bool enabled_ = true;
};

class Menu : public Layer {
public:
    static Ptr<Menu> create() { return make<Menu>(); }
    Menu();
    void addButton(ImageButton* button, int zOrder = 0) { addChild(button, zOrder); }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

    void onEnter() override;
    void onExit() override;

private:
    ImageButton* buttonAt(Vec2 p) const;
    bool enabled_ = true;
    Ptr<ImageButton> selected_;
    int listener_ = 0;
};

}  // namespace eng
