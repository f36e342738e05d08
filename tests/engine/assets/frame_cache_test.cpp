/*
 * Checks how sprite sheets become named frames, and how a picture name is looked up among them.
 * Two small helpers compose plist text, so each test can write a sheet, its picture or a damaged
 * version of either into a temporary asset folder. Adding a sheet finds its texture next to the
 * plist and registers its frames together: if anything in it is wrong, none of them stays. Lookups
 * by name then go to the registered frames first and to picture files second.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "tests/engine/assets/asset_test_support.h"

namespace eng {
namespace {

using test::AssetStage;
using test::containsAll;

// The text in extra is pasted in as it stands before the closing tag, so it must consist of whole
// key and value pairs. Nothing is escaped, so a name must not contain XML markup.
std::string frame(std::string_view name, int x, int y, int w, int h, std::string_view extra = {}) {
    return "<key>" + std::string(name) + "</key><dict>" + "<key>x</key><integer>" +
           std::to_string(x) + "</integer><key>y</key><integer>" + std::to_string(y) +
           "</integer><key>width</key><integer>" + std::to_string(w) +
           "</integer><key>height</key><integer>" + std::to_string(h) + "</integer>" +
           std::string(extra) + "</dict>";
}

std::string sheet(std::string_view texture, std::string_view frames, std::string_view size = "") {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" +
           std::string(frames) + "</dict><key>metadata</key><dict><key>texture</key><string>" +
           std::string(texture) + "</string>" + std::string(size) + "</dict></dict></plist>";
}

struct FrameCacheTest : ::testing::Test {
    AssetStage s;
    void SetUp() override {
        s.temp.writePng("sheets/ui.png", 64, 32);
        // The first frame carries an offset and a source size, the second neither, so one sheet
        // covers both the given values and the defaults. Both rectangles fit the 64x32 picture.
        s.temp.write(
            "sheets/ui.plist",
            sheet("ui.png",
                  frame("btn.png", 2, 4, 20, 10,
                        "<key>offsetX</key><real>1.5</real><key>offsetY</key><real>-1</real>"
                        "<key>sourceWidth</key><integer>24</integer>"
                        "<key>sourceHeight</key><integer>14</integer>") +
                      frame("dot.png", 30, 2, 8, 8)));
    }
};

TEST_F(FrameCacheTest, AddSheetRegistersFramesOnTheTextureNextToThePlist) {
    auto added = frameCache().addSheet("sheets/ui.plist");
    ASSERT_TRUE(added.ok()) << added.error().message;
    EXPECT_EQ(frameCache().size(), 2u);
    // Sheets are remembered by their cleaned path, so another spelling of the same file is
    // recognised.
    EXPECT_TRUE(frameCache().hasSheet("sheets/./ui.plist"));
    const SpriteFrame* btn = frameCache().find("btn.png");
    ASSERT_NE(btn, nullptr);
    ASSERT_TRUE(btn->texture);
    // The plist says just "ui.png"; the folder comes from the plist's own path.
    EXPECT_EQ(btn->texture->name(), "sheets/ui.png");
    EXPECT_EQ(btn->rect, Rect(2, 4, 20, 10));
    EXPECT_EQ(btn->offset, Vec2(1.5f, -1));
    // The original size is the given source size, larger than the 20x10 rectangle on the sheet.
    // Without one, as for the next frame, it is the rectangle's own size.
    EXPECT_EQ(btn->originalSize, Size(24, 14));
    EXPECT_EQ(frameCache().find("dot.png")->originalSize, Size(8, 8));
    // Frames of one sheet share a single texture object.
    EXPECT_EQ(frameCache().find("dot.png")->texture.get(), btn->texture.get());
    EXPECT_EQ(frameCache().find("missing.png"), nullptr);
}

TEST_F(FrameCacheTest, AddingTheSameSheetAgainIsAccepted) {
    ASSERT_TRUE(frameCache().addSheet("sheets/ui.plist").ok());
    // Only compared and never followed, so a bare pointer is enough to show that adding the sheet
    // again keeps the same texture.
    const Texture* tex = frameCache().find("btn.png")->texture.get();
    ASSERT_TRUE(frameCache().addSheet("sheets/ui.plist").ok());
    EXPECT_EQ(frameCache().size(), 2u);
    EXPECT_EQ(frameCache().find("btn.png")->texture.get(), tex);
    EXPECT_EQ(frameCache().find("btn.png")->rect, Rect(2, 4, 20, 10));
    // Clearing must forget the sheet along with its frames, or hasSheet would still report a sheet
    // whose frames are gone.
    frameCache().clear();
    EXPECT_EQ(frameCache().size(), 0u);
    EXPECT_FALSE(frameCache().hasSheet("sheets/ui.plist"));
}

struct BrokenSheet {
    const char* name;
    std::string plist;  // written to bad/bad.plist unless empty
    std::string_view fault;
};

TEST_F(FrameCacheTest, AFailedSheetRegistersNothingAndNamesTheFileAndFault) {
    s.temp.writePng("bad/small.png", 16, 16);
    s.temp.write("bad/text.png", "not a picture");
    // In the sheet with "far.png", the first frame is valid and the second reaches 10 + 8 = 18 on
    // a 16x16 picture. The valid one must not stay registered either, which the lookup of
    // "new.png" below checks.
    const std::vector<BrokenSheet> cases = {
        {"missing plist", "", "SHEET: bad/bad.plist: not found"},
        {"plist syntax", "<plist><dict><key>frames</key>", "PLIST: bad/bad.plist"},
        {"missing texture", sheet("gone.png", frame("new.png", 0, 0, 4, 4)),
         "texture: IMG: bad/gone.png: not found"},
        {"texture not a png", sheet("text.png", frame("new.png", 0, 0, 4, 4)),
         "texture: IMG: bad/text.png: not a PNG"},
        {"frame outside the real picture",
         sheet("small.png", frame("new.png", 0, 0, 4, 4) + frame("far.png", 10, 10, 8, 8)),
         "frame 'far.png': rect x=10 y=10 8x8 lies outside the 16x16 picture bad/small.png"},
        {"frame without width",
         sheet("small.png", "<key>new.png</key><dict><key>x</key><integer>0</integer></dict>"),
         "frame 'new.png'"},
    };
    // A good sheet goes in first, so every failure below also shows that frames already registered
    // are left alone.
    ASSERT_TRUE(frameCache().addSheet("sheets/ui.plist").ok());
    for (const BrokenSheet& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one path, so the previous plist has to go or the case without a file
        // would find it. Removing a file that is not there is no error. Since a failed sheet is
        // not remembered, each attempt reads the path afresh.
        std::filesystem::remove(s.temp.root() / "bad/bad.plist");
        if (!c.plist.empty()) s.temp.write("bad/bad.plist", c.plist);
        auto added = frameCache().addSheet("bad/bad.plist");
        ASSERT_FALSE(added.ok());
        EXPECT_TRUE(containsAll(added.error().message, {"bad/bad.plist", c.fault}));
        EXPECT_EQ(frameCache().size(), 2u);  // the good sheet's frames only
        EXPECT_EQ(frameCache().find("new.png"), nullptr);
        EXPECT_NE(frameCache().find("btn.png"), nullptr);
        EXPECT_FALSE(frameCache().hasSheet("bad/bad.plist"));
    }
}

TEST_F(FrameCacheTest, FindPictureLooksUpFramesFirstThenFiles) {
    s.temp.writePng("btn.png", 5, 7);  // a file with a frame's name: the frame wins
    s.temp.writePng("pics/help.png", 30, 40);
    ASSERT_TRUE(frameCache().addSheet("sheets/ui.plist").ok());

    auto fromSheet = findPicture("btn.png");
    ASSERT_TRUE(fromSheet.ok());
    // 24x14 is the frame's source size; the file of the same name would have given 5x7.
    EXPECT_EQ(fromSheet->originalSize, Size(24, 14));

    auto fromFile = findPicture("pics/help.png");
    ASSERT_TRUE(fromFile.ok()) << fromFile.error().message;
    // A plain file acts as a frame covering the whole picture, with no offset and its own size as
    // the original size.
    EXPECT_EQ(fromFile->rect, Rect(0, 0, 30, 40));
    EXPECT_EQ(fromFile->originalSize, Size(30, 40));
    EXPECT_EQ(fromFile->offset, Vec2(0, 0));
    EXPECT_EQ(fromFile->texture->name(), "pics/help.png");

    auto missing = findPicture("nope.png");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(
        containsAll(missing.error().message, {"IMG: nope.png: not a sprite frame and not found"}));

    Ptr<Sprite> sprite = makeSprite("btn.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->contentSize(), Size(24, 14));
    // makeSprite reports a missing picture as a null pointer and returns no message, unlike
    // findPicture.
    EXPECT_FALSE(makeSprite("nope.png"));
}

}  // namespace
}  // namespace eng
