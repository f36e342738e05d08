// The engine's own readers accept what the art tools wrote: the sprite sheets and bitmap
// fonts under assets/ load without error and hold what the game asks for.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/bmfont_data.h"
#include "engine/assets/file_system.h"
#include "engine/assets/sprite_sheet_data.h"

namespace {

// `texture` is the path the reader must produce, counted from the same root as `path`. `someFrame`
// is one frame that has to be present.
struct SheetCase {
    std::string path;
    std::string texture;
    std::string someFrame;
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.path; }

class EngineSheetTest : public ::testing::TestWithParam<SheetCase> {};

TEST_P(EngineSheetTest, LoadsWithItsTextureAndFrames) {
    const SheetCase& c = GetParam();
    eng::FileSystem fs;
    auto sheet = eng::SpriteSheetData::load(fs, c.path);
    ASSERT_TRUE(sheet.ok()) << sheet.error().message;
    // The reader must have joined the plist's folder to the texture's name, giving
    // "common/item.png" for "common/item.plist". The resolve below then shows that this path leads
    // to a file, without decoding the picture.
    EXPECT_EQ(sheet->texturePath, c.texture);
    ASSERT_NE(sheet->find(c.someFrame), nullptr);
    EXPECT_TRUE(fs.resolve(sheet->texturePath).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, EngineSheetTest,
    ::testing::Values(SheetCase{"common/item.plist", "common/item.png", "taizi.png"},
                      SheetCase{"ui/ui.plist", "ui/ui.png", "btn_big.png"}),
    [](const auto& p) { return p.param.path.substr(0, p.param.path.find('/')); });

class EngineFontTest : public ::testing::TestWithParam<std::string> {};

TEST_P(EngineFontTest, LoadsWithDigitsAndTheDash) {
    eng::FileSystem fs;
    auto font = eng::BMFontData::load(fs, GetParam());
    ASSERT_TRUE(font.ok()) << font.error().message;
    EXPECT_GT(font->lineHeight, 0);
    EXPECT_TRUE(fs.resolve(font->pagePath).has_value()) << font->pagePath;
    // The u32string leaves out the literal's terminating zero, which a loop over the bare literal
    // would also look up as a glyph.
    for (char32_t c : std::u32string(U"0123456789 ABCZ\u2014")) {
        EXPECT_NE(font->glyph(c), nullptr) << static_cast<unsigned>(c);
    }
}

// "fonts/" is six characters long. In "fonts/hud.fnt" the dot is at 9, so three characters from 6
// on give "hud".
INSTANTIATE_TEST_SUITE_P(Fonts, EngineFontTest,
                         ::testing::Values("fonts/hud.fnt", "fonts/title.fnt", "fonts/body.fnt"),
                         [](const auto& p) { return p.param.substr(6, p.param.find('.') - 6); });

}  // namespace
