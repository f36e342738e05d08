// UI layout files through the layout loader, as the game reads them: the input is written to
// ui/fuzz.json in a temporary asset root searched before the game's own assets, so the widgets
// it builds find the real sheets, pictures and fonts (and fail on names that are not there).
#include <cmath>

#include "engine/assets/assets.h"
#include "engine/core/ref.h"
#include "engine/scene/scene.h"
#include "engine/scene/stage.h"
#include "engine/ui/layout_loader.h"
#include "engine/ui/widget.h"
#include "fuzz/targets/checks.h"

namespace fuzz {
namespace {

constexpr std::string_view kLayoutName = "ui/fuzz.json";
// The loader refuses deeper nesting (engine/ui/detail/layout_parser.h).
constexpr int kMaxDepth = 64;

// One stage for the whole run: sheets and textures stay cached between inputs, as in a game.
struct UiStage {
    UiStage() {
        eng::files().setRoots({temp.path(), std::filesystem::path(UPDRAFT_SOURCE_DIR) / "assets"});
        stage.runWithScene(scene);
    }
    TempDir temp{"updraft-layout-fuzz"};
    eng::Stage stage;
    eng::Ptr<eng::Scene> scene = eng::Scene::create();
};

UiStage& uiStage() {
    static UiStage s;
    return s;
}

bool finite(eng::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void checkTree(const eng::Node& n, int depth, Checker& c) {
    c.expect(depth <= kMaxDepth, "widgets nested deeper than the loader allows");
    const eng::Size s = n.contentSize();
    c.expect(std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 0 && s.height >= 0,
             "widget size negative or not finite");
    c.expect(finite(n.position()) && finite(n.anchor()) && std::isfinite(n.scale()),
             "widget placement not finite");
    if (c.failed()) return;
    for (const eng::Ptr<eng::Node>& child : n.children()) {
        if (dynamic_cast<const eng::Widget*>(child.get()) != nullptr)
            checkTree(*child, depth + 1, c);
    }
}

}  // namespace

Verdict layout(Input input) {
    UiStage& ui = uiStage();
    writeFile(ui.temp.path() / kLayoutName, asText(input));
    eng::layoutLoader().releaseCache();
    Checker c;
    {
        auto tree = eng::layoutLoader().load(kLayoutName);
        if (tree) {
            c.expect(tree.value() != nullptr, "a loaded layout without a root widget");
            if (tree.value() != nullptr) checkTree(*tree.value(), 1, c);
        } else {
            c.add(checkError(tree.error(), {"LAYOUT"}, kLayoutName));
        }
    }
    eng::AutoreleasePool::drain();
    return c.take();
}

}  // namespace fuzz
