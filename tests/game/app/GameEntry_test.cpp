// Start-up checks of the assets: the real layouts pass; a layout lacking a widget a screen
// needs, or holding it with another kind, is named with file, tag and parent, both by the
// check and by the screen's set-up, which then fails; a missing file is named too.
#include "game/app/GameEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/ui/layout_loader.h"
#include "game/menu/MenuPageScene.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The real assets. The tests only read or link to them; the changed copies are written under the
// fixture's own dir.
const fs::path kAssets = fs::path(UPDRAFT_SOURCE_DIR) / "assets";

// The widget with this tag anywhere in the tree, with the list that holds it.
json* findWidget(json& w, int tag, json** holder) {
    // Searches depth first and returns the first match; the root itself is not compared. The
    // holder is set only on a match. Both pointers lead into the document, so erasing from or
    // adding to that list invalidates the returned one.
    if (!w.contains("children")) return nullptr;
    for (json& c : w["children"]) {
        if (c.value("tag", -1) == tag) {
            *holder = &w["children"];
            return &c;
        }
        if (json* found = findWidget(c, tag, holder)) return found;
    }
    return nullptr;
}

// One way to spoil a layout, with the complete message it must cause. The message is compared
// whole, so its wording and tags have to match exactly.
struct BrokenLayout {
    const char* file;
    int tag;
    bool remove;  // else it becomes a panel
    const char* expected;
};

// Rows cover both kinds of damage in both layouts. Tag 219 is looked up under 206, so the first
// row takes away the parent of the second row's widget as well, and still only 206 may be named.
const BrokenLayout kBroken[] = {
    {"ui/MenuPage.json", 206, true, "LAYOUT: ui/MenuPage.json: tag 206 (parent 0) missing"},
    {"ui/MenuPage.json", 219, false,
     "LAYOUT: ui/MenuPage.json: tag 219 (parent 206) is not a check box"},
    {"ui/MenuPage.json", 536, true, "LAYOUT: ui/MenuPage.json: tag 536 (parent 534) missing"},
    {"ui/GamePage.json", 466, true, "LAYOUT: ui/GamePage.json: tag 466 (parent 190) missing"},
    {"ui/GamePage.json", 11, false,
     "LAYOUT: ui/GamePage.json: tag 11 (parent 6) is not a text widget"},
    {"ui/GamePage.json", 374, true, "LAYOUT: ui/GamePage.json: tag 374 (parent 30) missing"},
    {"ui/GamePage.json", 683, true, "LAYOUT: ui/GamePage.json: tag 683 (parent 188) missing"},
    {"ui/GamePage.json", 84, true, "LAYOUT: ui/GamePage.json: tag 84 (parent 60) missing"},
    {"ui/GamePage.json", 195, true, "LAYOUT: ui/GamePage.json: tag 195 (parent 0) missing"},
};

class GameEntryTest : public gametest::ScreenTest {
protected:
    // An asset root holding a changed copy of one layout, searched before the real assets.
    void breakLayout(const BrokenLayout& b) {
        // The helper returns void because the ASSERT macros leave a function with a plain return.
        std::ifstream in(kAssets / b.file);
        json doc = json::parse(in);
        json* holder = nullptr;
        json* w = findWidget(doc["root"], b.tag, &holder);
        ASSERT_NE(w, nullptr) << b.tag;
        if (b.remove) {
            // A JSON array keeps its elements side by side, so subtracting the address of the
            // first gives the index: the third child yields 2. After the erase w must not be used
            // again.
            holder->erase(holder->begin() + (w - &(*holder)[0]));
        } else {
            // The panel keeps the tag and position, so a search by tag still finds the widget and
            // only its kind is wrong.
            json panel = {
                {"type", "panel"}, {"tag", b.tag}, {"pos", (*w)["pos"]}, {"size", {10, 10}}};
            *w = panel;
        }
        const fs::path root = dir / "broken";
        // Clears the previous row's copy. A broken MenuPage.json left here would otherwise still
        // hide the real one while a GamePage.json row is being tested.
        fs::remove_all(root);
        fs::create_directories(root / "ui");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything loads it.
        std::ofstream(root / b.file) << doc.dump();
        eng::files().setRoots({root, kAssets});
        // A layout loaded earlier would otherwise be served from the cache and the changed copy
        // never read.
        eng::layoutLoader().releaseCache();
    }
};

TEST_F(GameEntryTest, TheRealAssetsPass) {
    std::string error;
    EXPECT_TRUE(checkLayouts(&error)) << error;
    EXPECT_TRUE(checkRequiredAssets(&error)) << error;
    EXPECT_TRUE(checkRequiredFilesPresent(&error)) << error;
    EXPECT_EQ(error, "");
}

TEST_F(GameEntryTest, ThePresenceCheckReadsNoFileAndNamesTheWrongFolderInOneLine) {
    // Every file the game names, each a few garbage bytes: present, though nothing decodes.
    const fs::path root = dir / "garbage";
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kAssets)) {
        if (!e.is_regular_file()) continue;
        const fs::path copy = root / fs::relative(e.path(), kAssets);
        // Does nothing if the folder exists, so it can run for each file, whatever order the walk
        // takes.
        fs::create_directories(copy.parent_path());
        std::ofstream(copy) << "garbage";
    }
    eng::files().setRoots({root});
    std::string error;
    EXPECT_TRUE(checkRequiredFilesPresent(&error)) << error;
    // With the same root the full check fails, because it looks into the files where the presence
    // check does not. A null pointer is accepted when the message isn't wanted.
    EXPECT_FALSE(checkRequiredAssets(nullptr));

    eng::files().setRoots({dir / "no-such-folder"});
    EXPECT_FALSE(checkRequiredFilesPresent(&error));
    // A wrong folder lacks every file, yet the message must stay a single line and not list them
    // one by one.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 0) << error;
    EXPECT_NE(error.find("none of the game's files are there"), std::string::npos) << error;
}

TEST_F(GameEntryTest, ALayoutLackingAWidgetIsNamedWithFileTagAndParent) {
    for (const BrokenLayout& b : kBroken) {
        SCOPED_TRACE(b.expected);
        breakLayout(b);
        std::string error;
        EXPECT_FALSE(checkLayouts(&error));
        EXPECT_EQ(error, b.expected)
            << "one line: the widgets below a missing one are not reported again";
        EXPECT_FALSE(checkRequiredAssets(nullptr));
    }
}

TEST_F(GameEntryTest, TheScreenThatNeedsTheWidgetFailsToSetUpWithTheSameMessage) {
    GameData::getInstance();
    // Loaded while the roots still point at intact assets, so that each failure below comes from
    // the broken layout alone.
    loadGameAssets();
    for (const BrokenLayout& b : kBroken) {
        SCOPED_TRACE(b.expected);
        breakLayout(b);
        ::testing::internal::CaptureStderr();
        // The row's file decides which screen is built. The casts give both branches the type
        // bool, whatever pointer each factory returns.
        const bool built = std::string(b.file) == "ui/MenuPage.json"
                               ? static_cast<bool>(MenuPageScene::scene())
                               : static_cast<bool>(GameScene::creatGameScene());
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(built);
        // Searched for and not compared whole, since the log may put other text around the
        // message.
        EXPECT_NE(log.find(b.expected), std::string::npos) << log;
    }
}

TEST_F(GameEntryTest, AnUnreadableLayoutIsNamed) {
    const fs::path root = dir / "unreadable";
    fs::create_directories(root / "ui");
    // The text stops after the colon, so parsing must fail. Only GamePage.json is replaced;
    // MenuPage.json is still found in the second root.
    std::ofstream(root / "ui/GamePage.json") << "{ \"root\": ";
    eng::files().setRoots({root, kAssets});
    std::string error;
    EXPECT_FALSE(checkLayouts(&error));
    EXPECT_NE(error.find("ui/GamePage.json"), std::string::npos) << error;
}

TEST_F(GameEntryTest, AMissingFileIsNamed) {
    // A root with everything of the real assets but one picture.
    const fs::path root = dir / "partial";
    for (const fs::directory_entry& e : fs::directory_iterator(kAssets)) {
        // This folder is made for real and its entries linked one at a time, because a link to the
        // whole folder would bring help.png along. Other top-level entries are linked whole.
        if (e.path().filename() == "common") {
            fs::create_directories(root / "common");
            for (const fs::directory_entry& f : fs::directory_iterator(e.path()))
                if (f.path().filename() != "help.png")
                    fs::create_symlink(f.path(), root / "common" / f.path().filename());
        } else {
            fs::create_directories(root);
            fs::create_symlink(e.path(), root / e.path().filename());
        }
    }
    // The real assets are not given as a second root, or the missing picture would be found there.
    eng::files().setRoots({root});
    std::string error;
    EXPECT_TRUE(checkLayouts(&error)) << error;
    EXPECT_FALSE(checkRequiredAssets(&error));
    EXPECT_EQ(error, "ASSETS: common/help.png: not found");
    // Both checks must give the same text, so without clearing, the first message would satisfy
    // the last comparison even if the second check wrote nothing.
    error.clear();
    EXPECT_FALSE(checkRequiredFilesPresent(&error));
    EXPECT_EQ(error, "ASSETS: common/help.png: not found");
}

}  // namespace
