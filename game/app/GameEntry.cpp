/*
 * Makes the application object for a host program and tests the game's assets before play starts.
 * Both asset checks first look for at least one known game file, so a wrong folder gives one line.
 * The presence check then only resolves paths, while the full check loads the layouts, the listed
 * files, the maps and the sounds. The helpers return whether their part passed and append faults
 * to one shared string, so a single run can gather faults from many files.
 */
#include "game/app/GameEntry.h"

#include <array>
#include <string_view>

#include "engine/armature/armature.h"
#include "engine/assets/assets.h"
#include "engine/assets/frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/audio/sound_file_check.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/particles/particle_system.h"
#include "engine/tilemap/tile_map.h"
#include "engine/ui/layout_loader.h"
#include "game/app/GameApplication.h"
#include "game/audio/SoundManage.h"
#include "game/menu/MenuPageScene.h"
#include "game/screens/FuhuoLayer.h"
#include "game/screens/GameButtonLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RankLayer.h"
#include "game/screens/RoleSelectLayer.h"
#include "game/world/MapData.h"
#include "game/world/MapManager.h"

namespace {

constexpr std::string_view kMenuLayout = "ui/MenuPage.json";
constexpr std::string_view kGameLayout = "ui/GamePage.json";

// Files named by the game outside the layouts, the maps and the sounds, each read through the
// loader the game will use, so a damaged file stops the start instead of surfacing in play.
enum class FileKind { Sheet, Armature, Picture, Particles };
struct RequiredFile {
    std::string_view path;
    FileKind kind;
};
// The size has to match the list: an extra entry does not compile, and a missing one leaves an
// entry with an empty path that the checks would still look up.
constexpr std::array<RequiredFile, 11> kRequiredFiles = {{
    {"common/item.plist", FileKind::Sheet},
    {"common/hero.ExportJson", FileKind::Armature},
    {"background/background0.png", FileKind::Picture},
    {"common/loading.png", FileKind::Picture},
    {"common/help.png", FileKind::Picture},
    {"common/ready.png", FileKind::Picture},
    {"common/start.png", FileKind::Picture},
    {"particle/GOLD.plist", FileKind::Particles},
    {"particle/SMOKE.plist", FileKind::Particles},
    {"particle/smoke.plist", FileKind::Particles},
    {"particle/stars.plist", FileKind::Particles},
}};
constexpr std::string_view kItemLayer = "itemground";

// Returns an owning string, so mapPath(3) is "map/map3.tmx". Passed straight to a string_view
// parameter, the temporary lives until that call has returned.
std::string mapPath(int i) { return eng::log::format("map/map%d.tmx", i); }

// The newline goes in front of a line, and only when text is already there, so the list has no
// trailing newline and text the caller had put in is kept. With a null error the line is dropped.
void addLine(std::string* error, std::string_view line) {
    if (error == nullptr) return;
    if (!error->empty()) error->push_back('\n');
    error->append(line);
}

// Loads the layout once and tests every table against that one widget tree. A failed load ends the
// check, as there is no tree to search.
bool checkLayout(std::string_view file, std::initializer_list<std::span<const WidgetNeed>> tables,
                 std::string* error) {
    eng::Result<eng::Ptr<eng::Widget>> root = eng::layoutLoader().load(file);
    if (!root) {
        addLine(error, root.error().message);
        return false;
    }
    bool ok = true;
    // The call stands left of && so that it runs even after an earlier table failed; the other way
    // round, the first fault would hide the later ones.
    for (std::span<const WidgetNeed> needs : tables)
        ok = checkWidgets(file, root.value().get(), needs, error) && ok;
    return ok;
}

bool checkFile(std::string_view path, std::string* error) {
    if (eng::files().resolve(path)) return true;
    addLine(error, eng::makeError("ASSETS", path, "not found").message);
    return false;
}

// Results without a value pick this overload, because a plain function wins over an equally good
// template.
bool report(const eng::Result<void>& r, std::string* error) {
    if (!r) addLine(error, r.error().message);
    return r.ok();
}

template <class T>
bool report(const eng::Result<T>& r, std::string* error) {
    if (!r) addLine(error, r.error().message);
    return r.ok();
}

// Presence is tested first, so a missing file gives one "not found" line and never reaches a
// loader.
bool checkRequired(const RequiredFile& f, std::string* error) {
    if (!checkFile(f.path, error)) return false;
    switch (f.kind) {
        case FileKind::Sheet: return report(eng::frameCache().addSheet(f.path), error);
        case FileKind::Armature: return report(eng::armatureCache().addFile(f.path), error);
        case FileKind::Picture: return report(eng::textureCache().load(f.path), error);
        case FileKind::Particles: return report(eng::emitterCache().load(f.path), error);
    }
    return true;
}

// Stops at the first fault, since each step needs the one before it. The layer pointer comes from
// the local map, which has to outlive its use.
bool checkMap(std::string_view path, std::string* error) {
    if (!checkFile(path, error)) return false;
    eng::Result<eng::TileMap> map = eng::TileMap::load(eng::files(), path);
    if (!report(map, error)) return false;
    const eng::TileLayer* layer = map.value().layer(kItemLayer);
    if (layer == nullptr) {
        addLine(error, eng::makeError("TMX", path, "layer itemground not found").message);
        return false;
    }
    // A layer with exactly kMaxSegmentItems items passes; one more fails.
    if (const long count = MapData::countItems(*layer); count > kMaxSegmentItems) {
        addLine(error, eng::makeError("TMX", path, MapData::itemCountFault(count)).message);
        return false;
    }
    return true;
}

bool checkSound(std::string_view path, std::string* error) {
    if (!checkFile(path, error)) return false;
    eng::Result<std::vector<std::byte>> bytes = eng::files().readBytes(path);
    if (!report(bytes, error)) return false;
    return report(eng::checkSoundFile(bytes.value(), path), error);
}

}  // namespace

std::unique_ptr<eng::Application> makeGameApplication() { return GameApplication::create(); }

// Both results are computed before they are combined, so faults in the menu layout do not keep the
// game layout from being checked.
bool checkLayouts(std::string* error) {
    const bool menu = checkLayout(kMenuLayout, {MenuPageScene::requiredWidgets()}, error);
    const bool game = checkLayout(kGameLayout,
                                  {GameButtonLayer::requiredWidgets(), RankLayer::requiredWidgets(),
                                   PauseLayer::requiredWidgets(), FuhuoLayer::requiredWidgets(),
                                   RoleSelectLayer::requiredWidgets()},
                                  error);
    return menu && game;
}

namespace {

// A folder holding none of the game's files is the wrong folder: one line says so, instead of
// one per file.
bool holdsAnyGameFile() {
    if (eng::files().resolve(kMenuLayout) || eng::files().resolve(kGameLayout)) return true;
    for (const RequiredFile& f : kRequiredFiles)
        if (eng::files().resolve(f.path)) return true;
    for (std::string_view path : SOUND_FILES)
        if (eng::files().resolve(path)) return true;
    // Of the maps, only number 0 is tried here.
    return eng::files().resolve(mapPath(0)).has_value();
}

// Returns false in every case so that callers can return its result directly. Roots a and b are
// listed as "ASSETS: a, b: none of ...".
bool reportWrongFolder(std::string* error) {
    std::string where;
    for (const std::filesystem::path& root : eng::files().roots())
        where += (where.empty() ? "" : ", ") + root.string();
    addLine(error, "ASSETS: " + where +
                       ": none of the game's files are there (not the "
                       "game's asset folder)");
    return false;
}

}  // namespace

bool checkRequiredFilesPresent(std::string* error) {
    if (!holdsAnyGameFile()) return reportWrongFolder(error);
    bool ok = true;
    for (std::string_view path : {kMenuLayout, kGameLayout}) ok = checkFile(path, error) && ok;
    for (const RequiredFile& f : kRequiredFiles) ok = checkFile(f.path, error) && ok;
    // Map numbers run from 0 to kMapCount - 1.
    for (int i = 0; i < kMapCount; ++i) ok = checkFile(mapPath(i), error) && ok;
    for (std::string_view path : SOUND_FILES) ok = checkFile(path, error) && ok;
    return ok;
}

bool checkRequiredAssets(std::string* error) {
    if (!holdsAnyGameFile()) return reportWrongFolder(error);
    // Layouts get no separate presence check here; a load that fails reports its own message.
    bool ok = checkLayouts(error);
    for (const RequiredFile& f : kRequiredFiles) ok = checkRequired(f, error) && ok;
    for (int i = 0; i < kMapCount; ++i) ok = checkMap(mapPath(i), error) && ok;
    for (std::string_view path : SOUND_FILES) ok = checkSound(path, error) && ok;
    return ok;
}
