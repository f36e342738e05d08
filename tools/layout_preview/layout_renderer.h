// LayoutRenderer: draws a UI layout (docs/formats.md, "UI layouts") into a picture the way the
// game would show it: positions from the parent's lower-left corner with y up, anchors, sizes
// defaulting to the picture's, stretched panel pictures and colours, button and check-box
// pictures by state, bitmap-font text. Widgets whose tag is in `forceVisible` are drawn even
// when the layout hides them; those in `forceHidden` are skipped.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "tools/common/image.h"
#include "tools/layout_preview/bitmap_font.h"
#include "tools/layout_preview/frame_cache.h"

namespace tools::preview {

struct RenderOptions {
    std::set<int> forceVisible;
    std::set<int> forceHidden;
    std::string underlay;  // picture drawn first, stretched to the screen; empty for none
};

class LayoutRenderer final {
public:
    explicit LayoutRenderer(std::string assetRoot) : frames_(std::move(assetRoot)) {}

    // Every missing picture or font is reported (all of them, one per line) instead of drawn.
    eng::Result<Image> render(const nlohmann::json& layout, const RenderOptions& options);

private:
    struct Frame {
        float x = 0, y = 0;  // screen position of the local origin, y up
        float scaleX = 1, scaleY = 1;
    };
    void drawWidget(const nlohmann::json& w, const Frame& parent, Image& out);
    void drawPictureAt(Image& out, const std::string& name, const Frame& f, float w, float h);
    void drawText(Image& out, const std::string& font, const std::string& text, const Frame& f,
                  float x, float y, float anchorX, Rgba color);
    const Image* pictureOrNull(const std::string& name);
    const BitmapFont* fontOrNull(const std::string& name);

    FrameCache frames_;
    std::map<std::string, std::unique_ptr<BitmapFont>> fonts_;
    std::vector<std::string> faults_;
    RenderOptions options_;
    int screenHeight_ = 0;
};

}  // namespace tools::preview
