// AngelCode BMFont text files.
#include "engine/assets/bmfont_data.h"
#include "engine/assets/file_system.h"
#include "fuzz/targets/checks.h"

namespace fuzz {
namespace {

constexpr std::string_view kFontName = "fonts/fuzz.fnt";

void checkFont(const eng::BMFontData& font, Checker& c) {
    c.expect(font.lineHeight > 0, "line height not positive");
    c.expect(font.scaleW > 0 && font.scaleH > 0, "page without size");
    auto page = eng::FileSystem::normalize(font.pagePath);
    // The path must already be in normal form: one that normalize refuses or would rewrite fails.
    c.expect(page && *page == font.pagePath, "page path is no asset path");
    for (const auto& [id, g] : font.glyphs) {
        c.expect(id <= 0x10FFFF, "glyph id beyond Unicode");
        // Compares addresses, so the lookup has to return this very entry and not an equal glyph.
        c.expect(font.glyph(id) == &g, "glyph not found by its id");
        c.expect(g.x >= 0 && g.y >= 0 && g.width >= 0 && g.height >= 0,
                 "glyph rectangle with a negative part");
        // On a page 256 wide, a glyph at x 250 may be at most 6 wide.
        c.expect(g.x + g.width <= font.scaleW && g.y + g.height <= font.scaleH,
                 "glyph outside the page");
        // One bad glyph settles the verdict, so the rest of a big font is skipped.
        if (c.failed()) return;
    }
    for (const auto& [pair, amount] : font.kerning) {
        c.expect(font.kerningAmount(pair.first, pair.second) == amount, "kerning pair not found");
    }
}

}  // namespace

Verdict bmfont(Input input) {
    Checker c;
    auto font = eng::BMFontData::parse(asText(input), kFontName);
    if (font) {
        checkFont(font.value(), c);
    } else {
        // A refused font is fine as long as its error has the FONT tag, the file name and a fault.
        c.add(checkError(font.error(), {"FONT"}, kFontName));
    }
    return c.take();
}

}  // namespace fuzz
