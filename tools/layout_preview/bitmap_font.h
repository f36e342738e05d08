// BitmapFont of the layout preview: a BMFont text file with its page, enough to measure and
// draw one line of text tinted with a colour.
#pragma once

#include <map>
#include <string>

#include "engine/core/result.h"
#include "tools/common/bmfont_writer.h"
#include "tools/common/image.h"
#include "tools/layout_preview/canvas_draw.h"

namespace tools::preview {

class BitmapFont final {
public:
    // `fntPath` is relative to `assetRoot`; the page is read from the .fnt's folder.
    static eng::Result<BitmapFont> load(const std::string& assetRoot, const std::string& fntPath);

    int lineHeight() const { return lineHeight_; }
    int textWidth(const std::u32string& text) const;
    // Draws the line with its top-left at (x, y) in image pixels.
    void draw(Image& dst, const std::u32string& text, float x, float y, Tint tint) const;

private:
    int lineHeight_ = 0;
    Image page_;
    std::map<char32_t, BMFontChar> chars_;
    std::map<std::pair<char32_t, char32_t>, int> kerning_;
};

}  // namespace tools::preview
