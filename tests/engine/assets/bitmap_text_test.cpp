/*
 * Checks text layout, tinting and font loading against one small font whose metrics are known. The
 * fixture loads that font through the shared font cache before each test, and the tests build text
 * nodes on it. Glyph positions are not asked of the node: it draws into a recording canvas, and
 * the recorded vertices are turned back into rectangles, so layout and drawing are checked
 * together. The last tests turn to the cache itself, which hands out one shared font per file and
 * refuses a broken one with an error naming the file and the fault.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/bitmap_font.h"
#include "engine/assets/bitmap_text.h"
#include "engine/core/log.h"
#include "tests/engine/assets/asset_test_support.h"
#include "tests/support/alloc_counter.h"

namespace eng {
namespace {

using test::AssetStage;
using test::containsAll;
using test::RecordingCanvas;

const std::filesystem::path kFixtures = std::filesystem::path(UPDRAFT_TEST_DIR) / "text_fixtures";

// fonts/t.fnt: lineHeight 20, base 16; ' ' advance 5; 'A' 10x12 at xoffset 1, yoffset 4,
// advance 11; 'B' 8x12 at 0/4, advance 9; 'g' 7x11 at 0/8, advance 8; kerning A->B -2.
struct BitmapTextTest : ::testing::Test {
    // Declared before the font, so it is destroyed after it: the font's reference goes while the
    // stage still stands.
    AssetStage s{kFixtures};
    Ptr<BitmapFont> font;
    void SetUp() override {
        // The page must exist before the load, which fails when the picture named by the font is
        // missing or smaller than declared.
        s.temp.writePng("fonts/t.png", 64, 64);
        auto f = fontCache().load("fonts/t.fnt");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // font.
        ASSERT_TRUE(f.ok()) << f.error().message;
        font = f.value();
    }
    // Glyph quads in local space, from what the node draws with an identity transform.
    std::vector<Rect> quads(const BitmapText& t) const {
        // Vertices 0 and 2 are opposite corners (lower-left and upper-right), enough to rebuild
        // the rectangle as long as the transform does not rotate. The result keeps draw order and
        // has no entry for characters that draw nothing.
        RecordingCanvas c;
        t.draw(c, Affine::identity(), 1.0f);
        std::vector<Rect> out;
        for (const auto& call : c.calls) {
            const Vec2 ll = call.vertices[0].pos, ur = call.vertices[2].pos;
            out.emplace_back(ll.x, ll.y, ur.x - ll.x, ur.y - ll.y);
        }
        return out;
    }
};

struct LayoutCase {
    const char* text;
    TextAlign align;
    Size size;
    std::vector<Rect> quads;
};

TEST_F(BitmapTextTest, LaysOutGlyphsWithOffsetsAdvancesKerningAndAlignment) {
    // Worked from the metrics above: in "AB" the pen stands at 11 - 2 = 9 when B is placed, and
    // the width is 9 + 9 = 18. With two lines the first line's top is at 40, so its A sits at y =
    // 40 - 4 - 12 = 24. The second line is 11 wide in a block of 18, so centring shifts it by 3.5
    // and right alignment by 7, and A's xoffset of 1 gives 4.5 and 8. Empty text still takes one
    // line's height.
    const std::vector<LayoutCase> cases = {
        // y of a glyph = line top - yoffset - height (BMFont's y runs down from the line top)
        {"A", TextAlign::Left, {11, 20}, {{1, 4, 10, 12}}},
        {"AB",
         TextAlign::Left,
         {18, 20},
         {{1, 4, 10, 12}, {9, 4, 8, 12}}},  // kerning pulls B 2 left
        {"BA", TextAlign::Left, {20, 20}, {{0, 4, 8, 12}, {10, 4, 10, 12}}},
        {"g", TextAlign::Left, {8, 20}, {{0, 1, 7, 11}}},
        {"A B",
         TextAlign::Left,
         {25, 20},
         {{1, 4, 10, 12}, {16, 4, 8, 12}}},  // a space draws nothing
        {"A?B",
         TextAlign::Left,
         {25, 20},
         {{1, 4, 10, 12}, {16, 4, 8, 12}}},  // missing: a space's advance
        {"AB\nA", TextAlign::Left, {18, 40}, {{1, 24, 10, 12}, {9, 24, 8, 12}, {1, 4, 10, 12}}},
        {"AB\nA",
         TextAlign::Center,
         {18, 40},
         {{1, 24, 10, 12}, {9, 24, 8, 12}, {4.5f, 4, 10, 12}}},
        {"AB\nA", TextAlign::Right, {18, 40}, {{1, 24, 10, 12}, {9, 24, 8, 12}, {8, 4, 10, 12}}},
        {"", TextAlign::Left, {0, 20}, {}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto t = BitmapText::create(font, c.text);
        // Alignment moves lines only inside the widest one, so the expected size is the same for
        // all three values.
        t->setAlign(c.align);
        EXPECT_EQ(t->contentSize(), c.size);
        EXPECT_EQ(quads(*t), c.quads);
    }
}

TEST_F(BitmapTextTest, SetTextRelaysOutAndKeepsTheAlignment) {
    auto t = BitmapText::create(font, "A");
    t->setAlign(TextAlign::Right);
    t->setText("AB\nA");
    EXPECT_EQ(t->text(), "AB\nA");
    EXPECT_EQ(t->contentSize(), Size(18, 40));
    // The last quad is the second line's A, at 18 - 11 + 1 = 8. With the alignment lost it would
    // be at 1.
    EXPECT_EQ(quads(*t).back(), Rect(8, 4, 10, 12));
}

TEST_F(BitmapTextTest, ATextGrowingWithinItsReserveLaysOutInPlaceAsANewOneWould) {
    auto t = BitmapText::create(font, "A");
    // The reserve counts characters, not bytes: in UTF-8 the longest text is 12 bytes long.
    t->reserve(11);
    const std::string longest = "AB\u00e9ABAB ABA";  // 11 characters, one of two bytes
    // The prefix grows by bytes, so at n = 3 it ends in the middle of the two-byte character. That
    // cut sequence must lay out without allocating too, and like a fresh node's.
    for (std::size_t n = 1; n <= longest.size(); ++n) {
        const std::string text = longest.substr(0, n);
        SCOPED_TRACE(text);
        // Counting is on for setText alone. The substring, the trace and the fresh node built for
        // comparison may allocate freely.
        test::setCountingAllocations(true);
        t->setText(text);
        test::setCountingAllocations(false);
        EXPECT_EQ(test::allocationsCounted(), 0);
        auto fresh = BitmapText::create(font, text);
        EXPECT_EQ(t->contentSize(), fresh->contentSize());
        EXPECT_EQ(quads(*t), quads(*fresh));
    }
}

TEST_F(BitmapTextTest, DrawsOneTintedQuadPerGlyphFromTheFontPage) {
    auto t = BitmapText::create(font, "A g");
    t->setColor({200, 100, 50, 255});
    RecordingCanvas c;
    // A pure translation by (100, 200): A's local corners (1, 4) and (11, 16) become (101, 204)
    // and (111, 216).
    const Affine shift{1, 0, 0, 1, 100, 200};
    // The opacity scales the colour's alpha only: 255 * 0.5 = 127.5, expected as 128.
    t->draw(c, shift, 0.5f);
    // Three characters but two calls, as the space draws nothing. The assert must be fatal,
    // because the calls are indexed below.
    ASSERT_EQ(c.calls.size(), 2u);
    for (const auto& call : c.calls) {
        EXPECT_EQ(call.texture, font->page());
        for (const Vertex& v : call.vertices) EXPECT_EQ(v.color, (Color{200, 100, 50, 128}));
    }
    const auto& a = c.calls[0].vertices;  // lower-left, lower-right, upper-right, upper-left
    EXPECT_EQ(a[0].pos, Vec2(101, 204));
    EXPECT_EQ(a[2].pos, Vec2(111, 216));
    // 'A' is at (1, 1) 10x12 on the 64x64 page; v runs down from the top.
    EXPECT_FLOAT_EQ(a[0].u, 1.0f / 64);
    // The quad's lower edge takes the larger v, 1 + 12 = 13 texels down the page, and its upper
    // edge the smaller. Swapping them would turn the glyph upside down.
    EXPECT_FLOAT_EQ(a[0].v, 13.0f / 64);
    EXPECT_FLOAT_EQ(a[2].u, 11.0f / 64);
    EXPECT_FLOAT_EQ(a[2].v, 1.0f / 64);

    // At zero opacity the node skips its draw calls altogether instead of sending invisible quads.
    RecordingCanvas none;
    t->draw(none, shift, 0.0f);
    EXPECT_TRUE(none.calls.empty());
}

TEST_F(BitmapTextTest, FontCacheLoadsEachFontOnce) {
    // The path is spelled differently from the one in SetUp but names the same file, so the cache
    // must answer with the same object.
    auto again = fontCache().load("fonts/./t.fnt");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().get(), font.get());
    EXPECT_EQ(font->page()->name(), "fonts/t.png");
    EXPECT_EQ(font->data().lineHeight, 20);
}

struct BrokenFont {
    const char* name;
    const char* path;
    std::string fnt;  // written unless empty
    std::vector<std::string_view> expected;
};

TEST_F(BitmapTextTest, FontCacheRefusesBrokenFontsNamingTheFileAndFault) {
    // Used as a printf format: withPage fills the %s with the page's file name. It declares a
    // 64x64 page, which the 32x32 picture below fails to cover.
    const std::string good =
        "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
        "page id=0 file=\"%s\"\nchars count=1\n"
        "char id=65 x=1 y=1 width=10 height=12 xoffset=1 yoffset=4 xadvance=11\n";
    auto withPage = [&](const char* page) { return log::format(good.c_str(), page); };
    s.temp.writePng("fonts/small.png", 32, 32);
    s.temp.write("fonts/text.png", "plain text");
    const std::vector<BrokenFont> cases = {
        {"missing", "fonts/none.fnt", "", {"FONT: fonts/none.fnt", "not found"}},
        {"bad number",
         "fonts/num.fnt",
         "common lineHeight=x base=1 scaleW=8 scaleH=8\n",
         {"FONT: fonts/num.fnt: line 1", "lineHeight"}},
        {"missing page",
         "fonts/nopage.fnt",
         withPage("gone.png"),
         {"FONT: fonts/nopage.fnt: page: IMG: fonts/gone.png", "not found"}},
        {"page not a png",
         "fonts/textpage.fnt",
         withPage("text.png"),
         {"FONT: fonts/textpage.fnt: page: IMG: fonts/text.png: not a PNG"}},
        {"page smaller than declared",
         "fonts/smallpage.fnt",
         withPage("small.png"),
         {"FONT: fonts/smallpage.fnt: page fonts/small.png is 32x32, smaller than the 64x64"}},
    };
    for (const BrokenFont& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own path, so none can be answered by a file another case wrote. An
        // empty text leaves the file absent, which is the "missing" case.
        if (!c.fnt.empty()) s.temp.write(c.path, c.fnt);
        auto f = fontCache().load(c.path);
        ASSERT_FALSE(f.ok());
        for (std::string_view e : c.expected) EXPECT_TRUE(containsAll(f.error().message, {e}));
    }
}

}  // namespace
}  // namespace eng
