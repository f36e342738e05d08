// The checked contents of a layout file: what LayoutLoader caches and builds trees from.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/assets/bitmap_text.h"
#include "engine/core/math.h"

namespace eng::detail {

enum class WidgetType { Panel, Button, CheckBox, Image, Text };

struct WidgetDesc {
    WidgetType type = WidgetType::Panel;
    std::string label;  // how errors name the widget ("widget tag 208")
    int tag = -1;
    std::string name;
    Vec2 pos;
    std::optional<Size> size;
    std::optional<Vec2> anchor;
    float scale = 1;
    bool visible = true;
    bool enabled = true;
    int zOrder = 0;
    std::optional<Color> color;             // panel fill / text colour
    std::string image;                      // panel background, image picture
    std::string normal, pressed, disabled;  // button looks
    std::string off, on;                    // check box looks
    bool selected = false;
    std::string text, font;
    std::optional<Color> textColor;  // button title
    std::optional<TextAlign> align;
    std::vector<WidgetDesc> children;
};

struct LayoutDesc {
    std::vector<std::string> atlases;
    WidgetDesc root;
};

}  // namespace eng::detail
