/*
 * Checks the loader that turns JSON layout files into widget trees. A test picks a layout from the
 * fixtures or writes one into the stage's temporary files, calls layoutLoader().load, and then
 * reads either the tree or the error message from the result. The loader and the frame cache are
 * reached through global accessors, so what one load leaves there can affect the next, and some
 * tests clear them on purpose. The later tests put a loaded tree into a running scene to check
 * touches, and load the game's own pages from the default asset roots.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/assets/frame_cache.h"
#include "engine/core/log.h"
#include "engine/ui/layout_loader.h"
#include "engine/ui/widgets.h"
#include "tests/engine/assets/asset_test_support.h"

namespace eng {
namespace {

using test::AssetStage;
using test::containsAll;

// UPDRAFT_TEST_DIR has to be defined by the build. No test here writes ui/sample.json, so it has
// to be found through this directory.
const std::filesystem::path kFixtures = std::filesystem::path(UPDRAFT_TEST_DIR) / "fixtures";

// SetUp writes the pictures before a test body loads a layout, because a layout that names an
// unknown picture or font is refused. Their pixel sizes matter: the 54 x 96 of menu_bg.png is the
// very size the sample's main panel is expected to take.
struct LayoutLoaderTest : ::testing::Test {
    AssetStage s{kFixtures};
    void SetUp() override {
        s.temp.writePng("ui/ui.png", 128, 64);
        s.temp.writePng("fonts/f.png", 64, 16);
        s.temp.writePng("pics/menu_bg.png", 54, 96);
    }
    // Keeps the children's order and drops nodes that are not widgets, such as the sprites a
    // widget may hold for its own look. The pointers are borrowed: they stay valid only while the
    // tree holds the children.
    std::vector<Widget*> widgetChildren(const Widget& w) const {
        std::vector<Widget*> out;
        for (const Ptr<Node>& c : w.children())
            if (auto* cw = dynamic_cast<Widget*>(c.get())) out.push_back(cw);
        return out;
    }
};

// Each lookup is followed by an ASSERT on the pointer, since the lines after it dereference the
// widget and a missing one should fail the test instead of crashing it.
TEST_F(LayoutLoaderTest, BuildsTheTreeWithEveryField) {
    auto loaded = layoutLoader().load("ui/sample.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    // A reference into the tree that loaded keeps alive, so loaded has to stay in scope for as
    // long as root and the pointers taken from it are used.
    Widget& root = *loaded.value();
    ASSERT_NE(dynamic_cast<Panel*>(&root), nullptr);
    EXPECT_EQ(root.tag(), 1);
    EXPECT_EQ(root.name(), "root");
    EXPECT_EQ(root.contentSize(), Size(540, 960));
    EXPECT_EQ(root.anchor(), Vec2(0, 0));  // panels default to their lower-left corner

    auto* main = root.childAs<Panel>(206);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->name(), "main");
    EXPECT_EQ(main->position(), Vec2(10, 20));
    EXPECT_EQ(main->contentSize(), Size(54, 96));  // the background picture's size
    EXPECT_FALSE(main->isEnabled());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->zOrder(), 3);
    EXPECT_EQ(main->fillColor(), (Color{1, 2, 3, 4}));
    ASSERT_NE(main->background(), nullptr);
    EXPECT_EQ(main->background()->frame().texture->name(), "pics/menu_bg.png");

    auto* about = root.childAs<Panel>(220);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->zOrder(), -1);
    // The pointers are compared, so both order and identity count: about has z -1 and comes before
    // main with z 3.
    EXPECT_EQ(widgetChildren(root),
              (std::vector<Widget*>{about, main}));  // drawing order follows z

    std::vector<int> tags;
    for (Widget* w : widgetChildren(*main)) tags.push_back(w->tag());
    EXPECT_EQ(tags, (std::vector<int>{208, 219, 12, 11}));  // file order

    auto* start = main->childAs<Button>(208);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->position(), Vec2(270, 420));
    EXPECT_EQ(start->anchor(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(start->contentSize(), Size(40, 20));
    ASSERT_NE(start->title(), nullptr);
    EXPECT_EQ(start->title()->text(), "PLAY");
    EXPECT_EQ(start->title()->color(), (Color{255, 0, 0, 255}));
    // The title sits at the middle of the 40 x 20 button, which is (20, 10) in the button's own
    // coordinates.
    EXPECT_EQ(start->title()->position(), Vec2(20, 10));
    EXPECT_TRUE(start->isEnabled());

    auto* music = main->childAs<CheckBox>(219);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isSelected());
    EXPECT_EQ(music->scale(), 1.5f);
    EXPECT_EQ(music->contentSize(), Size(16, 16));

    auto* badge = main->childAs<ImageWidget>(12);
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(badge->contentSize(), Size(60, 30));
    EXPECT_EQ(badge->anchor(), Vec2(1, 0));
    EXPECT_EQ(badge->picture()->scaleX(), 5.0f);  // 12 x 12 frame stretched to 60 x 30

    auto* count = main->childAs<TextWidget>(11);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "10");
    EXPECT_EQ(count->align(), TextAlign::Right);
    EXPECT_EQ(count->anchor(), Vec2(1, 0.5f));  // right-aligned text holds its right side
    EXPECT_EQ(count->textColor(), (Color{255, 240, 200, 255}));
    // Two glyphs of advance 9 give the width 18, by the same sum that gives 45 for the five digits
    // set below.
    EXPECT_EQ(count->contentSize(), Size(18, 12));
    count->setText(log::format("%d", 10110));
    EXPECT_EQ(count->contentSize(),
              Size(45, 12));  // 5 glyphs of advance 9; the right side stays put
}

// The null lookup before the load matters: it shows that the frames found afterwards came from the
// layout's own atlas list and not from an earlier registration.
TEST_F(LayoutLoaderTest, RegistersTheLayoutsAtlasesFirst) {
    EXPECT_EQ(frameCache().find("btn_start.png"), nullptr);
    ASSERT_TRUE(layoutLoader().load("ui/sample.json").ok());
    EXPECT_TRUE(frameCache().hasSheet("ui/ui.plist"));
    EXPECT_NE(frameCache().find("music_off.png"), nullptr);
    // Only the frames are dropped here; the parsed layout stays in the loader's cache. The second
    // load therefore checks that atlases are registered on a cached load too, not just when the
    // file is first parsed.
    frameCache().clear();  // the sheet is registered again on the next load
    ASSERT_TRUE(layoutLoader().load("ui/sample.json").ok());
    EXPECT_NE(frameCache().find("music_off.png"), nullptr);
}

// The file is rewritten between loads, so the tag tells where a tree came from: 7 means the cached
// parse and 8 means the file was read again.
TEST_F(LayoutLoaderTest, CachesParsedFilesUntilReleasedAndBuildsANewTreeEachTime) {
    const std::string before = R"({"root": {"type": "panel", "tag": 7}})";
    const std::string after = R"({"root": {"type": "panel", "tag": 8}})";
    s.temp.write("ui/c.json", before);
    auto first = layoutLoader().load("ui/c.json");
    ASSERT_TRUE(first.ok());
    s.temp.write("ui/c.json", after);
    // Spelled with an extra "./" to check that both spellings share one cache entry. Without that,
    // this load would read the new file and give tag 8, and the count below would be 2.
    auto second = layoutLoader().load("ui/./c.json");
    ASSERT_TRUE(second.ok());
    // Both trees are still held at this point, so different addresses do prove two separate trees.
    EXPECT_NE(first.value().get(), second.value().get());
    EXPECT_EQ(second.value()->tag(), 7);  // from the cache
    EXPECT_EQ(layoutLoader().cachedFiles(), 1u);
    layoutLoader().releaseCache();
    EXPECT_EQ(layoutLoader().cachedFiles(), 0u);
    auto third = layoutLoader().load("ui/c.json");
    ASSERT_TRUE(third.ok());
    EXPECT_EQ(third.value()->tag(), 8);
    EXPECT_EQ(first.value()->tag(), 7);  // trees already built are not affected
}

// Builds from the inside out: it starts with the innermost panel and wraps it depth - 1 times, so
// the root counts as level 1. nested(1) is a lone root panel and nested(2) is a root with one
// child.
std::string nested(int depth) {
    std::string s = R"({"type": "panel"})";
    for (int i = 1; i < depth; ++i) s = R"({"type": "panel", "children": [)" + s + "]}";
    return R"({"root": )" + s + "}";
}

struct BrokenLayout {
    const char* name;
    std::string json;
    // These views do not own their text. The table below fills them from string literals, which
    // live for the whole program; a view of a temporary string would dangle.
    std::vector<std::string_view> expected;  // besides "LAYOUT: ui/bad.json: "
};

TEST_F(LayoutLoaderTest, RefusesBrokenLayoutsNamingTheFileTheWidgetAndTheFault) {
    // Puts the given fields into the first child of a valid root panel, so the fault lies in a
    // known place, root.children[0], and the root itself gives no error.
    auto widget = [](std::string_view fields) {
        return R"({"root": {"type": "panel", "children": [{)" + std::string(fields) + "}]}}";
    };
    const std::vector<BrokenLayout> cases = {
        {"syntax",
         "{\n  \"root\": {\n    \"type\": \"panel\",\n  }\n}",
         {"parse error at line 4", "byte"}},
        {"not an object", "[1, 2]", {"top level must be an object"}},
        {"no root", R"({"atlases": []})", {"missing 'root'"}},
        {"atlases not strings",
         R"({"atlases": [3], "root": {"type": "panel"}})",
         {"'atlases' must be an array"}},
        {"missing type", widget(R"("tag": 3)"), {"widget tag 3: missing 'type'"}},
        {"unknown type",
         widget(R"("type": "slider", "tag": 4)"),
         {"widget tag 4: unknown type 'slider'"}},
        {"pos",
         widget(R"("type": "panel", "tag": 208, "pos": [1])"),
         {"widget tag 208: 'pos' must be [x, y]"}},
        {"pos strings",
         widget(R"("type": "panel", "tag": 208, "pos": ["1", "2"])"),
         {"widget tag 208: 'pos' must be [x, y]"}},
        {"negative size",
         widget(R"("type": "panel", "name": "box", "size": [-1, 4])"),
         {"widget 'box': 'size' must be"}},
        {"tag not int",
         widget(R"("type": "panel", "tag": "7")"),
         {"widget at root.children[0]: 'tag' must be an integer"}},
        {"tag too big",
         widget(R"("type": "panel", "tag": 3000000000)"),
         {"'tag' must be an integer"}},
        {"zOrder real",
         widget(R"("type": "panel", "tag": 9, "zOrder": 1.5)"),
         {"widget tag 9: 'zOrder' must be an integer"}},
        {"visible string",
         widget(R"("type": "panel", "tag": 9, "visible": "yes")"),
         {"widget tag 9: 'visible' must be true or false"}},
        {"scale array",
         widget(R"("type": "panel", "tag": 9, "scale": [1, 2])"),
         {"widget tag 9: 'scale' must be a number"}},
        {"colour range",
         widget(R"("type": "panel", "tag": 9, "color": [0, 0, 300, 0])"),
         {"widget tag 9: 'color' must be [r, g, b, a]"}},
        {"children object",
         widget(R"("type": "panel", "tag": 9, "children": {})"),
         {"widget tag 9: 'children' must be an array"}},
        {"child not object",
         widget(R"("type": "panel", "tag": 9, "children": [5])"),
         {"widget at root.children[0].children[0]: must be an object"}},
        {"button without normal",
         widget(R"("type": "button", "tag": 208)"),
         {"widget tag 208: missing 'normal'"}},
        {"button text without font",
         widget(R"("type": "button", "tag": 208, "normal": "btn_start.png", "text": "GO")"),
         {"widget tag 208: 'text' needs a 'font'"}},
        {"checkbox without on",
         widget(R"("type": "checkbox", "tag": 219, "off": "music_on.png")"),
         {"widget tag 219: missing 'on'"}},
        {"empty picture name",
         widget(R"("type": "image", "tag": 12, "image": "")"),
         {"widget tag 12: 'image' must be a name"}},
        {"text without font",
         widget(R"("type": "text", "tag": 11)"),
         {"widget tag 11: missing 'font'"}},
        {"bad align",
         widget(R"("type": "text", "tag": 11, "font": "fonts/f.fnt", "align": "middle")"),
         {"widget tag 11: 'align' must be"}},
        {"unknown picture",
         widget(R"("type": "image", "tag": 12, "image": "nope.png")"),
         {"widget tag 12: 'image': IMG: nope.png: not a sprite frame and not found"}},
        {"unknown pressed picture",
         widget(
             R"("type": "button", "tag": 5, "normal": "pics/menu_bg.png", "pressed": "gone.png")"),
         {"widget tag 5: 'pressed': IMG: gone.png"}},
        {"unknown font",
         widget(R"("type": "text", "tag": 11, "font": "fonts/nope.fnt")"),
         {"widget tag 11: 'font': FONT: fonts/nope.fnt: not found"}},
        {"broken atlas",
         R"({"atlases": ["ui/missing.plist"], "root": {"type": "panel"}})",
         {"atlas 'ui/missing.plist': SHEET: ui/missing.plist: not found"}},
        {"too deep", nested(70), {"nested deeper than 64"}},
    };
    for (const BrokenLayout& c : cases) {
        SCOPED_TRACE(c.name);
        s.temp.write("ui/bad.json", c.json);
        // Every case reuses the same file name, so without this a file parsed for an earlier case
        // could be served again in place of the one just written.
        layoutLoader().releaseCache();
        auto loaded = layoutLoader().load("ui/bad.json");
        // This has to be an ASSERT because error() is read next. It ends the whole test, so the
        // cases after a layout that wrongly loads are not run.
        ASSERT_FALSE(loaded.ok());
        EXPECT_TRUE(containsAll(loaded.error().message, {"LAYOUT: ui/bad.json: "}));
        for (std::string_view e : c.expected) EXPECT_TRUE(containsAll(loaded.error().message, {e}));
    }
    auto missing = layoutLoader().load("ui/none.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(containsAll(missing.error().message, {"LAYOUT: ui/none.json: not found"}));
}

TEST_F(LayoutLoaderTest, UnknownKeysAreReportedAndIgnored) {
    s.temp.write("ui/typo.json",
                 R"({"root": {"type": "panel", "tag": 4, "postion": [1, 2]}, "extra": 1})");
    ::testing::internal::CaptureStderr();
    auto loaded = layoutLoader().load("ui/typo.json");
    // Fetching the text also ends the capture, so it comes before the ASSERT below; a failure
    // there would otherwise return with stderr still captured.
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded.ok());
    // The misspelt key has no effect, so the position keeps its default instead of becoming (1,
    // 2).
    EXPECT_EQ(loaded.value()->position(), Vec2(0, 0));
    EXPECT_TRUE(containsAll(
        warnings, {"ui/typo.json: widget tag 4: unknown key 'postion'", "unknown key 'extra'"}));
}

// Pairs with the "too deep" case above: 64 levels, counting the root, is the deepest layout
// accepted, and 70 is refused.
TEST_F(LayoutLoaderTest, ADeepButLegalLayoutLoads) {
    s.temp.write("ui/deep.json", nested(64));
    auto loaded = layoutLoader().load("ui/deep.json");
    EXPECT_TRUE(loaded.ok()) << loaded.error().message;
}

TEST_F(LayoutLoaderTest, LoadedWidgetsTakeTouchesInTheRunningScene) {
    auto loaded = layoutLoader().load("ui/sample.json");
    ASSERT_TRUE(loaded.ok());
    Ptr<Widget> root = loaded.value();
    auto layer = Layer::create();
    // The layer joins the stage's scene before the tree is attached, so the widgets enter a scene
    // that is already running.
    s.scene->addChild(layer);
    layer->addChild(root);
    auto* main = root->childAs<Panel>(206);
    auto* start = main->childAs<Button>(208);
    int ended = 0;
    // The comparison adds 1 for Ended and 0 for the other phases, so ended counts completed taps.
    start->setTouchHandler([&](Widget*, TouchPhase p) { ended += p == TouchPhase::Ended; });
    // Local (20, 10) is the middle of the 40 x 20 button. It is converted only after the tree is
    // attached, so that the transforms of all its parents are included, and it stays valid because
    // enabling the panel moves nothing.
    const Vec2 onStart = start->toWorld({20, 10});
    s.stage.input().tap(s.scene, onStart);
    EXPECT_EQ(ended, 0);  // the main panel is disabled in the layout
    // The same tap at the same point now gets through, so the panel's disabled state alone was
    // what held the first one back.
    main->setEnabled(true);
    s.stage.input().tap(s.scene, onStart);
    EXPECT_EQ(ended, 1);
}

TEST(GameLayouts, MenuAndGamePagesLoad) {
    Stage stage;
    // Points the file system at the default roots, since this test uses no fixture and needs the
    // game's real pages.
    files().setRoots(FileSystem::defaultRoots());
    for (const char* page : {"ui/MenuPage.json", "ui/GamePage.json"}) {
        SCOPED_TRACE(page);
        // A page that cannot be resolved skips the test instead of failing it. The skip returns at
        // once, so the loop does not go on to the next page.
        if (!files().resolve(page)) GTEST_SKIP() << page << " is not in the assets yet";
        auto loaded = layoutLoader().load(page);
        EXPECT_TRUE(loaded.ok()) << loaded.error().message;
    }
}

}  // namespace
}  // namespace eng
