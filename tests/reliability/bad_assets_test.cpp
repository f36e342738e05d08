// Bad assets at start-up: each file the game requires, in turn missing or cut to half its size
// in a copy of assets/, given to the real program (updraft --headless --assets COPY --seconds 1
// --data-dir D). The program must refuse to start with a message naming the file and a
// non-zero exit code, and leave the settings store alone: an existing store byte for byte,
// and no store made where there was none.
//
// The list of required files is the game's own: the start-up check (checkRequiredAssets) is
// run on a folder holding only the menu's layout, and every file its messages name is copied in
// from assets/ until the check passes; the files copied (the layout too) are the list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/scene/stage.h"
#include "engine/storage/prefs.h"
#include "game/app/GameEntry.h"
#include "tests/reliability/child_process.h"

namespace {

namespace fs = std::filesystem;

fs::path assetsDir() {
    const char* env = std::getenv("UPDRAFT_ASSETS");
    return env != nullptr ? fs::path(env) : fs::path(UPDRAFT_SOURCE_DIR) / "assets";
}

// The words of a message that could be file names.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text + "\n") {
        if (std::string_view(" \t\n'\"[](),;:").find(c) != std::string_view::npos) {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    return out;
}

// The game's required files, found as said above; scratch is the folder the check runs on.
std::vector<std::string> requiredAssets(const fs::path& scratch) {
    const fs::path real = assetsDir();
    fs::create_directories(scratch);
    std::vector<std::string> found;
    // A folder with none of the game's files gets one line that names none of them; the menu's
    // layout, which every start reads first, makes it the game's folder.
    const std::string seed = "ui/MenuPage.json";
    fs::create_directories((scratch / seed).parent_path());
    fs::copy_file(real / seed, scratch / seed, fs::copy_options::overwrite_existing);
    found.push_back(seed);
    for (;;) {
        eng::Stage stage;
        eng::files().setRoots({scratch});
        std::string error;
        if (checkRequiredAssets(&error)) return found;
        bool progress = false;
        for (const std::string& w : words(error)) {
            std::error_code ec;
            if (!fs::is_regular_file(real / w, ec) || fs::exists(scratch / w, ec)) continue;
            fs::create_directories((scratch / w).parent_path());
            fs::copy_file(real / w, scratch / w);
            found.push_back(w);
            progress = true;
        }
        if (!progress) {
            ADD_FAILURE() << "the start-up check fails with every file it names in place:\n"
                          << error;
            return found;
        }
    }
}

std::map<std::string, std::string> folderBytes(const fs::path& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

enum class Damage { Missing, Truncated };

class BadAssetsTest : public ::testing::Test {
protected:
    BadAssetsTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("updraft_bad_assets_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~BadAssetsTest() override { fs::remove_all(dir); }

    // A copy of assets/ with `file` damaged.
    fs::path damagedCopy(const std::string& file, Damage damage) {
        const fs::path copy = dir / "assets";
        fs::remove_all(copy);
        fs::copy(assetsDir(), copy, fs::copy_options::recursive);
        if (damage == Damage::Missing) {
            fs::remove(copy / file);
        } else {
            fs::resize_file(copy / file, fs::file_size(copy / file) / 2);
        }
        return copy;
    }

    // Runs the program on the damaged copy with data folder `data`; checks the refusal.
    void expectRefusal(const std::string& file, Damage damage, const fs::path& data) {
        SCOPED_TRACE(file + (damage == Damage::Missing ? " missing" : " truncated"));
        const fs::path copy = damagedCopy(file, damage);
        reliability::ChildProcess child(UPDRAFT_BIN,
                                        {"--headless", "--assets", copy.string(), "--seconds", "1",
                                         "--data-dir", data.string()},
                                        {{"UPDRAFT_LOG", ""}});
        const reliability::ChildProcess::Exit exit = child.finish(std::chrono::seconds(60));
        EXPECT_FALSE(exit.signaled) << "killed by signal " << exit.signal << ":\n" << child.err();
        EXPECT_NE(exit.code, 0) << "the program started";
        EXPECT_NE(child.err().find(file), std::string::npos)
            << "the message does not name the file:\n"
            << child.err();
    }

    fs::path dir;
};

TEST_F(BadAssetsTest, TheListComesFromTheGamesOwnCheckAndCoversEveryKindOfFile) {
    const std::vector<std::string> list = requiredAssets(dir / "scratch");
    ASSERT_FALSE(list.empty());
    auto has = [&](std::string_view f) {
        return std::find(list.begin(), list.end(), f) != list.end();
    };
    for (std::string_view f :
         {"ui/MenuPage.json", "ui/GamePage.json", "ui/ui.plist", "map/map0.tmx", "map/map29.tmx",
          "common/item.plist", "common/hero.ExportJson", "music/background.mp3",
          "particle/GOLD.plist"})
        EXPECT_TRUE(has(f)) << f;
    std::cout << "bad assets: " << list.size() << " required files\n";
}

TEST_F(BadAssetsTest, EachMissingRequiredFileStopsTheStartNamingItAndLeavesTheStoreAsItWas) {
    const std::vector<std::string> list = requiredAssets(dir / "scratch");
    ASSERT_FALSE(list.empty());
    const fs::path data = dir / "data";
    {
        auto store = eng::Prefs::open(data);
        ASSERT_TRUE(store.ok());
        store.value()->setInt("gamemoney", 35);
        store.value()->setInt("historyScore", 4321);
        store.value()->setBool("s_showTeach", true);
    }
    const std::map<std::string, std::string> before = folderBytes(data);
    ASSERT_FALSE(before.empty());
    for (const std::string& file : list) {
        expectRefusal(file, Damage::Missing, data);
        EXPECT_EQ(folderBytes(data), before) << file << ": the store was touched";
        if (HasFailure()) return;
    }
}

TEST_F(BadAssetsTest, EachMissingRequiredFileStopsTheStartBeforeAStoreIsMade) {
    for (const std::string& file : requiredAssets(dir / "scratch")) {
        const fs::path data = dir / "fresh";
        fs::remove_all(data);
        expectRefusal(file, Damage::Missing, data);
        EXPECT_FALSE(fs::exists(data / "prefs.sqlite3")) << file << ": a store was made";
    }
}

TEST_F(BadAssetsTest, EachTruncatedRequiredFileStopsTheStartNamingIt) {
    const std::vector<std::string> list = requiredAssets(dir / "scratch");
    const fs::path data = dir / "data";
    for (const std::string& file : list) {
        fs::remove_all(data);
        expectRefusal(file, Damage::Truncated, data);
        EXPECT_FALSE(fs::exists(data / "prefs.sqlite3")) << file << ": a store was made";
    }
}

}  // namespace
