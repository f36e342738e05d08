// The UI layouts must hold every widget the screens look up, by tag under the right parent
// and of the right kind, and every picture and font they name must exist.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Loads the two UI layout files as JSON trees and checks them in two ways. A table of expected
// widgets becomes one test per row, which follows a path of tags from the root and compares the
// kind of widget found there. Other tests walk the whole tree of each layout to check sibling
// tags, required fields, pictures and fonts, taking the known frame names from the sprite sheets
// the layout lists. Each test loads its layout again, so no state passes between them. Assets come
// from the folder in UPDRAFT_ASSETS or, if that is unset or empty, from the source tree.
fs::path assetRoot() {
    if (const char* env = std::getenv("UPDRAFT_ASSETS"); env && *env) return env;
    return fs::path(UPDRAFT_SOURCE_DIR) / "assets";
}

// A missing file yields an empty object and bad JSON a discarded value. Neither contains "root",
// so findByPath returns null for both.
json loadLayout(const std::string& name) {
    std::ifstream in(assetRoot() / "ui" / name);
    if (!in) {
        ADD_FAILURE() << "ui/" << name << ": cannot open";
        return json::object();
    }
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded()) ADD_FAILURE() << "ui/" << name << ": not valid JSON";
    return j;
}

// Searches direct children only and returns the first match. The pointer refers into the parent's
// JSON, so the layout must outlive it. A child without a tag counts as -1.
const json* childByTag(const json& parent, int tag) {
    if (!parent.contains("children")) return nullptr;
    for (const json& c : parent["children"]) {
        if (c.value("tag", -1) == tag) return &c;
    }
    return nullptr;
}

struct TagRow {
    std::string layout;
    std::vector<int> parentPath;  // tags from the root's children down; empty = the root
    int tag;
    std::string type;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a row readably when its
// test fails.
void PrintTo(const TagRow& r, std::ostream* os) { *os << r.layout << " tag " << r.tag; }

std::vector<TagRow> requiredWidgets() {
    std::vector<TagRow> rows;
    // Makes one row per tag, all sharing the same parent path and type. For example, path {206}
    // with tags {208, 210} and "button" gives two rows, each expecting a button directly under
    // panel 206.
    auto add = [&](const std::string& layout, std::vector<int> path, std::vector<int> tags,
                   const std::string& type) {
        for (int t : tags) rows.push_back({layout, path, t, type});
    };
    const std::string menu = "MenuPage.json", game = "GamePage.json";
    // Main menu.
    add(menu, {}, {206, 220, 534, 227}, "panel");
    add(menu, {206}, {208, 210, 212, 214, 216}, "button");
    add(menu, {206}, {219}, "checkbox");
    add(menu, {220}, {222}, "button");
    add(menu, {534}, {536}, "button");
    add(menu, {227}, {229, 231}, "button");
    // Start panel.
    add(game, {}, {6}, "panel");
    add(game, {6}, {10, 9, 8}, "button");
    add(game, {6}, {11}, "text");
    add(game, {6}, {12, 14, 16, 18, 20, 22, 24, 26, 28}, "image");
    // Role selection.
    add(game, {}, {30}, "panel");
    add(game, {30}, {33, 386, 55, 56, 57, 58, 374}, "button");
    add(game, {30}, {376, 378, 380, 382, 384, 35, 43, 41, 39, 37, 44, 46, 48, 50, 52}, "image");
    // HUD.
    add(game, {}, {188}, "panel");
    add(game, {188}, {190, 191, 189}, "button");
    // The parent here is itself a button: the path goes from the root to 188, then to button 190,
    // and ends at its text child 466.
    add(game, {188, 190}, {466}, "text");
    add(game, {188, 191}, {468}, "text");
    add(game, {188}, {192, 505}, "panel");
    add(game, {188, 192}, {193}, "text");
    add(game, {188, 505}, {506}, "text");
    add(game, {188}, {470, 472, 474, 476, 478, 683}, "image");
    // Pause and revive dialogs.
    add(game, {}, {195, 59}, "panel");
    add(game, {195}, {205, 203}, "button");
    add(game, {59}, {82, 80}, "button");
    add(game, {59}, {61, 60}, "panel");
    add(game, {59, 61}, {83}, "text");
    add(game, {59, 60}, {86, 84}, "text");
    add(game, {59}, {63, 65, 67, 69, 71, 73, 75, 77, 79}, "image");
    return rows;
}

// An empty path returns the root itself. Path {188, 190} moves to the root's child 188 and then to
// that widget's child 190, and the search stops with null at the first tag not found.
const json* findByPath(const json& layout, const std::vector<int>& path) {
    if (!layout.contains("root")) return nullptr;
    const json* w = &layout["root"];
    for (int tag : path) {
        w = childByTag(*w, tag);
        if (!w) return nullptr;
    }
    return w;
}

class RequiredWidgetTest : public ::testing::TestWithParam<TagRow> {};

// A missing parent and a missing widget are reported separately, so a failure shows whether the
// path or the last tag is wrong. Both checks are fatal because the pointers are dereferenced
// afterwards.
TEST_P(RequiredWidgetTest, ExistsUnderItsParentWithItsKind) {
    const TagRow& row = GetParam();
    const json layout = loadLayout(row.layout);
    const json* parent = findByPath(layout, row.parentPath);
    ASSERT_NE(parent, nullptr) << "parent path missing";
    const json* widget = childByTag(*parent, row.tag);
    ASSERT_NE(widget, nullptr) << "no child with tag " << row.tag;
    EXPECT_EQ(widget->value("type", ""), row.type);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RequiredWidgetTest, ::testing::ValuesIn(requiredWidgets()),
                         [](const auto& p) {
                             // Gives names such as "MenuPage_206". The dot is cut off because test
                             // names may hold only letters, digits and underscores. The parent
                             // path is not part of the name, so listing a tag twice for one layout
                             // would produce a duplicate test name.
                             return p.param.layout.substr(0, p.param.layout.find('.')) + "_" +
                                    std::to_string(p.param.tag);
                         });

// Number labels start at "0" so nothing odd shows before the first refresh.
TEST(GamePageLayout, NumberLabelsStartAtZero) {
    const json layout = loadLayout("GamePage.json");
    // Full paths, with the label's own tag last, so findByPath returns the label and not its
    // parent. These are the same eight widgets that requiredWidgets lists as "text", so a new
    // number label belongs in both places.
    const std::vector<std::vector<int>> labels{{6, 11},         {188, 190, 466}, {188, 191, 468},
                                               {188, 192, 193}, {188, 505, 506}, {59, 61, 83},
                                               {59, 60, 86},    {59, 60, 84}};
    for (const auto& path : labels) {
        const json* w = findByPath(layout, path);
        ASSERT_NE(w, nullptr) << "label " << path.back();
        EXPECT_EQ(w->value("text", ""), "0") << "label " << path.back();
        EXPECT_FALSE(w->value("font", "").empty()) << "label " << path.back();
    }
}

TEST(GamePageLayout, PauseButtonsAreVisibleAndEnabledInTheLayoutItself) {
    const json layout = loadLayout("GamePage.json");
    for (int tag : {205, 203}) {
        const json* w = findByPath(layout, {195, tag});
        ASSERT_NE(w, nullptr) << tag;
        // An absent field counts as true, so the test fails only when the layout says false
        // outright.
        EXPECT_TRUE(w->value("visible", true)) << tag;
        EXPECT_TRUE(w->value("enabled", true)) << tag;
    }
}

// ---- whole-tree checks, for both layouts ----

struct Sheet {
    std::set<std::string> frames;
};

// Collects the frame names and, on the way, checks that the texture named in the metadata exists
// next to the sheet. A file that cannot be parsed records a failure and gives an empty set.
Sheet loadSheet(const std::string& relPath) {
    Sheet sheet;
    const fs::path full = assetRoot() / relPath;
    pugi::xml_document doc;
    if (!doc.load_file(full.c_str())) {
        ADD_FAILURE() << relPath << ": cannot parse";
        return sheet;
    }
    pugi::xml_node top = doc.child("plist").child("dict");
    for (pugi::xml_node k = top.child("key"); k; k = k.next_sibling("key")) {
        // pugixml returns a C string, so it is wrapped in a string_view to compare the characters
        // and not the pointers.
        if (std::string_view(k.text().get()) == "frames") {
            for (pugi::xml_node f = k.next_sibling("dict").child("key"); f;
                 f = f.next_sibling("key")) {
                sheet.frames.insert(f.text().get());
            }
        }
        if (std::string_view(k.text().get()) == "metadata") {
            for (pugi::xml_node m = k.next_sibling("dict").child("key"); m;
                 m = m.next_sibling("key")) {
                if (std::string_view(m.text().get()) != "texture") continue;
                const fs::path texture = full.parent_path() / m.next_sibling().text().get();
                EXPECT_TRUE(fs::is_regular_file(texture)) << relPath << ": texture missing";
            }
        }
    }
    return sheet;
}

// Visits a widget before its children, depth first, starting with the one passed in. A fatal
// assertion inside a visitor only leaves that one call, so the walk goes on to the remaining
// widgets.
void walk(const json& w, const std::function<void(const json&)>& visit) {
    visit(w);
    if (w.contains("children")) {
        for (const json& c : w["children"]) walk(c, visit);
    }
}

class LayoutFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LayoutFileTest, CoversTheDesignScreenFromTheUiSheet) {
    const json layout = loadLayout(GetParam());
    ASSERT_TRUE(layout.contains("atlases"));
    // The list must match exactly: a second atlas would fail as well as a missing one.
    EXPECT_EQ(layout["atlases"], json::array({"ui/ui.plist"}));
    ASSERT_TRUE(layout.contains("root"));
    EXPECT_EQ(layout["root"]["size"], json::array({540, 960}));
}

TEST_P(LayoutFileTest, TagsAreUniqueAmongSiblings) {
    const json layout = loadLayout(GetParam());
    walk(layout["root"], [](const json& w) {
        if (!w.contains("children")) return;
        std::map<int, int> seen;
        // Untagged children are counted under -1, so two of them under the same parent fail just
        // like two that share a real tag.
        for (const json& c : w["children"]) ++seen[c.value("tag", -1)];
        for (const auto& [tag, count] : seen) {
            EXPECT_EQ(count, 1) << "tag " << tag << " under tag " << w.value("tag", -1);
        }
    });
}

TEST_P(LayoutFileTest, EveryWidgetHasAKnownKindAndItsRequiredFields) {
    const json layout = loadLayout(GetParam());
    // Maps each allowed kind to the fields it cannot do without. A new widget kind must be added
    // here, or its widgets fail as unknown; a missing type reads as an empty string and fails the
    // same way.
    const std::map<std::string, std::vector<std::string>> required{{"panel", {}},
                                                                   {"button", {"normal"}},
                                                                   {"checkbox", {"off", "on"}},
                                                                   {"image", {"image"}},
                                                                   {"text", {"font"}}};
    walk(layout["root"], [&](const json& w) {
        const std::string type = w.value("type", "");
        auto it = required.find(type);
        ASSERT_NE(it, required.end()) << "tag " << w.value("tag", -1) << ": kind " << type;
        for (const std::string& key : it->second) {
            EXPECT_TRUE(w.contains(key)) << "tag " << w.value("tag", -1) << ": no " << key;
        }
        // A button's text is optional, but once it has one it needs a font too, which the table
        // above cannot express.
        if (w.contains("text") && type == "button") {
            EXPECT_TRUE(w.contains("font")) << "tag " << w.value("tag", -1);
        }
    });
}

TEST_P(LayoutFileTest, EveryPictureIsAFrameOrAFileAndEveryFontExists) {
    const json layout = loadLayout(GetParam());
    std::set<std::string> frames;
    for (const json& a : layout.value("atlases", json::array())) {
        const Sheet s = loadSheet(a.get<std::string>());
        frames.insert(s.frames.begin(), s.frames.end());
    }
    ASSERT_FALSE(frames.empty());
    walk(layout["root"], [&](const json& w) {
        for (const char* key : {"image", "normal", "pressed", "disabled", "off", "on"}) {
            if (!w.contains(key)) continue;
            const std::string name = w[key].get<std::string>();
            // A picture may be a frame of a listed atlas or a loose file given relative to the
            // asset root.
            EXPECT_TRUE(frames.count(name) || fs::is_regular_file(assetRoot() / name))
                << "tag " << w.value("tag", -1) << ": picture " << name;
        }
        if (w.contains("font")) {
            const fs::path fnt = assetRoot() / w["font"].get<std::string>();
            std::ifstream in(fnt);
            ASSERT_TRUE(in) << w["font"];
            std::string line, page;
            while (std::getline(in, line)) {
                // Font files are read as text, and a line counts only if it starts with "page ".
                // In the line page id=0 file="a.png" the marker is found at 10, the name starts 6
                // characters later at 16 and the closing quote is at 21, which leaves the 5
                // characters a.png. If there are several page lines, the last one is checked.
                if (line.rfind("page ", 0) != 0) continue;
                const auto start = line.find("file=\"");
                if (start != std::string::npos) {
                    page = line.substr(start + 6, line.find('"', start + 6) - start - 6);
                }
            }
            EXPECT_TRUE(!page.empty() && fs::is_regular_file(fnt.parent_path() / page))
                << w["font"] << ": page " << page;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutFileTest,
                         ::testing::Values("MenuPage.json", "GamePage.json"),
                         [](const auto& p) { return p.param.substr(0, p.param.find('.')); });

}  // namespace
