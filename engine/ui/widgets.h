// The concrete widgets of layouts. Pictures are names (sheet frames or image files, see
// engine/assets/assets.h); sizes default to the picture's size.
// A widget's own pictures (fill, background, looks, title, label) are child nodes drawn below
// all its other children and stretched to its content size, so changing the content size
// re-lays them out (text widgets size themselves instead); they carry no tag and are not widgets,
// so childWidget() never sees them.
#pragma once

#include <string>
#include <string_view>

#include "engine/assets/bitmap_text.h"
#include "engine/scene/sprite.h"
#include "engine/ui/widget.h"

namespace eng {

// A rectangle that groups widgets; optional fill colour and background picture (stretched).
// Anchored at its lower-left corner by default.
class Panel : public Widget {
public:
    static Ptr<Panel> create() { return make<Panel>(); }
    Panel();
    // Fill of the whole rectangle, under the background (alpha 0 = none, the default).
    void setFillColor(Color c);
    Color fillColor() const;
    // Replaces the background picture (null = none).
    void setBackground(Ptr<Sprite> sprite);
    Sprite* background() const { return background_.get(); }
    void setContentSizeAndLayout(Size s) { setContentSize(s); }

protected:
    void onTransformChanged() override;

private:
    Ptr<Node> fill_;
    Ptr<Sprite> background_;
};

// A button with normal, pressed and disabled looks and an optional centred title. A missing
// pressed or disabled picture falls back to the normal one.
class Button : public Widget {
public:
    static Ptr<Button> create(Ptr<Sprite> normal, Ptr<Sprite> pressed = nullptr,
                              Ptr<Sprite> disabled = nullptr);
    Button(Ptr<Sprite> normal, Ptr<Sprite> pressed, Ptr<Sprite> disabled);
    // Replaces the title (null = none); it is centred on the button.
    void setTitle(Ptr<BitmapText> title);
    BitmapText* title() const { return title_.get(); }
    void setEnabled(bool e) override;
    bool isHighlighted() const { return highlighted_; }
    // The picture shown now (normal, pressed or disabled look), or null.
    Sprite* currentLook() const;

protected:
    void onPressed(bool inside) override;
    void onReleased(bool inside) override;
    void onTransformChanged() override;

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
    void onTransformChanged() override;

private:
    Ptr<Sprite> off_, on_;
    bool selected_ = false;
};

// A picture.
class ImageWidget : public Widget {
public:
    static Ptr<ImageWidget> create(Ptr<Sprite> picture);
    explicit ImageWidget(Ptr<Sprite> picture);
    Sprite* picture() const { return picture_.get(); }

protected:
    void onTransformChanged() override;

private:
    Ptr<Sprite> picture_;
};

// Bitmap-font text; the widget's size follows the text. The alignment also picks the side of
// the text that the anchor holds (left 0, center 0.5, right 1), so a right-aligned number
// grows to the left of its position. Default: centred.
class TextWidget : public Widget {
public:
    static Ptr<TextWidget> create(Ptr<BitmapFont> font, std::string_view text);
    TextWidget(Ptr<BitmapFont> font, std::string_view text);
    const std::string& text() const;
    void setText(std::string_view text);
    void setAlign(TextAlign a);
    TextAlign align() const;
    void setTextColor(Color c);
    Color textColor() const;
    BitmapText* label() const { return label_.get(); }

private:
    void fit();
    Ptr<BitmapText> label_;
};

}  // namespace eng
