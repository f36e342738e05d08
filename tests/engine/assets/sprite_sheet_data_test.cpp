/*
 * Checks how a sprite sheet plist becomes a texture path, a texture size and a list of frames with
 * trim data. The three entry points are used in turn: load for a file, parse for text and
 * fromPlist for a tree that already exists. The error prefix shows which stage refused the input:
 * "FS:" for finding the file, "PLIST:" for the XML and its keys, "SHEET:" for the meaning of the
 * values. The helpers build the XML, so a case spells out only the part it breaks.
 */
#include "engine/assets/sprite_sheet_data.h"

#include <gtest/gtest.h>

#include "engine/assets/file_system.h"
#include "engine/assets/plist.h"

namespace eng {
namespace {

// The default metadata describes a 256x128 texture, which the bounds cases rely on. Passing
// metadata replaces all of it, including the texture name. The frames dict is written first, and
// the duplicate name test depends on that order when it edits entry 0.
std::string sheet(std::string_view frames, std::string_view metadata =
                                               "<key>texture</key><string>item.png</string>"
                                               "<key>width</key><integer>256</integer>"
                                               "<key>height</key><integer>128</integer>") {
    return "<plist version=\"1.0\"><dict><key>frames</key><dict>" + std::string(frames) +
           "</dict><key>metadata</key><dict>" + std::string(metadata) + "</dict></dict></plist>";
}

// The name and body go in unescaped, and the name may be empty, which one of the error cases
// needs.
std::string frame(std::string_view name, std::string_view body) {
    return "<key>" + std::string(name) + "</key><dict>" + std::string(body) + "</dict>";
}

// A valid 44x40 rectangle at (2, 4) that fits the default texture, ending at x=46 and y=44. Cases
// append further keys to it, so the fault under test is the only one in the frame.
constexpr const char* kRect =
    "<key>x</key><integer>2</integer><key>y</key><integer>4</integer>"
    "<key>width</key><integer>44</integer><key>height</key><integer>40</integer>";

TEST(SpriteSheetDataRead, FramesWithTrimDataAndDefaults) {
    FileSystem files({std::filesystem::path(UPDRAFT_TEST_DIR) / "reader_fixtures"});
    auto r = SpriteSheetData::load(files, "common/sheet.plist");
    ASSERT_TRUE(r.ok()) << r.error().message;
    const SpriteSheetData& s = r.value();
    EXPECT_EQ(s.texturePath, "common/sheet.png");
    EXPECT_EQ(s.textureSize, Size(256, 256));
    ASSERT_EQ(s.frames.size(), 3u);
    EXPECT_EQ(s.frames[0].name, "smallmoney.png");  // file order
    EXPECT_EQ(s.frames[1].name, "bigmoney.png");

    const FrameData* small = s.find("smallmoney.png");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->rect, Rect(2, 2, 44, 44));
    EXPECT_EQ(small->offset, Vec2(0, 0));
    // The source size is the picture before trimming: 48x48 here against a packed rectangle of
    // 44x44.
    EXPECT_EQ(small->sourceSize, Size(48, 48));

    const FrameData* big = s.find("bigmoney.png");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->rect, Rect(50, 2, 60, 58));
    // Offsets may be fractional, unlike the rectangle, which must be in whole pixels.
    EXPECT_EQ(big->offset, Vec2(1.5f, -1));
    EXPECT_EQ(big->sourceSize, Size(64, 64));

    const FrameData* dici = s.find("dici1.png");  // no trim keys: offset 0, source = rect size
    ASSERT_NE(dici, nullptr);
    EXPECT_EQ(dici->offset, Vec2(0, 0));
    EXPECT_EQ(dici->sourceSize, Size(60, 30));
    EXPECT_EQ(s.find("nothere.png"), nullptr);
}

TEST(SpriteSheetDataRead, TexturePathFollowsThePlistFolder) {
    struct Case {
        const char* plist;
        const char* texture;
        const char* path;
    } const cases[] = {
        {"common/item.plist", "item.png", "common/item.png"},
        {"item.plist", "item.png", "item.png"},
        {"ui/menu/ui.plist", "../shared/ui.png", "ui/shared/ui.png"},
    };
    // In the third case the ".." removes "menu" from "ui/menu", which leaves "ui/shared/ui.png".
    // The metadata passed here holds only the texture name, so the sheet gives no size.
    for (const auto& c : cases) {
        auto r = SpriteSheetData::parse(
            sheet(frame("a.png", kRect),
                  std::string("<key>texture</key><string>") + c.texture + "</string>"),
            c.plist);
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ(r->texturePath, c.path);
        EXPECT_EQ(r->textureSize, Size(0, 0));  // not given: no bounds check
    }
}

TEST(SpriteSheetDataRead, WholeNumberRealsAreAcceptedForPixels) {
    // Integers and reals are mixed within one frame, so the type is judged for each value. The
    // error table holds the opposite case, where 0.5 is refused.
    auto r = SpriteSheetData::parse(
        sheet(frame("a.png",
                    "<key>x</key><real>2</real><key>y</key><integer>0</integer>"
                    "<key>width</key><real>10.0</real><key>height</key><integer>10</integer>")),
        "s.plist");
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->frames[0].rect, Rect(2, 0, 10, 10));
}

struct BrokenCase {
    const char* label;
    std::string xml;
    const char* message;  // full text after "SHEET: common/item.plist: "
};

TEST(SpriteSheetDataRead, BrokenSheetsNameFileAndFault) {
    // Ends at x = 250 + 10 = 260, past the default width of 256, while its height fits. Only the
    // horizontal limit is broken.
    const std::string rectOutside =
        "<key>x</key><integer>250</integer><key>y</key><integer>0</integer>"
        "<key>width</key><integer>10</integer><key>height</key><integer>10</integer>";
    // Some values depend on the helpers. A sourceWidth of 10 is smaller than the 44 of kRect, and
    // "../../x.png" leaves the root because the plist lies just one folder deep, in "common".
    // Numbers given as strings are refused, not converted. An empty message marks the one case
    // that fails earlier, in the plist reader.
    const BrokenCase cases[] = {
        {"top is array", "<plist><array/></plist>", "top-level value is not a dict"},
        {"no frames",
         "<plist><dict><key>metadata</key><dict><key>texture</key><string>a.png</string></dict>"
         "</dict></plist>",
         "missing 'frames' dict"},
        {"no metadata", "<plist><dict><key>frames</key><dict/></dict></plist>",
         "missing 'metadata' dict"},
        {"no texture", sheet("", "<key>width</key><integer>4</integer>"),
         "metadata: missing 'texture' string"},
        {"texture escapes", sheet("", "<key>texture</key><string>../../x.png</string>"),
         "metadata: texture '../../x.png' leaves the asset root"},
        {"negative texture width",
         sheet("", "<key>texture</key><string>a.png</string><key>width</key><integer>-4</integer>"),
         "metadata: 'width' is negative"},
        {"frame not dict", sheet("<key>a.png</key><string>x</string>"),
         "frame 'a.png': is not a dict"},
        {"missing x", sheet(frame("a.png", "<key>y</key><integer>0</integer>")),
         "frame 'a.png': missing 'x'"},
        {"missing height",
         sheet(frame("a.png",
                     "<key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
                     "<key>width</key><integer>3</integer>")),
         "frame 'a.png': missing 'height'"},
        {"duplicate key in frame",
         sheet(frame("a.png", std::string(kRect) + "<key>width</key><integer>9</integer>")),
         ""},  // duplicate key: the plist reader's error, checked below
        {"string x",
         sheet(frame("a.png",
                     "<key>x</key><string>2</string><key>y</key><integer>0</integer>"
                     "<key>width</key><integer>3</integer><key>height</key><integer>3</integer>")),
         "frame 'a.png': 'x' is a string, expected a number"},
        {"fractional y",
         sheet(frame("a.png",
                     "<key>x</key><integer>0</integer><key>y</key><real>0.5</real>"
                     "<key>width</key><integer>3</integer><key>height</key><integer>3</integer>")),
         "frame 'a.png': 'y' is not a whole number of pixels"},
        {"negative height",
         sheet(frame("a.png",
                     "<key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
                     "<key>width</key><integer>3</integer><key>height</key><integer>-3</integer>")),
         "frame 'a.png': 'height' is negative"},
        {"outside texture", sheet(frame("a.png", rectOutside)),
         "frame 'a.png': rect x=250 y=0 10x10 lies outside the 256x128 texture"},
        {"source smaller",
         sheet(frame("a.png", std::string(kRect) + "<key>sourceWidth</key><integer>10</integer>")),
         "frame 'a.png': source size smaller than the trimmed rectangle"},
        {"bad offset",
         sheet(frame("a.png", std::string(kRect) + "<key>offsetX</key><string>1</string>")),
         "frame 'a.png': 'offsetX' is not a finite number"},
        {"rotated", sheet(frame("a.png", std::string(kRect) + "<key>rotated</key><true/>")),
         "frame 'a.png': rotated frames are not supported"},
        {"empty name", sheet(frame("", kRect)), "frame with an empty name"},
    };
    for (const auto& c : cases) {
        auto r = SpriteSheetData::parse(c.xml, "common/item.plist");
        ASSERT_FALSE(r.ok()) << c.label;
        // The marked case has no "SHEET:" text to compare, so only the prefix of the plist reader
        // is checked and the exact comparison below is skipped.
        if (*c.message == '\0') {
            EXPECT_EQ(r.error().message.rfind("PLIST: common/item.plist: ", 0), 0u)
                << r.error().message;
            continue;
        }
        EXPECT_EQ(r.error().message, std::string("SHEET: common/item.plist: ") + c.message)
            << c.label;
    }
}

TEST(SpriteSheetDataRead, DuplicateFrameNamesAreRefused) {
    auto viaPlist =
        SpriteSheetData::parse(sheet(frame("a.png", kRect) + frame("a.png", kRect)), "s.plist");
    ASSERT_FALSE(viaPlist.ok());
    EXPECT_NE(viaPlist.error().message.find("s.plist: line 1: duplicate key 'a.png'"),
              std::string::npos);

    // A tree built in code bypasses the plist reader's check.
    auto root = parsePlist(sheet(frame("a.png", kRect)), "s.plist");
    ASSERT_TRUE(root.ok());
    // Dict values are copied out of the tree so that they can be changed without touching root.
    PlistValue::Dict top = root->entries();
    PlistValue::Dict frames = top[0].value.entries();
    // Repeats the only entry, which gives two frames named "a.png".
    frames.push_back(frames[0]);
    // The changed frames are a separate copy, so they must be put back into the top dict before
    // the tree is rebuilt.
    top[0].value = PlistValue::makeDict(frames);
    // Skips the XML stage, so the "SHEET:" error proves that the sheet reader makes its own check
    // for repeated names.
    auto built = SpriteSheetData::fromPlist(PlistValue::makeDict(top), "s.plist");
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().message, "SHEET: s.plist: frame 'a.png': duplicate frame name");
}

TEST(SpriteSheetDataRead, MissingFileNamesIt) {
    FileSystem files({std::filesystem::path(UPDRAFT_TEST_DIR) / "reader_fixtures"});
    auto r = SpriteSheetData::load(files, "common/absent.plist");
    ASSERT_FALSE(r.ok());
    // The file system's error passes through load with its prefix intact, and the comparison stops
    // before any text that follows.
    EXPECT_EQ(r.error().message.rfind("FS: common/absent.plist: not found", 0), 0u);
}

}  // namespace
}  // namespace eng
