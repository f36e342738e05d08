// What the art build leaves in assets/: sprite sheets whose frames lie inside their texture
// with transparent padding, the item frames the game names at their sizes, bitmap fonts whose
// glyphs lie inside their page, and full pictures of the sizes the screens assume.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/fnt_reader.h"
#include "tools/common/image.h"
#include "tools/common/png_file.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// A non-empty UPDRAFT_ASSETS wins, so the same program can check another assets folder. When it is
// unset or empty, the path falls back to assets/ under the source directory fixed at compile time.
fs::path assetRoot() {
    if (const char* env = std::getenv("UPDRAFT_ASSETS"); env && *env) return env;
    return fs::path(UPDRAFT_SOURCE_DIR) / "assets";
}

// `rect` is the frame's place in the texture. The source size may be larger than `rect` but not
// smaller, and it equals the size of `rect` when the plist gives none.
struct Frame {
    PixelRect rect;
    int sourceWidth = 0, sourceHeight = 0;
};

// Empty `frames` or an empty `image` is how a failed load shows, so tests that loop over them
// assert on both first.
struct Sheet {
    std::map<std::string, Frame> frames;
    std::string texture;
    Image image;
};

// A plist dict stores keys and values as siblings, so the value is the element right after its
// key: <key>x</key><integer>2</integer> gives 2 for "x". The first match wins and a missing key
// gives `fallback`. Because `key` is a string_view, the == compares characters, not pointers.
int intAfter(pugi::xml_node dict, std::string_view key, int fallback) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (k.text().get() == key) return k.next_sibling().text().as_int();
    }
    return fallback;
}

// Walks the top dict once, taking the rectangles from "frames" and the picture's name from
// "metadata", then loads that picture. A failure is recorded with ADD_FAILURE, which does not stop
// the caller, and whatever was read so far is returned.
Sheet loadSheet(const std::string& relPath) {
    Sheet sheet;
    pugi::xml_document doc;
    const fs::path full = assetRoot() / relPath;
    if (!doc.load_file(full.c_str())) {
        ADD_FAILURE() << relPath << ": cannot parse";
        return sheet;
    }
    const pugi::xml_node top = doc.child("plist").child("dict");
    for (pugi::xml_node k = top.child("key"); k; k = k.next_sibling("key")) {
        const pugi::xml_node value = k.next_sibling("dict");
        if (k.text().get() == std::string_view("frames")) {
            for (pugi::xml_node f = value.child("key"); f; f = f.next_sibling("key")) {
                const pugi::xml_node d = f.next_sibling("dict");
                Frame fr;
                // A missing x or y becomes -1, which the margin check of at least 2 then catches.
                fr.rect = {intAfter(d, "x", -1), intAfter(d, "y", -1), intAfter(d, "width", 0),
                           intAfter(d, "height", 0)};
                // `rect` must be filled before this, since its size is the fallback for the source
                // size.
                fr.sourceWidth = intAfter(d, "sourceWidth", fr.rect.w);
                fr.sourceHeight = intAfter(d, "sourceHeight", fr.rect.h);
                // A name that occurs twice keeps only its later frame, so `frames.size()` counts
                // distinct names.
                sheet.frames[f.text().get()] = fr;
            }
        } else if (k.text().get() == std::string_view("metadata")) {
            for (pugi::xml_node m = value.child("key"); m; m = m.next_sibling("key")) {
                if (m.text().get() == std::string_view("texture")) {
                    sheet.texture = m.next_sibling().text().get();
                }
            }
        }
    }
    // The texture name is relative to the plist's own folder, so this must wait until the metadata
    // has been read, wherever it stands in the file.
    auto image = loadPng((full.parent_path() / sheet.texture).string());
    if (!image) {
        ADD_FAILURE() << image.error().message;
    } else {
        sheet.image = std::move(*image);
    }
    return sheet;
}

class SheetTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SheetTest, FramesLieInsideTheTextureWithTransparentPaddingBetweenThem) {
    const Sheet sheet = loadSheet(GetParam());
    // Without these two stops, a sheet that failed to load would pass the loops below with nothing
    // checked.
    ASSERT_FALSE(sheet.frames.empty());
    ASSERT_FALSE(sheet.image.empty());
    for (const auto& [name, f] : sheet.frames) {
        // Each frame keeps two pixels from every edge of the texture. A frame at x = 2 that is 40
        // wide ends at 42, so the texture must be at least 44 wide.
        EXPECT_GE(f.rect.x, 2) << name;
        EXPECT_GE(f.rect.y, 2) << name;
        EXPECT_LE(f.rect.right() + 2, sheet.image.width()) << name;
        EXPECT_LE(f.rect.bottom() + 2, sheet.image.height()) << name;
        EXPECT_GE(f.sourceWidth, f.rect.w) << name;
        EXPECT_GE(f.sourceHeight, f.rect.h) << name;
        // Two pixels more on each side means moving the origin by 2 and adding 4 to the size. The
        // frame at x = 2, 40 wide, grows to columns 0 to 43, so a neighbour starting at column 43
        // is too close.
        const PixelRect grown{f.rect.x - 2, f.rect.y - 2, f.rect.w + 4, f.rect.h + 4};
        for (const auto& [other, g] : sheet.frames) {
            if (other != name) {
                EXPECT_FALSE(overlaps(grown, g.rect)) << name << " / " << other;
            }
        }
    }
    // Everything outside the frames is clear, so filtering never picks up a neighbour.
    std::vector<bool> covered(static_cast<std::size_t>(sheet.image.width()) * sheet.image.height());
    // The mask is row-major like the scan below: pixel (x, y) is entry y * width + x in both
    // places.
    for (const auto& [name, f] : sheet.frames) {
        for (int y = f.rect.y; y < f.rect.bottom(); ++y) {
            for (int x = f.rect.x; x < f.rect.right(); ++x) {
                covered[static_cast<std::size_t>(y) * sheet.image.width() + x] = true;
            }
        }
    }
    // Stray pixels are counted and checked once, so a bad sheet gives one failure with a total,
    // not one for each pixel.
    int stray = 0;
    for (int y = 0; y < sheet.image.height(); ++y) {
        for (int x = 0; x < sheet.image.width(); ++x) {
            if (!covered[static_cast<std::size_t>(y) * sheet.image.width() + x] &&
                sheet.image.pixel(x, y).a != 0) {
                ++stray;
            }
        }
    }
    EXPECT_EQ(stray, 0);
}

// Test names may hold only letters, digits and underscores, so "common/item.plist" is named by its
// folder, "common".
INSTANTIATE_TEST_SUITE_P(Sheets, SheetTest, ::testing::Values("common/item.plist", "ui/ui.plist"),
                         [](const auto& p) { return p.param.substr(0, p.param.find('/')); });

struct ItemSize {
    std::string frame;
    int width, height;  // exact source size; 0 = at most 60
};

// googletest finds this overload through the type's namespace and prints the frame's name in place
// of the raw bytes.
void PrintTo(const ItemSize& s, std::ostream* os) { *os << s.frame; }

class ItemFrameTest : public ::testing::TestWithParam<ItemSize> {};

TEST_P(ItemFrameTest, ExistsAtItsSize) {
    // Static, so the sheet is parsed once for all the items run in one process. A load failure is
    // reported only by the first of them; the rest then stop at the missing frame.
    static const Sheet sheet = loadSheet("common/item.plist");
    const ItemSize& want = GetParam();
    auto it = sheet.frames.find(want.frame);
    ASSERT_NE(it, sheet.frames.end());
    // The width alone chooses the branch, so an exact size needs both numbers and a loose one is
    // written 0, 0.
    if (want.width > 0) {
        EXPECT_EQ(it->second.sourceWidth, want.width);
        EXPECT_EQ(it->second.sourceHeight, want.height);
    } else {
        EXPECT_LE(it->second.sourceWidth, 60);
        EXPECT_LE(it->second.sourceHeight, 60);
        // Loose items also have a lower limit on their shorter side: 60 by 40 passes, 60 by 38
        // does not.
        EXPECT_GE(std::min(it->second.sourceWidth, it->second.sourceHeight), 40);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Items, ItemFrameTest,
    ::testing::Values(ItemSize{"smallmoney.png", 40, 40}, ItemSize{"bigmoney.png", 56, 56},
                      ItemSize{"smallmoney1.png", 40, 40}, ItemSize{"bigmoney1.png", 56, 56},
                      ItemSize{"taizi.png", 100, 40}, ItemSize{"dici1.png", 0, 0},
                      ItemSize{"xiangzi.png", 0, 0}, ItemSize{"bluestar.png", 0, 0},
                      ItemSize{"dunpai.png", 0, 0}, ItemSize{"xiezi.png", 0, 0},
                      ItemSize{"san.png", 0, 0}, ItemSize{"citie.png", 0, 0},
                      ItemSize{"power.png", 0, 0}, ItemSize{"qiqiu.png", 0, 0}),
    [](const auto& p) { return p.param.frame.substr(0, p.param.frame.find('.')); });

TEST(ItemSheet, HoldsOnlyTheFramesOfTheItemNames) {
    const Sheet sheet = loadSheet("common/item.plist");
    // The count equals the number of entries in the table above. Together with the test of each
    // entry it rules out extra frames, so a new item must be added to the table and counted here.
    EXPECT_EQ(sheet.frames.size(), 14u);
}

struct PictureSize {
    std::string path;
    // Both ends are inclusive. Equal ends demand one exact size, as for the 540 by 960 background.
    int minW, maxW, minH, maxH;
};

void PrintTo(const PictureSize& s, std::ostream* os) { *os << s.path; }

class PictureTest : public ::testing::TestWithParam<PictureSize> {};

TEST_P(PictureTest, HasTheSizeTheScreensAssume) {
    const PictureSize& want = GetParam();
    auto image = loadPng((assetRoot() / want.path).string());
    ASSERT_TRUE(image.ok()) << image.error().message;
    EXPECT_GE(image->width(), want.minW);
    EXPECT_LE(image->width(), want.maxW);
    EXPECT_GE(image->height(), want.minH);
    EXPECT_LE(image->height(), want.maxH);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureTest,
                         ::testing::Values(PictureSize{"background/background0.png", 540, 540, 960,
                                                       960},
                                           PictureSize{"common/loading.png", 160, 240, 160, 240},
                                           PictureSize{"common/help.png", 400, 520, 520, 680},
                                           PictureSize{"common/ready.png", 300, 420, 90, 160},
                                           PictureSize{"common/start.png", 240, 360, 100, 180}),
                         [](const auto& p) {
                             // The stem is the test's name and must be unique within the suite, so
                             // two pictures with one file name in different folders would clash.
                             const std::string file = fs::path(p.param.path).stem().string();
                             return file;
                         });

// Mean absolute difference per colour channel between rows `a` and `b`, with alpha left out. If
// every pixel differs by 3 in red alone, the sum is 3 * width and the result is 1.0.
double rowDifference(const Image& image, int a, int b) {
    double sum = 0;
    for (int x = 0; x < image.width(); ++x) {
        const Rgba p = image.pixel(x, a), q = image.pixel(x, b);
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
    return sum / (3.0 * image.width());
}

TEST(Background, IsOpaqueAndItsTopContinuesItsBottom) {
    auto image = loadPng((assetRoot() / "background/background0.png").string());
    ASSERT_TRUE(image.ok()) << image.error().message;
    // Every seventh pixel of every seventh row is sampled: 78 by 138 points on a 540 by 960
    // picture. ASSERT stops at the first one that is not opaque.
    for (int y = 0; y < image->height(); y += 7) {
        for (int x = 0; x < image->width(); x += 7) {
            ASSERT_EQ(image->pixel(x, y).a, 255);
        }
    }
    // Stacked screens meet where the bottom row of one touches the top row of the next; that
    // step must be no larger than steps between neighbouring rows inside the picture.
    double largestInside = 0;
    for (int y = 1; y < image->height(); ++y) {
        largestInside = std::max(largestInside, rowDifference(*image, y - 1, y));
    }
    // The allowance of 1.0 keeps an almost flat picture from failing over a step of one colour
    // level at the join.
    EXPECT_LE(rowDifference(*image, image->height() - 1, 0), std::max(1.0, largestInside));
}

class FontTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FontTest, GlyphsLieInsideThePageAndCoverTheTextsOfTheGame) {
    const fs::path fnt = assetRoot() / GetParam();
    std::ifstream in(fnt);
    ASSERT_TRUE(in) << GetParam();
    std::stringstream text;
    text << in.rdbuf();
    const test::FntFile font = test::readFnt(text.str());
    // `at` throws when a header line or field is absent, and googletest reports the exception as a
    // failure of this test.
    const auto& common = font.header.at("common");
    EXPECT_EQ(common.at("pages"), "1");
    auto page = loadPng((fnt.parent_path() / font.header.at("page").at("file")).string());
    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(std::to_string(page->width()), common.at("scaleW"));
    EXPECT_EQ(std::to_string(page->height()), common.at("scaleH"));
    // The count declared in the file must match the glyph lines read. It stays -1 when the file
    // has no "chars" line, which also fails here.
    EXPECT_EQ(font.charsCount, static_cast<int>(font.chars.size()));
    std::map<char32_t, BMFontChar> byId;
    for (const BMFontChar& c : font.chars) {
        byId[c.id] = c;
        EXPECT_LE(c.x + c.width, page->width()) << static_cast<unsigned>(c.id);
        EXPECT_LE(c.y + c.height, page->height()) << static_cast<unsigned>(c.id);
        EXPECT_GT(c.xadvance, 0) << static_cast<unsigned>(c.id);
    }
    // Printable ASCII, codes 32 to 126: 95 characters, each of which needs a glyph.
    for (char32_t c = U' '; c <= U'~'; ++c) {
        EXPECT_TRUE(byId.count(c)) << static_cast<unsigned>(c);
    }
    EXPECT_TRUE(byId.count(U'\u2014'));  // the about panel's dash
    // Glyphs are white, so the text colour tints them.
    const BMFontChar& zero = byId.at(U'0');
    // One fully opaque white pixel is enough, since soft edges or an outline may have other
    // values.
    bool white = false;
    for (int y = zero.y; y < zero.y + zero.height; ++y) {
        for (int x = zero.x; x < zero.x + zero.width; ++x) {
            const Rgba p = page->pixel(x, y);
            white |= p.a == 255 && p.r == 255 && p.g == 255 && p.b == 255;
        }
    }
    EXPECT_TRUE(white);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontTest,
                         ::testing::Values("fonts/hud.fnt", "fonts/title.fnt", "fonts/body.fnt"),
                         [](const auto& p) { return fs::path(p.param).stem().string(); });

}  // namespace
}  // namespace tools
