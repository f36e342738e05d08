/*
 * Walks a JSON widget tree and paints it, parents before children, onto one image. render loads
 * the atlases, fixes the screen height and starts the recursion; drawWidget works out each
 * widget's frame in y-up screen coordinates, and the drawing helpers flip it to the image's y-down
 * rows. Lookup failures do not stop the walk: they gather in faults_, and any entry there turns
 * the whole result into an error. Pictures and fonts stay cached between renders.
 */
#include "tools/layout_preview/layout_renderer.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "tools/common/utf8.h"

namespace tools::preview {

namespace {

// Element i of an array member; a missing member, a short array or a non-number gives the
// fallback, so each axis of a pair can default on its own.
float num(const nlohmann::json& j, const char* key, std::size_t i, float fallback) {
    if (!j.contains(key) || !j[key].is_array() || j[key].size() <= i || !j[key][i].is_number()) {
        return fallback;
    }
    return j[key][i].get<float>();
}

Rgba colorOf(const nlohmann::json& j, const char* key, Rgba fallback) {
    if (!j.contains(key) || !j[key].is_array() || j[key].size() < 4) return fallback;
    auto c = [&](std::size_t i) {
        return static_cast<std::uint8_t>(std::clamp(j[key][i].get<int>(), 0, 255));
    };
    return {c(0), c(1), c(2), c(3)};
}

std::string str(const nlohmann::json& j, const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

bool flag(const nlohmann::json& j, const char* key, bool fallback) {
    return j.contains(key) && j[key].is_boolean() ? j[key].get<bool>() : fallback;
}

}  // namespace

const Image* LayoutRenderer::pictureOrNull(const std::string& name) {
    auto p = frames_.picture(name);
    if (!p) {
        faults_.push_back(p.error().message);
        return nullptr;
    }
    return *p;
}

// A failed load is stored as null, so later lookups return at once without loading or reporting
// again. This matters because a text widget asks for its font twice, once to measure and once to
// draw.
const BitmapFont* LayoutRenderer::fontOrNull(const std::string& name) {
    if (auto it = fonts_.find(name); it != fonts_.end()) return it->second.get();
    auto f = BitmapFont::load(frames_.root(), name);
    if (!f) {
        faults_.push_back(f.error().message);
        fonts_[name] = nullptr;
        return nullptr;
    }
    return (fonts_[name] = std::make_unique<BitmapFont>(std::move(*f))).get();
}

eng::Result<Image> LayoutRenderer::render(const nlohmann::json& layout,
                                          const RenderOptions& options) {
    options_ = options;
    faults_.clear();
    if (!layout.contains("root") || !layout["root"].is_object()) {
        return eng::makeError("PREVIEW", "", "layout has no root widget");
    }
    // Sheets come first because the underlay and the widgets may name their frames.
    if (layout.contains("atlases")) {
        for (const auto& a : layout["atlases"]) {
            if (auto added = frames_.addSheet(a.get<std::string>()); !added) return added.error();
        }
    }
    const nlohmann::json& root = layout["root"];
    const int w = static_cast<int>(num(root, "size", 0, 540));
    const int h = static_cast<int>(num(root, "size", 1, 960));
    // Must be set before any widget is drawn: every flip from y up to y down uses it.
    screenHeight_ = h;
    Image out(w, h);
    if (!options.underlay.empty()) {
        if (const Image* under = pictureOrNull(options.underlay)) {
            drawPicture(out, *under, 0, 0, static_cast<float>(w), static_cast<float>(h));
        }
    }
    drawWidget(root, Frame{}, out);
    if (!faults_.empty()) {
        std::string all;
        for (const std::string& f : faults_) all += (all.empty() ? "" : "\n") + f;
        return eng::Error{all};
    }
    return out;
}

void LayoutRenderer::drawPictureAt(Image& out, const std::string& name, const Frame& f, float w,
                                   float h) {
    const Image* p = pictureOrNull(name);
    if (!p) return;
    const float sw = w * f.scaleX, sh = h * f.scaleY;
    // The y passed on is the rectangle's top edge: on a 960-high screen, f.y 100 and sh 50 give
    // 960 - 150 = 810.
    drawPicture(out, *p, f.x, screenHeight_ - (f.y + sh), sw, sh);
}

void LayoutRenderer::drawText(Image& out, const std::string& fontName, const std::string& text,
                              const Frame& f, float x, float y, float anchorX, Rgba color) {
    const BitmapFont* font = fontOrNull(fontName);
    if (!font) return;
    auto decoded = decodeUtf8(text);
    if (!decoded) {
        faults_.push_back("PREVIEW: text \"" + text + "\": " + decoded.error().message);
        return;
    }
    const auto width = static_cast<float>(font->textWidth(*decoded));
    const auto height = static_cast<float>(font->lineHeight());
    // (x, y) is the text's anchor point; the line is centred vertically on it.
    const float left = f.x + (x - anchorX * width) * f.scaleX;
    // Half the line height is added before the flip because y marks the middle of the line, while
    // the image wants its top.
    const float top = screenHeight_ - (f.y + (y + height / 2) * f.scaleY);
    // The line is drawn at font size into its own image and then scaled as one picture. The margin
    // of 4 pixels on each side leaves room for glyphs that reach past the measured box; the final
    // position moves back by the same margin, scaled.
    Image line(static_cast<int>(width) + 8, static_cast<int>(height) + 8);
    font->draw(line, *decoded, 4, 4,
               Tint{color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f});
    drawPicture(out, line, left - 4 * f.scaleX, top - 4 * f.scaleY, line.width() * f.scaleX,
                line.height() * f.scaleY);
}

void LayoutRenderer::drawWidget(const nlohmann::json& w, const Frame& parent, Image& out) {
    // Widgets without an integer tag count as tag -1.
    const int tag = w.contains("tag") && w["tag"].is_number_integer() ? w["tag"].get<int>() : -1;
    bool visible = flag(w, "visible", true);
    if (options_.forceVisible.count(tag)) visible = true;
    // Applied last, so a tag in both sets stays hidden.
    if (options_.forceHidden.count(tag)) visible = false;
    // Returning here drops the children as well, so a child forced visible still needs visible
    // ancestors.
    if (!visible) return;

    const std::string type = str(w, "type");
    const bool enabled = flag(w, "enabled", true);
    std::string picture;
    if (type == "button") {
        picture = str(w, "normal");
        if (!enabled && !str(w, "disabled").empty()) picture = str(w, "disabled");
    } else if (type == "checkbox") {
        picture = flag(w, "selected", false) ? str(w, "on") : str(w, "off");
    } else if (type == "image" || type == "panel") {
        picture = str(w, "image");
    }

    // A negative size, also the default, means the picture's own size, decided separately for
    // width and height.
    float width = num(w, "size", 0, -1), height = num(w, "size", 1, -1);
    const Image* p = picture.empty() ? nullptr : pictureOrNull(picture);
    if (width < 0) width = p ? static_cast<float>(p->width()) : 0;
    if (height < 0) height = p ? static_cast<float>(p->height()) : 0;
    if (type == "text") {
        const BitmapFont* font = fontOrNull(str(w, "font"));
        // Bad UTF-8 only makes the width zero here; drawText decodes again and reports it.
        auto decoded = decodeUtf8(str(w, "text"));
        width = font && decoded ? static_cast<float>(font->textWidth(*decoded)) : 0;
        height = font ? static_cast<float>(font->lineHeight()) : 0;
    }
    const float defaultAnchor = type == "panel" ? 0.f : 0.5f;
    const float ax = num(w, "anchor", 0, defaultAnchor), ay = num(w, "anchor", 1, defaultAnchor);
    const float scale = w.contains("scale") && w["scale"].is_number() ? w["scale"].get<float>() : 1;

    Frame f;
    f.scaleX = parent.scaleX * scale;
    f.scaleY = parent.scaleY * scale;
    const float px = num(w, "pos", 0, 0), py = num(w, "pos", 1, 0);
    // The position scales with the parent alone, the anchor offset with the widget's own scale
    // too. Parent x 10 and scale 2, pos 100, width 50, anchor 0.5, scale 0.5: f.scaleX is 1 and
    // f.x is 10 + 200 - 25 = 185.
    f.x = parent.x + parent.scaleX * px - ax * width * f.scaleX;
    f.y = parent.y + parent.scaleY * py - ay * height * f.scaleY;

    if (type == "panel") {
        const Rgba fill = colorOf(w, "color", {0, 0, 0, 0});
        if (fill.a > 0) {
            fillRect(out, f.x, screenHeight_ - (f.y + height * f.scaleY), width * f.scaleX,
                     height * f.scaleY, fill);
        }
    }
    if (p) drawPictureAt(out, picture, f, width, height);
    if (type == "button" && !str(w, "text").empty() && !str(w, "font").empty()) {
        drawText(out, str(w, "font"), str(w, "text"), f, width / 2, height / 2, 0.5f,
                 colorOf(w, "textColor", {255, 255, 255, 255}));
    }
    if (type == "text") {
        // Passing ax both as the point and as the anchor cancels out, so the line starts exactly
        // at f.x.
        drawText(out, str(w, "font"), str(w, "text"), f, ax * width, height / 2, ax,
                 colorOf(w, "color", {255, 255, 255, 255}));
    }
    if (w.contains("children") && w["children"].is_array()) {
        std::vector<const nlohmann::json*> children;
        for (const auto& child : w["children"]) children.push_back(&child);
        auto zOf = [](const nlohmann::json* c) {
            return c->contains("zOrder") && (*c)["zOrder"].is_number_integer()
                       ? (*c)["zOrder"].get<int>()
                       : 0;
        };
        // Stability keeps the layout's order among equal zOrder values, with 0 for a missing one.
        // A negative zOrder goes below its siblings but still above the parent, which is already
        // painted.
        std::stable_sort(children.begin(), children.end(),
                         [&](auto* a, auto* b) { return zOf(a) < zOf(b); });
        for (const nlohmann::json* child : children) drawWidget(*child, f, out);
    }
}

}  // namespace tools::preview
