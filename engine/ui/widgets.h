// The concrete widgets of layouts. Pictures are names (sheet frames or image files, see
// engine/assets/assets.h); sizes default to the picture's size.
#pragma once

#include <string>
#include <string_view>

#include "engine/assets/bitmap_text.h"
#include "engine/scene/sprite.h"
#include "engine/ui/widget.h"

namespace eng {

// A rectangle that groups widgets; optional fill colour and background picture (stretched).
class Panel : public Widget {
public:
    static Ptr<Panel> create() { return make<Panel>(); }
    void setFillColor(Color c) { fill_ = c; }
    void setBackground(Ptr<Sprite> sprite);
    void setContentSizeAndLayout(Size s);
    void draw(Canvas& canvas, const Affine& world, float opacity) const override;

private:
    Color fill_{0, 0, 0, 0};
    Ptr<Sprite> background_;
};

// A button with normal, pressed and disabled looks and an optional centred title.
class Button : public Widget {
public:
    static Ptr<Button> create(Ptr<Sprite> normal, Ptr<Sprite> pressed = nullptr, Ptr<Sprite> disabled = nullptr);
    Button(Ptr<Sprite> normal, Ptr<Sprite> pressed, Ptr<Sprite> disabled);
    void setTitle(Ptr<BitmapText> title);
    void setEnabled(bool e) override;
    bool isHighlighted() const { return highlighted_; }

protected:
    void onPressed(bool inside) override;
    void onReleased(bool inside) override;

private:
    void refreshLook();
    Ptr<Sprite> normal_, pressed_, disabled_;
    Ptr<BitmapText> title_;
    bool highlighted_ = false;
};

// A two-state box; a tap released inside toggles the selected state before the handler runs.
class CheckBox : public Widget {
public:
    static Ptr<CheckBox> create(Ptr<Sprite> off, Ptr<Sprite> on);
    CheckBox(Ptr<Sprite> off, Ptr<Sprite> on);
    bool isSelected() const { return selected_; }
    void setSelected(bool s);

protected:
    void onReleased(bool inside) override;

private:
    Ptr<Sprite> off_, on_;
    bool selected_ = false;
};

// A picture.
class ImageWidget : public Widget {
public:
    static Ptr<ImageWidget> create(Ptr<Sprite> picture);
    explicit ImageWidget(Ptr<Sprite> picture);

private:
    Ptr<Sprite> picture_;
};

// Bitmap-font text; the widget's size follows the text.
class TextWidget : public Widget {
public:
    static Ptr<TextWidget> create(Ptr<BitmapFont> font, std::string_view text);
    TextWidget(Ptr<BitmapFont> font, std::string_view text);
    const std::string& text() const;
    void setText(std::string_view text);
    void setAlign(TextAlign a);
    void setTextColor(Color c);

private:
    void fit();
    Ptr<BitmapText> label_;
};

}  // namespace eng
