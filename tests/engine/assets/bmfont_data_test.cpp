/*
 * Checks how BMFontData turns the text form of a BMFont description into page data, glyphs and
 * kerning pairs, once through a FileSystem on a fixture folder and otherwise from strings built in
 * the tests. The three constants are valid lines that the error table and the truncation test
 * join, so a fault can be placed behind a good start. Error cases compare the full message, so a
 * change to the reader's wording or line counting shows up here.
 */
#include "engine/assets/bmfont_data.h"

#include <gtest/gtest.h>

#include "engine/assets/file_system.h"

namespace eng {
namespace {

constexpr const char* kCommon = "common lineHeight=32 base=26 scaleW=64 scaleH=64 pages=1\n";
constexpr const char* kPage = "page id=0 file=\"f_0.png\"\n";
// Two lines in one constant. The first, "chars count=1\n", is exactly 14 characters long, and the
// error table uses substr(14) to keep only the char line, so a change to the length of the count
// line breaks those cases.
constexpr const char* kOneChar =
    "chars count=1\nchar id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 "
    "xadvance=11 page=0\n";

TEST(BMFontDataRead, FixtureFontWithKerning) {
    FileSystem files({std::filesystem::path(UPDRAFT_TEST_DIR) / "reader_fixtures"});
    auto r = BMFontData::load(files, "fonts/hud.fnt");
    ASSERT_TRUE(r.ok()) << r.error().message;
    const BMFontData& f = r.value();
    EXPECT_EQ(f.lineHeight, 38);
    EXPECT_EQ(f.base, 30);
    EXPECT_EQ(f.scaleW, 128);
    EXPECT_EQ(f.scaleH, 64);
    EXPECT_EQ(f.pagePath, "fonts/hud_0.png");
    ASSERT_EQ(f.glyphs.size(), 4u);
    const BMGlyph* a = f.glyph(U'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 2);
    EXPECT_EQ(a->y, 2);
    EXPECT_EQ(a->width, 22);
    EXPECT_EQ(a->height, 24);
    EXPECT_EQ(a->xoffset, -1);
    EXPECT_EQ(a->yoffset, 6);
    EXPECT_EQ(a->xadvance, 21);
    ASSERT_NE(f.glyph(U'\u00e9'), nullptr);  // beyond ASCII, by code point
    EXPECT_EQ(f.glyph(U'\u00e9')->width, 28);
    EXPECT_EQ(f.glyph(U'Z'), nullptr);
    // A pair is ordered: A before V and V before A carry different amounts. A pair without an
    // entry gives 0.
    EXPECT_EQ(f.kerningAmount(U'A', U'V'), -2);
    EXPECT_EQ(f.kerningAmount(U'V', U'A'), -3);
    EXPECT_EQ(f.kerningAmount(U'A', U'A'), 0);
}

TEST(BMFontDataRead, KeysInAnyOrderQuotedValuesAndLineEndings) {
    // One text combines a byte order mark, CRLF line ends, shuffled keys, quoted numbers, runs of
    // spaces and a plus sign. The second char line has no page key, so that key is optional. The
    // escape \xBF ends only because 'i' is no hex digit; a word starting with a to f there would
    // be read as part of it.
    const std::string text =
        "\xEF\xBB\xBFinfo face=\"My Font\" size=12\r\n"
        "common scaleH=\"64\" base=26 pages=1 scaleW=64 lineHeight=32\r\n"
        "page file=\"sub dir/f 0.png\" id=0\r\n"
        "chars count=2\r\n"
        "char page=0 xadvance=5 yoffset=0 xoffset=0 height=3 width=4 y=1 x=2 id=\"97\"\r\n"
        "char id=98   x=10   y=10   width=1   height=1   xoffset=+1  yoffset=0   xadvance=2\r\n";
    auto r = BMFontData::parse(text, "fonts/x.fnt");
    ASSERT_TRUE(r.ok()) << r.error().message;
    // The page file is taken relative to the font's folder, and the space inside the quotes does
    // not end the value.
    EXPECT_EQ(r->pagePath, "fonts/sub dir/f 0.png");
    ASSERT_NE(r->glyph(U'a'), nullptr);
    EXPECT_EQ(r->glyph(U'a')->x, 2);
    EXPECT_EQ(r->glyph(U'a')->y, 1);
    EXPECT_EQ(r->glyph(U'a')->xadvance, 5);
    EXPECT_EQ(r->glyph(U'b')->xoffset, 1);
}

struct BrokenCase {
    const char* label;
    // An owned string, because many cases are joined at run time, while the other two fields point
    // at literals.
    std::string text;
    const char* message;  // full text after "FONT: fonts/bad.fnt: "
};

TEST(BMFontDataRead, BrokenFontsNameFileAndFault) {
    // Copied into std::string because two plain character pointers cannot be joined with +.
    const std::string common = kCommon, page = kPage, oneChar = kOneChar;
    const BrokenCase cases[] = {
        {"empty", "", "missing 'common' line"},
        {"no common", page + oneChar, "missing 'common' line"},
        {"no page", common + oneChar, "missing 'page' line"},
        {"no chars", common + page, "missing 'chars' line"},
        {"bad number", "common lineHeight=3x base=1 scaleW=4 scaleH=4\n",
         "line 1: bad number '3x' for 'lineHeight'"},
        {"lacks key", "common lineHeight=3 base=1 scaleW=4\n", "line 1: 'common' lacks 'scaleH'"},
        {"zero line height", "common lineHeight=0 base=1 scaleW=4 scaleH=4\n",
         "line 1: 'lineHeight' = 0 is out of range"},
        {"two pages", "common lineHeight=3 base=1 scaleW=4 scaleH=4 pages=2\n",
         "line 1: pages=2: only single-page fonts are supported"},
        {"second page line", common + page + "page id=1 file=\"f_1.png\"\n",
         "line 3: second 'page' line: only single-page fonts are supported"},
        {"page id 1", common + "page id=1 file=\"f_1.png\"\n",
         "line 2: page id=1: only single-page fonts are supported"},
        {"page without file", common + "page id=0\n", "line 2: 'page' lacks 'file'"},
        {"page escapes", common + "page id=0 file=\"../../x.png\"\n",
         "line 2: page file '../../x.png' leaves the asset root"},
        {"char on page 1",
         common + page +
             "chars count=1\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 "
             "page=1\n",
         "line 4: char 65 on page 1: only single-page fonts are supported"},
        {"char lacks xadvance",
         common + page + "chars count=1\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0\n",
         "line 4: 'char' lacks 'xadvance'"},
        {"negative width",
         common + page +
             "chars count=1\nchar id=65 x=0 y=0 width=-1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
         "line 4: 'width' = -1 is out of range"},
        {"code point too large",
         common + page +
             "chars count=1\nchar id=1114112 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 "
             "xadvance=1\n",
         "line 4: 'id' = 1114112 is out of range"},
        {"duplicate char",
         common + page + "chars count=2\n" + oneChar.substr(14) + oneChar.substr(14),
         "line 5: duplicate char id=65"},
        {"count mismatch", common + page + "chars count=3\n" + oneChar.substr(14),
         "'chars count=3' but 1 char lines (truncated file?)"},
        {"glyph outside page",
         common + page +
             "chars count=1\nchar id=65 x=60 y=0 width=10 height=1 xoffset=0 yoffset=0 "
             "xadvance=1\n",
         "line 4: char 65 lies outside the 64x64 page"},
        {"unterminated quote", "info face=\"Oops size=3\n",
         "line 1: unterminated quoted value of 'face'"},
        {"token without value", common + "page id=0 file\n",
         "line 2: expected key=value, found 'file'"},
        {"bad kerning", common + page + oneChar + "kerning first=65 second=B amount=1\n",
         "line 5: bad number 'B' for 'second'"},
        {"binary", "BMF\x03\x01", "binary BMFont files are not supported; export as text"},
        {"xml", "<?xml version=\"1.0\"?><font/>",
         "XML BMFont files are not supported; export as text"},
    };
    for (const auto& c : cases) {
        auto r = BMFontData::parse(c.text, "fonts/bad.fnt");
        // A text that parses by mistake ends the whole test here, so error() is not asked of a
        // successful result and the later cases do not run.
        ASSERT_FALSE(r.ok()) << c.label;
        EXPECT_EQ(r.error().message, std::string("FONT: fonts/bad.fnt: ") + c.message) << c.label;
    }
}

TEST(BMFontDataRead, EveryTruncationFailsCleanlyOrKeepsWholeLines) {
    const std::string text =
        std::string(kCommon) + kPage + kOneChar + "kerning first=65 second=65 amount=-1\n";
    // Cuts the text after each byte count from 0 up to one short of the whole. A cut can shorten a
    // number and leave it readable, as xadvance=11 becomes xadvance=1, so a successful parse is
    // judged by its glyph count and not by the metrics.
    for (size_t n = 0; n < text.size(); ++n) {
        auto r = BMFontData::parse(std::string_view(text).substr(0, n), "cut.fnt");
        if (!r.ok()) {
            // rfind with start position 0 can match only at the front, which makes this a test for
            // the prefix.
            EXPECT_EQ(r.error().message.rfind("FONT: cut.fnt: ", 0), 0u) << n;
        } else {
            EXPECT_EQ(r->glyphs.size(), 1u) << n;  // a cut can only lose the optional kerning line
        }
    }
}

}  // namespace
}  // namespace eng
