// MapData: one map segment read from "map/map%d.tmx": its items in reading order (column by
// column from the left, top row first) and its pixel size. A missing file or item layer logs
// the fault and yields an empty segment one screen high, as does one of more than
// kMaxSegmentItems items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ptr.h"
#include "engine/tilemap/tile_layer.h"
#include "game/actors/ItemType.h"
#include "game/data/GameRules.h"

// Items one segment may hold: a full screen of 9 x 16 tiles is 144, so this is room for
// segments many screens high, while a hostile map of millions of cells cannot make millions
// of items.
inline constexpr int kMaxSegmentItems = 4096;

// Size of the empty segment that stands in for an unreadable map: one screen.
inline constexpr float kEmptyMapWidth = rules::kScreenWidth;
inline constexpr float kEmptyMapHeight = rules::kScreenHeight;

class MapData final {
public:
    // A new segment read from map index (never null).
    static std::unique_ptr<MapData> loadMap(int index);

    MapData() = default;
    MapData(const MapData&) = delete;
    MapData& operator=(const MapData&) = delete;

    bool initMap(int index);
    // The number of items a segment's item layer makes (its non-empty cells).
    static long countItems(const eng::TileLayer& layer);
    // The fault of a segment of `count` items, above kMaxSegmentItems.
    static std::string itemCountFault(long count);
    eng::Size getCurMapContentSize() const { return contentSize; }
    const std::vector<eng::Ptr<Item>>& getItems() const { return items; }
    int getMapIndex() const { return mapIndex; }

private:
    std::vector<eng::Ptr<Item>> items;
    eng::Size contentSize;
    int mapIndex = 0;
};
