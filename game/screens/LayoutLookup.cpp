/*
 * Finds tagged widgets in a layout tree and reports those that are missing or of the wrong kind.
 * LayoutLookup takes one widget at a time for a screen's set-up, logs each fault and keeps the
 * first as its failed state. checkWidgets walks a whole table instead and gathers the faults as
 * text without logging. The other helpers move a widget between parents and write numbers into
 * labels.
 */
#include "game/screens/LayoutLookup.h"

#include <charconv>
#include <limits>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/result.h"

namespace {

constexpr std::string_view kLogTag = "game";

std::string describe(std::string_view file, int parentTag, int tag, std::string_view what) {
    return eng::makeError(
               "LAYOUT", file,
               eng::log::format("tag %d (parent %d) ", tag, parentTag) + std::string(what))
        .message;
}

}  // namespace

std::string_view widgetKindName(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Panel: return "panel";
        case WidgetKind::Button: return "button";
        case WidgetKind::CheckBox: return "check box";
        case WidgetKind::Text: return "text widget";
        case WidgetKind::Any: break;
    }
    return "widget";
}

// dynamic_cast also accepts subclasses, and Any accepts every widget. This test is what makes the
// static_cast in LayoutLookup::as valid.
bool isWidgetKind(const eng::Widget& widget, WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Panel: return dynamic_cast<const eng::Panel*>(&widget) != nullptr;
        case WidgetKind::Button: return dynamic_cast<const eng::Button*>(&widget) != nullptr;
        case WidgetKind::CheckBox: return dynamic_cast<const eng::CheckBox*>(&widget) != nullptr;
        case WidgetKind::Text: return dynamic_cast<const eng::TextWidget*>(&widget) != nullptr;
        case WidgetKind::Any: break;
    }
    return true;
}

LayoutLookup::LayoutLookup(std::string_view file, eng::Widget* root) : file_(file), root_(root) {}

eng::Widget* LayoutLookup::find(eng::Widget* parent, int tag, WidgetKind kind) {
    if (parent == nullptr) {
        // Only the root can be missing without an earlier message.
        if (error_.empty()) fail(kLayoutRoot, tag, "missing (no layout)");
        return nullptr;
    }
    // The root is reported as 0 whatever its own tag is, to match the WidgetNeed tables.
    const int parentTag = parent == root_ ? kLayoutRoot : parent->tag();
    eng::Widget* w = parent->childWidget(tag);
    if (w == nullptr) {
        fail(parentTag, tag, "missing");
        return nullptr;
    }
    if (!isWidgetKind(*w, kind)) {
        fail(parentTag, tag, "is not a " + std::string(widgetKindName(kind)));
        return nullptr;
    }
    return w;
}

void LayoutLookup::fail(int parentTag, int tag, std::string_view what) {
    std::string message = describe(file_, parentTag, tag, what);
    eng::log::error(kLogTag, message);
    // Later faults are logged but not kept. A non-empty error_ is also what failed() tests, so the
    // message must never be empty.
    if (error_.empty()) error_ = std::move(message);
}

void moveWidget(eng::Widget* w, eng::Node* newParent, int zOrder) {
    // The old parent may hold the last reference; without this one, removeFromParent could destroy
    // w before it is added again.
    eng::Ptr<eng::Widget> keep(w);
    w->removeFromParent();
    newParent->addChild(w, zOrder);
}

void writeCount(eng::TextWidget* label, int n) {
    // The score changes almost every frame of a climb: no formatting through printf, and no
    // new layout when the digits are the same.
    // Room for the longest int ("-2147483648"), so a count gaining a digit lays out in place.
    constexpr std::size_t kMostChars = std::numeric_limits<int>::digits10 + 2;
    label->label()->reserve(kMostChars);
    char digits[kMostChars];
    // The result's error code can be ignored because the buffer fits any int: for 32 bits,
    // digits10 is 9, and 9 + 2 = 11 is the length of "-2147483648". to_chars writes no terminator,
    // hence the explicit length below.
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const std::string_view text(digits, static_cast<std::size_t>(end - digits));
    if (label->text() != text) label->setText(text);
}

bool checkWidgets(std::string_view file, eng::Widget* root, std::span<const WidgetNeed> needs,
                  std::string* errors) {
    bool ok = true;
    auto report = [&](const WidgetNeed& need, std::string_view what) {
        ok = false;
        if (errors == nullptr) return;
        // The line break goes between messages, so text already in *errors is kept and none trails
        // at the end.
        if (!errors->empty()) errors->push_back('\n');
        errors->append(describe(file, need.parent, need.tag, what));
    };
    if (root == nullptr) {
        if (errors != nullptr) {
            if (!errors->empty()) errors->push_back('\n');
            errors->append(eng::makeError("LAYOUT", file, "no layout").message);
        }
        return false;
    }
    // Widgets met so far, by tag. All rows share this one map, so a tag used as a parent must be
    // unique within the table.
    std::unordered_map<int, eng::Widget*> found{{kLayoutRoot, root}};
    for (const WidgetNeed& need : needs) {
        auto parent = found.find(need.parent);
        // A row listed ahead of its parent's row is also skipped here, without a report, so the
        // table order matters.
        if (parent == found.end() || parent->second == nullptr)
            continue;  // its parent was reported
        eng::Widget* w = parent->second->childWidget(need.tag);
        if (w == nullptr) {
            report(need, "missing");
        } else if (!isWidgetKind(*w, need.kind)) {
            report(need, "is not a " + std::string(widgetKindName(need.kind)));
            w = nullptr;
        }
        // A widget of the wrong kind is stored as null, just like a missing one. Its children are
        // then skipped, and one fault gives one line.
        found[need.tag] = w;
    }
    return ok;
}
