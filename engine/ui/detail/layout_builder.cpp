/*
 * Turns a tree of widget descriptions into live widgets. build() has make() create the widget for
 * the described type, applies the settings common to all types, then calls itself for the
 * children. Pictures and fonts are fetched by two helpers that store an error and return null on
 * failure; the first widget that cannot be made ends the whole build with that error.
 */
#include "engine/ui/detail/layout_builder.h"

#include "engine/assets/assets.h"
#include "engine/assets/bitmap_font.h"
#include "engine/ui/widgets.h"

namespace eng::detail {
namespace {

constexpr std::string_view kTag = "LAYOUT";

// Null from make() means that error_ has been set by picture() or font(), and build() relies on
// this. The file name is only a view, so it must outlive the builder.
class Builder {
public:
    explicit Builder(std::string_view file) : file_(file) {}

    Result<Ptr<Widget>> build(const WidgetDesc& d) {
        Ptr<Widget> w = make(d);
        if (!w) return std::move(error_);
        w->setTag(d.tag);
        w->setName(d.name);
        // Comes after make(), so a stated size replaces the one a panel took from its background
        // picture. For a Text a stated size is ignored.
        if (d.size && d.type != WidgetType::Text) w->setContentSize(*d.size);
        if (d.anchor) w->setAnchor(*d.anchor);
        w->setPosition(d.pos);
        w->setScale(d.scale);
        w->setVisible(d.visible);
        w->setEnabled(d.enabled);
        w->setZOrder(d.zOrder);
        for (const WidgetDesc& c : d.children) {
            auto child = build(c);
            // The child's error already carries its own label and is passed up unchanged; the
            // widgets built so far are dropped with their Ptr.
            if (!child) return child;
            w->addChild(child.value(), c.zOrder);
        }
        return w;
    }

private:
    Ptr<Widget> make(const WidgetDesc& d) {
        switch (d.type) {
            case WidgetType::Panel: {
                auto p = Panel::create();
                if (d.color) p->setFillColor(*d.color);
                if (!d.image.empty()) {
                    Ptr<Sprite> bg = picture(d, "image", d.image);
                    if (!bg) return nullptr;
                    p->setContentSize(bg->contentSize());
                    p->setBackground(bg);
                }
                return p;
            }
            case WidgetType::Button: {
                Ptr<Sprite> normal = picture(d, "normal", d.normal);
                Ptr<Sprite> pressed =
                    normal && !d.pressed.empty() ? picture(d, "pressed", d.pressed) : nullptr;
                Ptr<Sprite> disabled =
                    normal && !d.disabled.empty() ? picture(d, "disabled", d.disabled) : nullptr;
                // A picture that is named but cannot be found is a fault, while one left unnamed
                // just stays null and is passed on to the button that way.
                if (!normal || (!d.pressed.empty() && !pressed) ||
                    (!d.disabled.empty() && !disabled))
                    return nullptr;
                auto b = Button::create(normal, pressed, disabled);
                if (!d.text.empty()) {
                    Ptr<BitmapFont> f = font(d);
                    if (!f) return nullptr;
                    auto title = BitmapText::create(f, d.text);
                    if (d.textColor) title->setColor(*d.textColor);
                    b->setTitle(title);
                }
                return b;
            }
            case WidgetType::CheckBox: {
                Ptr<Sprite> off = picture(d, "off", d.off);
                // Looked up only once "off" is found, so that a second failure cannot overwrite
                // the first error.
                Ptr<Sprite> on = off ? picture(d, "on", d.on) : nullptr;
                if (!off || !on) return nullptr;
                auto c = CheckBox::create(off, on);
                c->setSelected(d.selected);
                return c;
            }
            case WidgetType::Image: {
                Ptr<Sprite> pic = picture(d, "image", d.image);
                return pic ? ImageWidget::create(pic) : nullptr;
            }
            case WidgetType::Text: {
                Ptr<BitmapFont> f = font(d);
                if (!f) return nullptr;
                auto t = TextWidget::create(f, d.text);
                if (d.align) t->setAlign(*d.align);
                if (d.color) t->setTextColor(*d.color);
                return t;
            }
        }
        return nullptr;
    }

    // The label and the field name go into the message, so the error points at the entry of the
    // layout that names the picture.
    Ptr<Sprite> picture(const WidgetDesc& d, std::string_view field, const std::string& name) {
        auto frame = findPicture(name);
        if (!frame) {
            error_ = makeError(
                kTag, file_, d.label + ": '" + std::string(field) + "': " + frame.error().message);
            return nullptr;
        }
        return Sprite::create(std::move(frame.value()));
    }

    Ptr<BitmapFont> font(const WidgetDesc& d) {
        auto f = fontCache().load(d.font);
        if (!f) {
            error_ = makeError(kTag, file_, d.label + ": 'font': " + f.error().message);
            return nullptr;
        }
        return f.value();
    }

    std::string_view file_;
    Error error_;
};

}  // namespace

Result<Ptr<Widget>> buildLayout(const LayoutDesc& desc, std::string_view file) {
    return Builder(file).build(desc.root);
}

}  // namespace eng::detail
