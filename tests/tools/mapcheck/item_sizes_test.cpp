/*
 * Checks that ItemSizes::load gets the item sizes from a sprite sheet and the hero size from the
 * armature file, and that a broken file gives an error naming it. Each test writes its own
 * common/item.plist and common/hero.ExportJson into a scratch folder, then loads them through a
 * FileSystem rooted there. Both files must be written before load is called.
 */
#include "tools/mapcheck/item_sizes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/file_system.h"

namespace tools::mapcheck {
namespace {

namespace fs = std::filesystem;

// A scratch asset folder with a generated item sheet and hero file.
class MapcheckItemSizes : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so the tests of this fixture do not share a folder.
        root_ = fs::temp_directory_path() /
                ("mapcheck_sizes_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted run may have left, since TearDown would not have run then.
        fs::remove_all(root_);
        fs::create_directories(root_ / "common");
    }
    void TearDown() override { fs::remove_all(root_); }

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call reads it. Streams do not create folders; SetUp has made common.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(root_ / rel) << text;
    }
    // Writes a frame for each known item except skip. The packed frame is 2 smaller each way than
    // the source picture (58x38 for 60x40), so a loader that took the trimmed size would fail the
    // test.
    void writeSheet(std::string_view skip = {}) {
        std::string frames;
        for (std::string_view name : kItemNames) {
            if (name == skip) continue;
            // One item is wider than the rest, so a lookup that returned the wrong frame would
            // show.
            const int w = name == "taizi" ? 100 : 60;
            frames +=
                "<key>" + std::string(name) +
                ".png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
                "<key>width</key><integer>" +
                std::to_string(w - 2) +
                "</integer><key>height</key><integer>38</integer><key>sourceWidth</key><integer>" +
                std::to_string(w) + "</integer><key>sourceHeight</key><integer>40</integer></dict>";
        }
        write("common/item.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist "
              "version=\"1.0\"><dict><key>frames</key><dict>" +
                  frames +
                  "</dict><key>metadata</key><dict><key>texture</key><string>item.png</string></"
                  "dict></dict></plist>");
    }
    eng::FileSystem files() const { return eng::FileSystem({root_}); }

    fs::path root_;
};

TEST_F(MapcheckItemSizes, ReadsUntrimmedFrameSizesAndTheHeroSize) {
    writeSheet();
    write("common/hero.ExportJson",
          R"({"armatures": {"hero": {"size": [100, 130], "bones": []}}})");
    auto sizes = ItemSizes::load(files());
    ASSERT_TRUE(sizes) << sizes.error().message;
    EXPECT_FLOAT_EQ(sizes->find("taizi")->width, 100);
    EXPECT_FLOAT_EQ(sizes->find("smallmoney")->height, 40);
    // A name that is not among the items gives a null pointer, not an error.
    EXPECT_EQ(sizes->find("goldbar"), nullptr);
    EXPECT_FLOAT_EQ(sizes->hero.width, 100);
    EXPECT_FLOAT_EQ(sizes->hero.height, 130);
}

// Each row breaks one of the two files and leaves the other usable, so the message, compared as a
// whole, can only come from the intended fault.
struct BrokenCase {
    const char* name;
    const char* heroJson;
    bool sheetWithoutTaizi;
    const char* message;
};

TEST_F(MapcheckItemSizes, BrokenFilesAreNamed) {
    const BrokenCase cases[] = {
        {"frame missing", R"({"armatures": {"hero": {"size": [100, 130]}}})", true,
         "MAPCHECK: common/item.plist: no frame 'taizi.png'"},
        {"no hero", R"({"armatures": {"villain": {"size": [100, 130]}}})", false,
         "MAPCHECK: common/hero.ExportJson: no armature named 'hero'"},
        {"no size", R"({"armatures": {"hero": {"bones": []}}})", false,
         "MAPCHECK: common/hero.ExportJson: armature 'hero' has no 'size' [width, height]"},
        {"not json", R"({"armatures": )", false,
         "MAPCHECK: common/hero.ExportJson: not valid JSON"},
    };
    for (const BrokenCase& c : cases) {
        // Both files are written anew for each row, which keeps one row's damage out of the next.
        writeSheet(c.sheetWithoutTaizi ? "taizi" : "");
        write("common/hero.ExportJson", c.heroJson);
        auto sizes = ItemSizes::load(files());
        ASSERT_FALSE(sizes) << c.name;
        EXPECT_EQ(sizes.error().message, c.message) << c.name;
    }
    // The hero file is still the broken JSON of the last row, yet the message must name the sheet,
    // so the sheet's fault has to be reported first.
    fs::remove(root_ / "common/item.plist");
    auto missing = ItemSizes::load(files());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("common/item.plist"), std::string::npos)
        << missing.error().message;
}

}  // namespace
}  // namespace tools::mapcheck
