/*
 * Builds small fonts from made-up glyphs and checks what comes out, both in memory and after a
 * round trip through the text format. The round trip goes from buildBitmapFont through writeBMFont
 * to the tests' own reader, and its result is compared with the description the builder returned.
 * The other tests look at the packed page itself and at input the builder must refuse.
 */
#include "tools/common/font_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/fnt_reader.h"
#include "tools/common/bmfont_writer.h"

namespace tools {
namespace {

// The bitmap is solid opaque white, so any pixel of it can be used to check that it was copied to
// the page.
GlyphBitmap glyph(char32_t cp, int w, int h, int xoffset, int yoffset, int advance) {
    GlyphBitmap g;
    g.codePoint = cp;
    g.image = Image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) g.image.setPixel(x, y, {255, 255, 255, 255});
    }
    g.xoffset = xoffset;
    g.yoffset = yoffset;
    g.xadvance = advance;
    return g;
}

// The quotes in the name are deliberate input: a value in the text format is itself quoted, and
// the name is expected to read back as Quick Sand without them.
FontFace face() { return {"Quick \"Sand\"", 36, true, 3, 51, 39}; }

// The glyphs are out of code point order so that sorting shows, and the space has an advance but
// no picture.
std::vector<GlyphBitmap> sampleGlyphs() {
    std::vector<GlyphBitmap> g;
    g.push_back(glyph(U'B', 24, 30, -1, 9, 26));
    g.push_back(glyph(U'A', 29, 33, -3, 7, 26));
    GlyphBitmap space;
    space.codePoint = U' ';
    space.xadvance = 13;
    g.push_back(space);
    g.push_back(glyph(U'\u2014', 38, 11, -2, 19, 35));
    g.push_back(glyph(U'j', 17, 41, -4, 7, 13));
    return g;
}

TEST(BitmapFont, WrittenFileReadsBackWithEveryGlyphAndKerning) {
    // Two kerning pairs go in, one with amount 0, which moves nothing and should not reach the
    // file.
    auto font = buildBitmapFont(face(), sampleGlyphs(), {{U'A', U'B', -2}, {U'B', U'A', 0}},
                                {2, 2048}, "hud.png");
    ASSERT_TRUE(font.ok()) << font.error().message;
    const std::string text = writeBMFont(font->description);
    const test::FntFile back = test::readFnt(text);

    EXPECT_EQ(back.header.at("info").at("face"), "Quick Sand");
    EXPECT_EQ(back.header.at("info").at("size"), "36");
    EXPECT_EQ(back.header.at("info").at("outline"), "3");
    EXPECT_EQ(back.header.at("common").at("lineHeight"), "51");
    EXPECT_EQ(back.header.at("common").at("base"), "39");
    EXPECT_EQ(back.header.at("common").at("pages"), "1");
    EXPECT_EQ(back.header.at("common").at("scaleW"), std::to_string(font->page.width()));
    EXPECT_EQ(back.header.at("common").at("scaleH"), std::to_string(font->page.height()));
    EXPECT_EQ(back.header.at("page").at("id"), "0");
    EXPECT_EQ(back.header.at("page").at("file"), "hud.png");

    // The sizes are asserted before the loop, which indexes both lists by position.
    ASSERT_EQ(back.charsCount, 5);
    ASSERT_EQ(back.chars.size(), 5u);
    // Ascending code points: U+0020, U+0041, U+0042, U+006A, U+2014, although the samples start
    // with B.
    const std::vector<char32_t> ids{U' ', U'A', U'B', U'j', U'\u2014'};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const BMFontChar& got = back.chars[i];
        const BMFontChar& want = font->description.chars[i];
        EXPECT_EQ(got.id, ids[i]);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.xoffset, want.xoffset);
        EXPECT_EQ(got.yoffset, want.yoffset);
        EXPECT_EQ(got.xadvance, want.xadvance);
    }
    // The zero kerning pair is dropped.
    ASSERT_EQ(back.kerningsCount, 1);
    ASSERT_EQ(back.kernings.size(), 1u);
    EXPECT_EQ(back.kernings[0].first, U'A');
    EXPECT_EQ(back.kernings[0].second, U'B');
    EXPECT_EQ(back.kernings[0].amount, -2);
}

TEST(BitmapFont, GlyphsKeepTheirMetricsAndPixelsAndDoNotOverlap) {
    const std::vector<GlyphBitmap> in = sampleGlyphs();
    auto font = buildBitmapFont(face(), in, {}, {2, 2048}, "hud.png");
    ASSERT_TRUE(font.ok());
    const auto& chars = font->description.chars;
    for (const BMFontChar& c : chars) {
        // The builder reorders the glyphs, so each one is matched to its source by code point, not
        // by index.
        const auto src = std::find_if(in.begin(), in.end(),
                                      [&](const GlyphBitmap& g) { return g.codePoint == c.id; });
        ASSERT_NE(src, in.end());
        EXPECT_EQ(c.width, src->image.width());
        EXPECT_EQ(c.height, src->image.height());
        EXPECT_EQ(c.xoffset, src->xoffset);
        EXPECT_EQ(c.yoffset, src->yoffset);
        EXPECT_EQ(c.xadvance, src->xadvance);
        // The space covers no pixels, so its place on the page means nothing and is not checked.
        if (c.width == 0) continue;
        EXPECT_LE(c.x + c.width, font->page.width());
        EXPECT_LE(c.y + c.height, font->page.height());
        // The glyph's top left pixel must be white at the place the description gives, which ties
        // the description to the page's real content.
        EXPECT_EQ(font->page.pixel(c.x, c.y), (Rgba{255, 255, 255, 255}));
        for (const BMFontChar& o : chars) {
            if (o.id == c.id || o.width == 0) continue;
            // Growing the glyph by two pixels on each side turns the overlap test into a test for
            // a gap of at least two.
            const PixelRect grown{c.x - 2, c.y - 2, c.width + 4, c.height + 4};
            EXPECT_FALSE(overlaps(grown, {o.x, o.y, o.width, o.height}));
        }
    }
}

TEST(BitmapFont, TwoGlyphsForOneCodePointAreRefused) {
    std::vector<GlyphBitmap> in = sampleGlyphs();
    // This second A differs from the first in size and advance, and the builder must report the
    // clash, not choose one of them.
    in.push_back(glyph(U'A', 3, 3, 0, 0, 4));
    auto font = buildBitmapFont(face(), std::move(in), {}, {2, 2048}, "hud.png");
    ASSERT_FALSE(font.ok());
    EXPECT_NE(font.error().message.find("two glyphs for U+0041"), std::string::npos);
}

TEST(BitmapFont, GlyphsTooBigForThePageAreRefused) {
    // A glyph 100 pixels wide cannot fit a page limited to 64, and the error has to name the
    // font's page file.
    std::vector<GlyphBitmap> in{glyph(U'A', 100, 10, 0, 0, 100)};
    auto font = buildBitmapFont(face(), std::move(in), {}, {2, 64}, "hud.png");
    ASSERT_FALSE(font.ok());
    EXPECT_NE(font.error().message.find("FONT: hud.png"), std::string::npos);
}

}  // namespace
}  // namespace tools
