/*
 * Checks the path from named pictures to a sprite sheet and its plist. buildSpriteSheet trims the
 * transparent border of each picture, packs what is left into one texture and records a frame with
 * the rect, the offset and the source size; writeSpriteSheetPlist turns those frames into XML. The
 * pictures are generated with known opaque blocks, so the expected frames can be worked out by
 * hand. The plist is parsed again and compared with the frames it was written from.
 */
#include "tools/common/sheet_builder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tools/common/sprite_sheet_writer.h"

namespace tools {
namespace {

// A transparent picture with one opaque block of the given colour.
Image pictureWithBlock(int w, int h, PixelRect block, Rgba color) {
    // Image starts out transparent, and right() and bottom() are one past the last pixel, so a
    // block of no size paints nothing.
    Image image(w, h);
    for (int y = block.y; y < block.bottom(); ++y) {
        for (int x = block.x; x < block.right(); ++x) image.setPixel(x, y, color);
    }
    return image;
}

// The offset runs from the centre of the source to the centre of the block, with y turned upwards.
// For top_left the block's centre is (5, 10) and the source's (20, 20), which gives -15 and +10.
struct TrimCase {
    std::string name;
    int sourceW, sourceH;
    PixelRect block;
    double offsetX, offsetY;  // y up
};

void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, FrameHoldsOnlyTheOpaquePartAndItsOffsetFromTheSourceCentre) {
    const TrimCase& c = GetParam();
    const Rgba gold{255, 204, 51, 255};
    std::vector<NamedImage> in;
    in.push_back({"a.png", pictureWithBlock(c.sourceW, c.sourceH, c.block, gold)});
    auto sheet = buildSpriteSheet(std::move(in), {});
    ASSERT_TRUE(sheet.ok()) << sheet.error().message;
    ASSERT_EQ(sheet->frames.size(), 1u);
    const SheetFrame& f = sheet->frames[0];
    // The rect is the trimmed picture alone; padding must not be counted in it.
    EXPECT_EQ(f.rect.w, c.block.w);
    EXPECT_EQ(f.rect.h, c.block.h);
    EXPECT_DOUBLE_EQ(f.offsetX, c.offsetX);
    EXPECT_DOUBLE_EQ(f.offsetY, c.offsetY);
    EXPECT_EQ(f.sourceWidth, c.sourceW);
    EXPECT_EQ(f.sourceHeight, c.sourceH);
    // Comparing through the rect proves that the pixels were copied to the place the frame names,
    // not only that the sizes agree.
    for (int y = 0; y < f.rect.h; ++y) {
        for (int x = 0; x < f.rect.w; ++x) {
            ASSERT_EQ(sheet->texture.pixel(f.rect.x + x, f.rect.y + y), gold) << x << "," << y;
        }
    }
}

// The odd source puts its centre at 20.5 while the block's is at 20, so the offset has to keep
// half pixels: -0.5 and +0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimTest,
    ::testing::Values(TrimCase{"untrimmed", 40, 40, {0, 0, 40, 40}, 0, 0},
                      TrimCase{"centred_border", 48, 48, {4, 4, 40, 40}, 0, 0},
                      TrimCase{"top_left", 40, 40, {0, 0, 10, 20}, -15, 10},
                      TrimCase{"bottom_right", 40, 40, {30, 30, 10, 10}, 15, -15},
                      TrimCase{"odd_half_pixel", 41, 41, {0, 0, 40, 40}, -0.5, 0.5}),
    [](const auto& p) { return p.param.name; });

// The names are out of order on purpose of the sorting test, and the blocks differ in how much is
// trimmed. taizi.png loses 5 rows at the top, so its offset is 20 - 22.5 = -2.5, a fraction the
// plist has to carry.
std::vector<NamedImage> sampleInputs() {
    std::vector<NamedImage> in;
    in.push_back({"smallmoney.png", pictureWithBlock(40, 40, {2, 2, 36, 36}, {255, 204, 51, 255})});
    in.push_back({"taizi.png", pictureWithBlock(100, 40, {0, 5, 100, 35}, {61, 220, 132, 255})});
    in.push_back({"dici1.png", pictureWithBlock(60, 60, {0, 20, 60, 40}, {138, 147, 166, 255})});
    in.push_back({"bigmoney.png", pictureWithBlock(56, 56, {0, 0, 56, 56}, {224, 154, 26, 255})});
    return in;
}

TEST(SpriteSheet, EverythingOutsideTheFramesIsTransparent) {
    auto sheet = buildSpriteSheet(sampleInputs(), {2, 2048});
    ASSERT_TRUE(sheet.ok()) << sheet.error().message;
    for (int y = 0; y < sheet->texture.height(); ++y) {
        for (int x = 0; x < sheet->texture.width(); ++x) {
            bool inFrame = false;
            // The pixel is treated as a 1x1 rect, and the flag stays set once one frame has
            // covered it.
            for (const SheetFrame& f : sheet->frames) inFrame |= overlaps(f.rect, {x, y, 1, 1});
            if (!inFrame) {
                ASSERT_EQ(sheet->texture.pixel(x, y).a, 0) << x << "," << y;
            }
        }
    }
}

// Equal texture bytes and equal rects for both input orders mean the packing may depend on the
// names and pictures but not on how the caller lists them.
TEST(SpriteSheet, FramesAreSortedByNameAndTheInputOrderDoesNotMatter) {
    auto forward = buildSpriteSheet(sampleInputs(), {});
    auto reversed_in = sampleInputs();
    std::reverse(reversed_in.begin(), reversed_in.end());
    auto reversed = buildSpriteSheet(std::move(reversed_in), {});
    ASSERT_TRUE(forward.ok() && reversed.ok());
    std::vector<std::string> names;
    for (const auto& f : forward->frames) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"bigmoney.png", "dici1.png", "smallmoney.png",
                                               "taizi.png"}));
    EXPECT_EQ(forward->texture.bytes(), reversed->texture.bytes());
    ASSERT_EQ(forward->frames.size(), reversed->frames.size());
    for (std::size_t i = 0; i < forward->frames.size(); ++i) {
        EXPECT_EQ(forward->frames[i].rect, reversed->frames[i].rect);
    }
}

// With no opaque pixel to trim to, the frame must still be one pixel wide rather than empty, while
// the source size stays 30x20.
TEST(SpriteSheet, AFullyTransparentPictureKeepsItsSourceSize) {
    std::vector<NamedImage> in;
    in.push_back({"empty.png", Image(30, 20)});
    auto sheet = buildSpriteSheet(std::move(in), {});
    ASSERT_TRUE(sheet.ok());
    EXPECT_EQ(sheet->frames[0].sourceWidth, 30);
    EXPECT_EQ(sheet->frames[0].sourceHeight, 20);
    EXPECT_EQ(sheet->frames[0].rect.w, 1);
}

// The inputs are filled with opaque pixels, so trimming takes nothing off and the sizes in a row
// are the sizes that get packed.
struct BadInputCase {
    std::string name;
    std::vector<std::pair<std::string, PixelSize>> inputs;
    int maxSize;
    std::string expected;  // part of the message
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

class BadInputTest : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInputTest, IsRefusedWithAMessageNamingTheFault) {
    const BadInputCase& c = GetParam();
    std::vector<NamedImage> in;
    for (const auto& [name, size] : c.inputs) {
        in.push_back(
            {name, pictureWithBlock(size.w, size.h, {0, 0, size.w, size.h}, {1, 2, 3, 255})});
    }
    auto sheet = buildSpriteSheet(std::move(in), {2, c.maxSize});
    ASSERT_FALSE(sheet.ok());
    EXPECT_NE(sheet.error().message.find(c.expected), std::string::npos) << sheet.error().message;
}

// In too_big the 300 pixels exceed 256 by themselves. In not_together each picture fits in 128
// with its padding, but two side by side need 2 * 100 + 3 * 2 = 206, so the fault lies in the set
// and no single picture is blamed.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadInputCase{
            "duplicate", {{"a.png", {4, 4}}, {"a.png", {5, 5}}}, 2048, "a.png: two inputs"},
        BadInputCase{"no_pixels", {{"a.png", {0, 0}}}, 2048, "a.png: picture has no pixels"},
        BadInputCase{"too_big", {{"huge.png", {300, 10}}}, 256, "huge.png: trimmed frame 300x10"},
        BadInputCase{"not_together",
                     {{"a.png", {100, 100}}, {"b.png", {100, 100}}, {"c.png", {100, 100}}},
                     128,
                     "do not fit together"}),
    [](const auto& p) { return p.param.name; });

TEST(SpriteSheetPlist, ReadsBackAsTheFramesThatWereWritten) {
    auto sheet = buildSpriteSheet(sampleInputs(), {});
    ASSERT_TRUE(sheet.ok());
    const std::string xml = writeSpriteSheetPlist(
        sheet->frames, "item.png", {sheet->texture.width(), sheet->texture.height()});

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    const pugi::xml_node top = doc.child("plist").child("dict");
    std::map<std::string, pugi::xml_node> sections;
    // A plist dict lists keys and values as siblings, so the value of a key is found by stepping
    // on from it. Both top-level values are dicts.
    for (pugi::xml_node k = top.child("key"); k; k = k.next_sibling("key")) {
        sections[k.text().get()] = k.next_sibling("dict");
    }
    // Indexing the map with a missing name yields a null node, which tests as false and stops the
    // test here.
    ASSERT_TRUE(sections["frames"]);
    ASSERT_TRUE(sections["metadata"]);

    // Reads one dict as name to "type:value", for example "integer:40", so that a number written
    // under the wrong tag also fails. The plain next_sibling() relies on pugixml dropping the
    // white space between elements by default.
    auto fields = [](pugi::xml_node dict) {
        std::map<std::string, std::string> out;
        for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
            out[k.text().get()] =
                std::string(k.next_sibling().name()) + ":" + k.next_sibling().text().get();
        }
        return out;
    };
    const auto meta = fields(sections["metadata"]);
    EXPECT_EQ(meta.at("texture"), "string:item.png");
    EXPECT_EQ(meta.at("width"), "integer:" + std::to_string(sheet->texture.width()));
    EXPECT_EQ(meta.at("height"), "integer:" + std::to_string(sheet->texture.height()));

    std::size_t i = 0;
    const pugi::xml_node frames = sections["frames"];
    // The node and the index advance together, so the plist must list the frames in the sheet's
    // own order. The check inside catches a frame too many, the one after the loop a frame too
    // few.
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key"), ++i) {
        ASSERT_LT(i, sheet->frames.size());
        const SheetFrame& f = sheet->frames[i];
        EXPECT_EQ(std::string(k.text().get()), f.name);
        const auto got = fields(k.next_sibling("dict"));
        EXPECT_EQ(got.at("x"), "integer:" + std::to_string(f.rect.x));
        EXPECT_EQ(got.at("y"), "integer:" + std::to_string(f.rect.y));
        EXPECT_EQ(got.at("width"), "integer:" + std::to_string(f.rect.w));
        EXPECT_EQ(got.at("height"), "integer:" + std::to_string(f.rect.h));
        // The five characters of "real:" are cut off before parsing. The comparison is exact, so
        // the written text must give back the same double.
        EXPECT_EQ(std::stod(got.at("offsetX").substr(5)), f.offsetX);
        EXPECT_EQ(std::stod(got.at("offsetY").substr(5)), f.offsetY);
        EXPECT_EQ(got.at("offsetX").substr(0, 5), "real:");
        EXPECT_EQ(got.at("sourceWidth"), "integer:" + std::to_string(f.sourceWidth));
        EXPECT_EQ(got.at("sourceHeight"), "integer:" + std::to_string(f.sourceHeight));
    }
    EXPECT_EQ(i, sheet->frames.size());
}

TEST(SpriteSheetPlist, EscapesFrameNames) {
    // A raw & or < in the name would spoil the XML, so the load below already fails if escaping is
    // left out.
    const std::vector<SheetFrame> frames{{"a&b<c>.png", {2, 2, 4, 4}, 0, 0, 4, 4}};
    const std::string xml = writeSpriteSheetPlist(frames, "t.png", {16, 16});
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    // This takes the first dict inside the top one and its first key, so the frames section has to
    // come before the metadata.
    EXPECT_STREQ(doc.child("plist").child("dict").child("dict").child("key").text().get(),
                 "a&b<c>.png");
}

}  // namespace
}  // namespace tools
