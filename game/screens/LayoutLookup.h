// LayoutLookup: how a screen takes its widgets out of a layout tree. Each widget is found by
// tag among the direct children of a given parent and must be of the kind the screen uses.
// A missing or mistyped widget is logged once, naming the file, the tag and the parent
// ("LAYOUT: ui/GamePage.json: tag 206 (parent 0) missing"; parent 0 is the layout root), and
// marks the lookup failed, so the screen's set-up fails instead of running on a broken tree.
// Screens also list what they need as WidgetNeed tables, so a whole layout can be checked
// before any screen is built (checkWidgets). Main thread only.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/ui/widgets.h"

// Parent "tag" that stands for the layout root in messages and WidgetNeed tables.
inline constexpr int kLayoutRoot = 0;

enum class WidgetKind { Any, Panel, Button, CheckBox, Text };

// One widget a screen needs: tag `tag` among the direct children of the widget tagged
// `parent` (kLayoutRoot for the root), of kind `kind`. Tables list parents before children.
struct WidgetNeed {
    int parent;
    int tag;
    WidgetKind kind;
};

// Name of a kind in messages ("text widget", "button", ...).
std::string_view widgetKindName(WidgetKind kind);
// Whether a widget is of the kind.
bool isWidgetKind(const eng::Widget& widget, WidgetKind kind);

class LayoutLookup final {
public:
    // root may be null (the layout did not load): every lookup then fails.
    LayoutLookup(std::string_view file, eng::Widget* root);

    eng::Widget* root() const { return root_; }
    // The widget `tag` among parent's direct children, of the kind T maps to; null (logged)
    // when it is missing or of another kind. A null parent (a failed earlier lookup) answers
    // null without a second message.
    eng::Widget* find(eng::Widget* parent, int tag, WidgetKind kind);
    eng::Panel* panel(eng::Widget* parent, int tag) {
        return as<eng::Panel>(find(parent, tag, WidgetKind::Panel));
    }
    eng::Button* button(eng::Widget* parent, int tag) {
        return as<eng::Button>(find(parent, tag, WidgetKind::Button));
    }
    eng::CheckBox* checkBox(eng::Widget* parent, int tag) {
        return as<eng::CheckBox>(find(parent, tag, WidgetKind::CheckBox));
    }
    eng::TextWidget* text(eng::Widget* parent, int tag) {
        return as<eng::TextWidget>(find(parent, tag, WidgetKind::Text));
    }
    eng::Widget* widget(eng::Widget* parent, int tag) { return find(parent, tag, WidgetKind::Any); }

    bool failed() const { return !error_.empty(); }
    // The first fault, "" when none.
    const std::string& error() const { return error_; }

private:
    template <class T>
    static T* as(eng::Widget* w) {
        return static_cast<T*>(w);  // find() checked the kind
    }
    void fail(int parentTag, int tag, std::string_view what);

    std::string file_;
    eng::Widget* root_;
    std::string error_;
};

// Detaches w from its parent and adds it to newParent at zOrder, keeping it alive meanwhile.
void moveWidget(eng::Widget* w, eng::Node* newParent, int zOrder = 0);

// Shows a count or score the way every screen writes numbers: "%d".
void writeCount(eng::TextWidget* label, int n);

// Checks a whole layout tree against needs (parents listed before their children). Appends
// one line per fault to *errors (when given) and answers whether there was none.
bool checkWidgets(std::string_view file, eng::Widget* root, std::span<const WidgetNeed> needs,
                  std::string* errors);
