/*
 * Turns a tile map into a list of items, each with a position and, where its tile names one, a
 * kind and picture name. loadMap makes the object and initMap fills it, checking the file, the
 * item layer and the item count in turn before any item is built. Until all three pass, the list
 * stays empty and the size stays one screen, so a failed check still leaves a usable segment.
 */
#include "game/world/MapData.h"

#include <string>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/tilemap/tile_map.h"
#include "game/data/GameRules.h"

namespace {

constexpr const char* kMapFileFormat = "map/map%d.tmx";
constexpr const char* kItemLayerName = "itemground";
constexpr const char* kImgNameProperty = "imgname";
// Map rows are counted down from the top of the design screen.
constexpr float kMapTop = rules::kScreenHeight;
// Kinds a map tile may name, compared in this order; the first equal name wins.
constexpr int kFirstMapKind = ITEM_SMALLMONEY;
constexpr int kLastMapKind = ITEM_QIQIU;

std::string tooManyItems(long count) {
    return eng::log::format("%ld items, more than the %d a segment may hold", count,
                            kMaxSegmentItems);
}

}  // namespace

// Counts non-zero cells, the same test initMap uses to skip a cell, so the limit can be checked
// before any item is allocated.
long MapData::countItems(const eng::TileLayer& layer) {
    long count = 0;
    for (std::uint32_t cell : layer.cells()) count += cell != 0 ? 1 : 0;
    return count;
}

std::string MapData::itemCountFault(long count) { return tooManyItems(count); }

std::unique_ptr<MapData> MapData::loadMap(int index) {
    auto data = std::make_unique<MapData>();
    if (!data->initMap(index)) return nullptr;
    return data;
}

bool MapData::initMap(int index) {
    mapIndex = index;
    items.clear();
    contentSize = eng::Size{kEmptyMapWidth, kEmptyMapHeight};
    const std::string file = eng::log::format(kMapFileFormat, index);

    auto map = eng::TileMap::load(eng::files(), file);
    if (!map) {
        eng::log::error("MapData", map.error().message + " (using an empty segment)");
        // Still a success: returning false would make loadMap drop the fallback segment and hand
        // back null.
        return true;
    }
    const eng::TileLayer* layer = map->layer(kItemLayerName);
    if (layer == nullptr) {
        eng::log::error(
            "MapData",
            eng::makeError("TMX", file, std::string("layer ") + kItemLayerName + " not found")
                    .message +
                " (using an empty segment)");
        return true;
    }

    // Exactly 4096 items pass; 4097 give the empty segment.
    if (const long count = countItems(*layer); count > kMaxSegmentItems) {
        eng::log::error("MapData", eng::makeError("TMX", file, tooManyItems(count)).message +
                                       " (using an empty segment)");
        return true;
    }

    const int columns = map->columns();
    const int rows = map->rows();
    const int tw = map->tileWidth();
    const int th = map->tileHeight();
    contentSize = eng::Size{static_cast<float>(columns * tw), static_cast<float>(rows * th)};

    // Columns are the outer loop, which fixes the item order; MapManager builds its objects in
    // that same order.
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const std::uint32_t gid = layer->gidAt(c, r);
            if (gid == 0) continue;
            auto item = eng::make<Item>();
            item->setPX(static_cast<float>(c * tw));
            // With 120-pixel tiles, column 2, row 3 gives x = 240 and y = kMapTop - 360; rows past
            // the screen height go negative.
            item->setPY(kMapTop - static_cast<float>(r * th));
            std::string_view name;
            if (const eng::Properties* props = map->properties(gid))
                name = props->getString(kImgNameProperty);
            bool matched = false;
            for (int kind = kFirstMapKind; kind <= kLastMapKind; ++kind) {
                if (name == ITEM_NAMES[kind]) {
                    item->setItemType(static_cast<ITEM_TYPE>(kind));
                    item->setImgName(std::string(name));
                    matched = true;
                    break;
                }
            }
            // An unmatched tile still adds its item, with position but no kind or picture set
            // here, so the list length equals countItems.
            if (!matched) {
                eng::log::warn(
                    "MapData",
                    "TMX: " + file + eng::log::format(": tile at column %d, row %d", c, r) +
                        " names no item kind ('" + std::string(name) + "'); it stays empty");
            }
            items.push_back(std::move(item));
        }
    }
    return true;
}
