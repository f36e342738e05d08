// Builds a one-page bitmap font from rendered glyphs: packs the glyph pictures with
// transparent padding (rect_packer.h) into one page and describes every glyph for the BMFont
// writer. Glyphs come out sorted by code point; blank glyphs (a space) take no page area.
#pragma once

#include <string>
#include <vector>

#include "engine/core/result.h"
#include "tools/common/bmfont_writer.h"
#include "tools/common/image.h"
#include "tools/common/rect_packer.h"

namespace tools {

struct GlyphBitmap {
    char32_t codePoint = 0;
    Image image;                   // trimmed to its visible pixels; empty for a blank glyph
    int xoffset = 0, yoffset = 0;  // top-left of the picture from the cursor and the line's top
    int xadvance = 0;
};

struct FontFace {
    std::string face;
    int size = 0;
    bool bold = false;
    int outline = 0;
    int lineHeight = 0;
    int base = 0;
};

struct BitmapFont {
    Image page;
    BMFontDescription description;
};

// Errors: two glyphs for one code point, or glyphs that do not fit `options.maxSize`.
eng::Result<BitmapFont> buildBitmapFont(const FontFace& face, std::vector<GlyphBitmap> glyphs,
                                        std::vector<BMFontKerning> kernings,
                                        const AtlasOptions& options, const std::string& pageFile);

}  // namespace tools
