/*
 * Displays text through a bitmap text child whose size the widget copies. setText() and the
 * constructor call fit() after the label has its text, since the size is measured from it.
 */
#include "engine/ui/detail/look.h"
#include "engine/ui/widgets.h"

namespace eng {

Ptr<TextWidget> TextWidget::create(Ptr<BitmapFont> font, std::string_view text) {
    return make<TextWidget>(std::move(font), text);
}

TextWidget::TextWidget(Ptr<BitmapFont> font, std::string_view text)
    : label_(BitmapText::create(std::move(font), text)) {
    // With its corner on the widget's corner, the label covers the same rectangle that touches are
    // tested against.
    label_->setAnchor({0, 0});
    label_->setPosition({0, 0});
    addChild(label_, detail::kLookZ);
    label_->setAlign(TextAlign::Center);
    setAnchor({0.5f, 0.5f});  // centred text holds its middle
    fit();
}

const std::string& TextWidget::text() const { return label_->text(); }

void TextWidget::setText(std::string_view text) {
    label_->setText(text);
    fit();
}

void TextWidget::setAlign(TextAlign a) {
    label_->setAlign(a);
    const float side = a == TextAlign::Left ? 0.0f : a == TextAlign::Center ? 0.5f : 1.0f;
    // Only x follows the alignment; a vertical anchor set earlier is kept.
    setAnchor({side, anchor().y});
}

TextAlign TextWidget::align() const { return label_->align(); }

void TextWidget::setTextColor(Color c) { label_->setColor(c); }

Color TextWidget::textColor() const { return label_->color(); }

void TextWidget::fit() { setContentSize(label_->contentSize()); }

}  // namespace eng
