// Writes an AngelCode BMFont description in its text form (docs/formats.md): `info`, `common`,
// one `page`, the `chars` and optional `kernings`. The text depends only on the argument.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct BMFontChar {
    char32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // in the page, top-left origin
    int xoffset = 0, yoffset = 0;             // from the cursor and the line's top
    int xadvance = 0;
};

struct BMFontKerning {
    char32_t first = 0, second = 0;
    int amount = 0;
};

struct BMFontDescription {
    std::string face;  // written without double quotes
    int size = 0;
    bool bold = false;
    int outline = 0;
    int spacing = 2;  // the padding between glyphs in the page
    int lineHeight = 0;
    int base = 0;  // from the line's top down to the baseline
    int scaleW = 0, scaleH = 0;
    std::string pageFile;  // next to the .fnt
    std::vector<BMFontChar> chars;
    std::vector<BMFontKerning> kernings;
};

std::string writeBMFont(const BMFontDescription& font);

}  // namespace tools
