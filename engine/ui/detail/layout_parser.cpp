/*
 * Turns layout JSON text into a LayoutDesc, checking types and ranges but not whether the named
 * pictures, fonts or sheets exist. parseLayout() lets the JSON library read the text, turns its
 * exceptions into error results, and hands the document to Parser, which walks the widgets
 * recursively from 'root'. The field readers share one contract: an absent optional key returns
 * true and leaves the default in place, while a bad value records a message through fail() and
 * returns false. That false unwinds the whole walk, so the first fault found is the one reported.
 */
#include "engine/ui/detail/layout_parser.h"

#include <array>
#include <climits>
#include <cmath>
#include <span>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace eng::detail {
namespace {

using Json = nlohmann::json;
constexpr std::string_view kTag = "LAYOUT";

// Keys accepted on every widget type. The list only drives the unknown-key warning, so a field
// newly read in widget() must be added here too, or files that use it will be warned about.
constexpr std::array kCommonKeys = {"type",  "tag",     "name",    "pos",    "size",    "anchor",
                                    "scale", "visible", "enabled", "zOrder", "children"};

// The extra keys one type accepts; typed() must read the same set. The arrays are static because
// the returned span only points at them. Keys are judged per type: 'color' is known on a panel but
// draws a warning on a button, which has 'textColor' instead.
std::span<const char* const> typeKeys(WidgetType t) {
    static constexpr const char* kPanel[] = {"color", "image"};
    static constexpr const char* kButton[] = {"normal", "pressed", "disabled",
                                              "text",   "font",    "textColor"};
    static constexpr const char* kCheckBox[] = {"off", "on", "selected"};
    static constexpr const char* kImage[] = {"image"};
    static constexpr const char* kText[] = {"font", "text", "align", "color"};
    switch (t) {
        case WidgetType::Panel: return kPanel;
        case WidgetType::Button: return kButton;
        case WidgetType::CheckBox: return kCheckBox;
        case WidgetType::Image: return kImage;
        case WidgetType::Text: return kText;
    }
    return {};
}

// The match is exact and case-sensitive, so "Panel" gives nullopt and widget() reports it as an
// unknown type.
std::optional<WidgetType> typeNamed(std::string_view s) {
    if (s == "panel") return WidgetType::Panel;
    if (s == "button") return WidgetType::Button;
    if (s == "checkbox") return WidgetType::CheckBox;
    if (s == "image") return WidgetType::Image;
    if (s == "text") return WidgetType::Text;
    return std::nullopt;
}

std::optional<float> finiteNumber(const Json& j) {
    if (!j.is_number()) return std::nullopt;
    const double d = j.get<double>();
    // The bound lies well inside float's range (about 3.4e38), so the narrowing below cannot
    // overflow to infinity.
    if (!std::isfinite(d) || std::fabs(d) > 1e30) return std::nullopt;
    return static_cast<float>(d);
}

// Integers may be written as 208 or 208.0 (some editors write every number as a real).
std::optional<int> integer(const Json& j) {
    // Unsigned has to be tested first: the library also answers true to is_number_integer() for
    // unsigned values, and reading a huge one as int64 would wrap. 18446744073709551615 would turn
    // into -1 and pass the range check below.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(INT_MAX) ? std::optional<int>(static_cast<int>(u))
                                                        : std::nullopt;
    }
    if (j.is_number_integer()) {
        const auto i = j.get<std::int64_t>();
        return i >= INT_MIN && i <= INT_MAX ? std::optional<int>(static_cast<int>(i))
                                            : std::nullopt;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // The range is tested before the cast because converting an out-of-range double to int is
        // undefined. 208.0 passes as 208, while 208.5 differs from its floor and is refused.
        if (std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX)
            return static_cast<int>(d);
    }
    return std::nullopt;
}

// Exactly two finite numbers; [1], [1, 2, 3] and [1, "2"] all give nullopt. The caller supplies
// the error text.
std::optional<Vec2> pair(const Json& j) {
    if (!j.is_array() || j.size() != 2) return std::nullopt;
    auto x = finiteNumber(j[0]), y = finiteNumber(j[1]);
    if (!x || !y) return std::nullopt;
    return Vec2(*x, *y);
}

std::optional<Color> color(const Json& j) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return std::nullopt;
    // Alpha starts at 255, so a three-element colour is opaque: [255, 128, 0] becomes (255, 128,
    // 0, 255).
    std::array<std::uint8_t, 4> c{255, 255, 255, 255};
    for (std::size_t i = 0; i < j.size(); ++i) {
        auto v = integer(j[i]);
        // Checked before the narrowing, since 256 cast to uint8_t would silently become 0.
        if (!v || *v < 0 || *v > 255) return std::nullopt;
        c[i] = static_cast<std::uint8_t>(*v);
    }
    return Color{c[0], c[1], c[2], c[3]};
}

// Walks one parsed document and holds the state its methods share: the file name used in messages
// and the pending error.
class Parser {
public:
    explicit Parser(std::string_view file) : file_(file) {}

    // 'atlases' may be absent, 'root' may not. Sheet paths are copied in file order, and one entry
    // that is empty or not a string fails the whole layout.
    Result<LayoutDesc> run(const Json& doc) {
        if (!doc.is_object()) return makeError(kTag, file_, "the top level must be an object");
        LayoutDesc out;
        for (const auto& [key, value] : doc.items()) {
            if (key != "atlases" && key != "root") warnUnknown("top level", key);
        }
        if (auto it = doc.find("atlases"); it != doc.end()) {
            if (!it->is_array())
                return makeError(kTag, file_, "'atlases' must be an array of sheet paths");
            for (const Json& a : *it) {
                if (!a.is_string() || a.get_ref<const std::string&>().empty()) {
                    return makeError(kTag, file_, "'atlases' must be an array of sheet paths");
                }
                out.atlases.push_back(a.get<std::string>());
            }
        }
        auto root = doc.find("root");
        if (root == doc.end()) return makeError(kTag, file_, "missing 'root' widget");
        // Each path on which widget() returns false has gone through fail(), so error_ is set by
        // the time it is moved out here.
        if (!widget(*root, "root", 1, out.root)) return std::move(error_);
        return out;
    }

private:
    // Returns false so that callers can write `return fail(...)` and stop the walk in one
    // statement.
    bool fail(const std::string& who, std::string_view what) {
        error_ = makeError(kTag, file_, who + ": " + std::string(what));
        return false;
    }

    void warnUnknown(const std::string& who, std::string_view key) {
        log::warn(kTag, std::string(file_) + ": " + who + ": unknown key '" + std::string(key) +
                            "' ignored");
    }

    // Fills `w` in place from `j` and recurses into its children. The order matters: the label
    // comes first because later messages use it, and the type comes before the key check and
    // typed(), which both depend on it. `path` grows with each level, as in
    // "root.children[1].children[0]".
    bool widget(const Json& j, const std::string& path, int depth, WidgetDesc& w) {
        const std::string at = "widget at " + path;
        // The root is depth 1, so level 64 is accepted and level 65 refused. Testing on entry
        // bounds this function's own recursion.
        if (depth > kMaxLayoutDepth)
            return fail(at, log::format("widgets nested deeper than %d levels", kMaxLayoutDepth));
        if (!j.is_object()) return fail(at, "must be an object");

        // Name the widget by its tag, else its name, else where it sits.
        w.label = at;
        // A tag wins over a name when both are given. A name that is not a string leaves the path
        // as the label here, and string() reports it below.
        if (auto it = j.find("tag"); it != j.end()) {
            auto tag = integer(*it);
            if (!tag) return fail(at, "'tag' must be an integer");
            w.tag = *tag;
            w.label = "widget tag " + std::to_string(w.tag);
        } else if (auto n = j.find("name"); n != j.end() && n->is_string()) {
            w.label = "widget '" + n->get<std::string>() + "'";
        }
        const std::string& me = w.label;

        auto type = j.find("type");
        if (type == j.end()) return fail(me, "missing 'type'");
        if (!type->is_string()) return fail(me, "'type' must be a string");
        auto t = typeNamed(type->get_ref<const std::string&>());
        if (!t) {
            return fail(me, "unknown type '" + type->get<std::string>() +
                                "' (panel, button, checkbox, image or text)");
        }
        w.type = *t;
        // Set before 'anchor' is read, so a value in the file replaces it. For the other types the
        // anchor stays empty unless the file gives one.
        if (w.type == WidgetType::Panel) w.anchor = Vec2(0, 0);

        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (const char* k : kCommonKeys) known = known || key == k;
            for (const char* k : typeKeys(w.type)) known = known || key == k;
            if (!known) warnUnknown(me, key);
        }

        // The || chain stops at the first reader that fails, so a later one cannot overwrite its
        // message.
        if (!string(j, "name", me, w.name) || !vec(j, "pos", me, "'pos' must be [x, y]", w.pos) ||
            !optVec(j, "anchor", me, "'anchor' must be [x, y]", w.anchor) ||
            !boolean(j, "visible", me, w.visible) || !boolean(j, "enabled", me, w.enabled)) {
            return false;
        }
        if (auto it = j.find("size"); it != j.end()) {
            auto s = pair(*it);
            // Zero is allowed: [0, 0] passes and [-1, 5] does not.
            if (!s || s->x < 0 || s->y < 0)
                return fail(me, "'size' must be [width, height] (numbers, not negative)");
            w.size = Size(s->x, s->y);
        }
        if (auto it = j.find("scale"); it != j.end()) {
            // Any number finiteNumber() accepts is taken, including zero and negative scales.
            auto s = finiteNumber(*it);
            if (!s) return fail(me, "'scale' must be a number");
            w.scale = *s;
        }
        if (auto it = j.find("zOrder"); it != j.end()) {
            auto z = integer(*it);
            if (!z) return fail(me, "'zOrder' must be an integer");
            w.zOrder = *z;
        }
        // Runs before the children, so a fault in a widget's own fields is reported ahead of
        // faults below it.
        if (!typed(j, w)) return false;

        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) return fail(me, "'children' must be an array of widgets");
            // Sized once up front, so the vector does not reallocate while widget() holds a
            // reference to one of its elements.
            w.children.resize(it->size());
            for (std::size_t i = 0; i < it->size(); ++i) {
                if (!widget((*it)[i], path + ".children[" + std::to_string(i) + "]", depth + 1,
                            w.children[i])) {
                    return false;
                }
            }
        }
        return true;
    }

    // Reads the fields that belong to a single widget type and decides which of them are required.
    // A new case or key needs a matching entry in typeKeys().
    bool typed(const Json& j, WidgetDesc& w) {
        const std::string& me = w.label;
        switch (w.type) {
            case WidgetType::Panel:
                return colorField(j, "color", me, w.color) &&
                       picture(j, "image", false, me, w.image);
            case WidgetType::Button:
                if (!picture(j, "normal", true, me, w.normal) ||
                    !picture(j, "pressed", false, me, w.pressed) ||
                    !picture(j, "disabled", false, me, w.disabled) ||
                    !string(j, "text", me, w.text) || !picture(j, "font", false, me, w.font) ||
                    !colorField(j, "textColor", me, w.textColor)) {
                    return false;
                }
                // Only non-empty text demands a font: "text": "" without a font passes, and so
                // does a font without text.
                if (!w.text.empty() && w.font.empty()) return fail(me, "'text' needs a 'font'");
                return true;
            case WidgetType::CheckBox:
                return picture(j, "off", true, me, w.off) && picture(j, "on", true, me, w.on) &&
                       boolean(j, "selected", me, w.selected);
            case WidgetType::Image: return picture(j, "image", true, me, w.image);
            case WidgetType::Text:
                if (!picture(j, "font", true, me, w.font) || !string(j, "text", me, w.text) ||
                    !colorField(j, "color", me, w.color)) {
                    return false;
                }
                if (auto it = j.find("align"); it != j.end()) {
                    // A value that is not a string becomes empty, matches none of the names and
                    // ends in the same error as a misspelt one.
                    const std::string a = it->is_string() ? it->get<std::string>() : std::string();
                    if (a == "left")
                        w.align = TextAlign::Left;
                    else if (a == "center")
                        w.align = TextAlign::Center;
                    else if (a == "right")
                        w.align = TextAlign::Right;
                    else
                        return fail(me, "'align' must be \"left\", \"center\" or \"right\"");
                }
                return true;
        }
        return true;
    }

    // Unlike picture(), this accepts an empty string.
    bool string(const Json& j, const char* key, const std::string& me, std::string& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_string()) return fail(me, "'" + std::string(key) + "' must be a string");
        out = it->get<std::string>();
        return true;
    }

    // Picture and font names: non-empty strings.
    bool picture(const Json& j, const char* key, bool required, const std::string& me,
                 std::string& out) {
        auto it = j.find(key);
        // An absent optional key succeeds and leaves `out` untouched; an absent required key
        // yields fail()'s false.
        if (it == j.end()) return !required || fail(me, "missing '" + std::string(key) + "'");
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            return fail(me, "'" + std::string(key) + "' must be a name (non-empty string)");
        }
        out = it->get<std::string>();
        return true;
    }

    // Only JSON true and false count; 0, 1 and "true" are errors.
    bool boolean(const Json& j, const char* key, const std::string& me, bool& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_boolean()) return fail(me, "'" + std::string(key) + "' must be true or false");
        out = it->get<bool>();
        return true;
    }

    // `what` is the complete fault text, because the expected shape is worded by the caller.
    bool vec(const Json& j, const char* key, const std::string& me, std::string_view what,
             Vec2& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        auto v = pair(*it);
        if (!v) return fail(me, what);
        out = *v;
        return true;
    }

    bool optVec(const Json& j, const char* key, const std::string& me, std::string_view what,
                std::optional<Vec2>& out) {
        Vec2 v;
        // Presence is tested here because vec() also returns true for an absent key; without this
        // line a missing anchor would be stored as if the file had given one.
        if (j.find(key) == j.end()) return true;
        if (!vec(j, key, me, what, v)) return false;
        out = v;
        return true;
    }

    // An absent key leaves the optional empty, which keeps "not given" distinct from every real
    // colour.
    bool colorField(const Json& j, const char* key, const std::string& me,
                    std::optional<Color>& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        auto c = color(*it);
        if (!c)
            return fail(me, "'" + std::string(key) + "' must be [r, g, b, a] with values 0..255");
        out = *c;
        return true;
    }

    // A view, not a copy: the caller's string must outlive the parser.
    std::string_view file_;
    Error error_;
};

// "[json.exception.parse_error.101] parse error at line 3, column 5: ..." -> from "parse error".
std::string parseFault(std::string_view what) {
    // Text that does not start with a bracketed id is returned whole. The cut is at the first "]
    // ", so brackets later in the message survive. substr() is used since it is valid on an empty
    // view, where indexing is not.
    if (auto p = what.find("] "); what.substr(0, 1) == "[" && p != std::string_view::npos)
        what.remove_prefix(p + 2);
    return std::string(what);
}

}  // namespace

// The parse_error handler must come before the general one, its base class, because only
// parse_error carries a byte position. Other library exceptions, such as the one for a number too
// large to store, are reported without it.
Result<LayoutDesc> parseLayout(std::string_view json, std::string_view file) {
    Json doc;
    try {
        doc = Json::parse(json.begin(), json.end());
    } catch (const Json::parse_error& e) {
        return makeError(kTag, file, log::format("byte %zu: ", e.byte) + parseFault(e.what()));
    } catch (const Json::exception& e) {
        return makeError(kTag, file, parseFault(e.what()));
    }
    // Parser tests each value's type before reading it, so a wrong type becomes an error result
    // and not a library exception.
    return Parser(file).run(doc);
}

}  // namespace eng::detail
