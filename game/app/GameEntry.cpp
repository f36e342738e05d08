#include "game/app/GameEntry.h"

#include <array>
#include <string_view>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/ui/layout_loader.h"
#include "game/app/GameApplication.h"
#include "game/audio/SoundManage.h"
#include "game/menu/MenuPageScene.h"
#include "game/screens/FuhuoLayer.h"
#include "game/screens/GameButtonLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RankLayer.h"
#include "game/screens/RoleSelectLayer.h"
#include "game/world/MapManager.h"

namespace {

constexpr std::string_view kMenuLayout = "ui/MenuPage.json";
constexpr std::string_view kGameLayout = "ui/GamePage.json";

// Files named by the game outside the layouts, the maps and the sounds.
constexpr std::array<std::string_view, 11> kRequiredFiles = {
    "common/item.plist",    "common/hero.ExportJson", "background/background0.png",
    "common/loading.png",   "common/help.png",        "common/ready.png",
    "common/start.png",     "particle/GOLD.plist",    "particle/SMOKE.plist",
    "particle/smoke.plist", "particle/stars.plist",
};

void addLine(std::string* error, std::string_view line) {
    if (error == nullptr) return;
    if (!error->empty()) error->push_back('\n');
    error->append(line);
}

bool checkLayout(std::string_view file, std::initializer_list<std::span<const WidgetNeed>> tables,
                 std::string* error) {
    eng::Result<eng::Ptr<eng::Widget>> root = eng::layoutLoader().load(file);
    if (!root) {
        addLine(error, root.error().message);
        return false;
    }
    bool ok = true;
    for (std::span<const WidgetNeed> needs : tables)
        ok = checkWidgets(file, root.value().get(), needs, error) && ok;
    return ok;
}

bool checkFile(std::string_view path, std::string* error) {
    if (eng::files().resolve(path)) return true;
    addLine(error, eng::makeError("ASSETS", path, "not found").message);
    return false;
}

}  // namespace

std::unique_ptr<eng::Application> makeGameApplication() {
    return GameApplication::create();
}

bool checkLayouts(std::string* error) {
    const bool menu = checkLayout(kMenuLayout, {MenuPageScene::requiredWidgets()}, error);
    const bool game = checkLayout(kGameLayout,
                                  {GameButtonLayer::requiredWidgets(), RankLayer::requiredWidgets(),
                                   PauseLayer::requiredWidgets(), FuhuoLayer::requiredWidgets(),
                                   RoleSelectLayer::requiredWidgets()},
                                  error);
    return menu && game;
}

bool checkRequiredAssets(std::string* error) {
    bool ok = checkLayouts(error);
    for (std::string_view path : kRequiredFiles) ok = checkFile(path, error) && ok;
    for (int i = 0; i < kMapCount; ++i)
        ok = checkFile(eng::log::format("map/map%d.tmx", i), error) && ok;
    for (std::string_view path : SOUND_FILES) ok = checkFile(path, error) && ok;
    return ok;
}
