/*
 * Turns glyph pictures and metrics into one page image and its description. Glyphs are sorted and
 * checked for duplicates, those with a picture are packed, and each packed rectangle is then
 * copied into the page and noted in its glyph's entry. Two numberings are in play: d.chars follows
 * the sorted glyphs, while sizes and layout->rects follow packedGlyph, which leads from the second
 * to the first.
 */
#include "tools/common/font_builder.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace tools {

eng::Result<BitmapFont> buildBitmapFont(const FontFace& face, std::vector<GlyphBitmap> glyphs,
                                        std::vector<BMFontKerning> kernings,
                                        const AtlasOptions& options, const std::string& pageFile) {
    std::sort(glyphs.begin(), glyphs.end(),
              [](const GlyphBitmap& a, const GlyphBitmap& b) { return a.codePoint < b.codePoint; });
    // Sorting has put equal code points side by side, so comparing neighbours is enough.
    for (std::size_t i = 1; i < glyphs.size(); ++i) {
        if (glyphs[i].codePoint == glyphs[i - 1].codePoint) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(glyphs[i].codePoint));
            return eng::makeError("FONT", pageFile, std::string("two glyphs for ") + hex);
        }
    }

    std::vector<PixelSize> sizes;
    std::vector<std::size_t> packedGlyph;  // glyph index of each packed rect
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // For a space, 'A' and 'B', packedGlyph becomes {1, 2}, so rects[0] belongs to glyph 1.
        if (glyphs[i].image.empty()) continue;
        sizes.push_back({glyphs[i].image.width(), glyphs[i].image.height()});
        packedGlyph.push_back(i);
    }
    auto layout = packAtlas(sizes, options);
    if (!layout) return eng::makeError("FONT", pageFile, layout.error().message);

    BitmapFont font;
    font.page = Image(layout->size.w, layout->size.h);
    BMFontDescription& d = font.description;
    d.face = face.face;
    d.size = face.size;
    d.bold = face.bold;
    d.outline = face.outline;
    d.spacing = options.padding;
    d.lineHeight = face.lineHeight;
    d.base = face.base;
    d.scaleW = layout->size.w;
    d.scaleH = layout->size.h;
    d.pageFile = pageFile;
    d.chars.resize(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphBitmap& g = glyphs[i];
        // A blank glyph keeps this zero rectangle but still moves the cursor by its xadvance.
        d.chars[i] = {g.codePoint, 0, 0, 0, 0, g.xoffset, g.yoffset, g.xadvance};
    }
    for (std::size_t k = 0; k < packedGlyph.size(); ++k) {
        const std::size_t i = packedGlyph[k];
        const PixelRect& r = layout->rects[k];
        copyInto(font.page, glyphs[i].image, r.x, r.y);
        d.chars[i].x = r.x;
        d.chars[i].y = r.y;
        d.chars[i].width = r.w;
        d.chars[i].height = r.h;
    }
    std::sort(kernings.begin(), kernings.end(), [](const BMFontKerning& a, const BMFontKerning& b) {
        return std::tie(a.first, a.second) < std::tie(b.first, b.second);
    });
    for (const BMFontKerning& k : kernings) {
        // A zero amount moves nothing, so the pair is left out.
        if (k.amount != 0) d.kernings.push_back(k);
    }
    return font;
}

}  // namespace tools
