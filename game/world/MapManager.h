// MapManager: owns the 30 map segments and, per segment, one pre-built item object per item,
// for the life of the process. Built on the first getInstance() (after the item sheet is
// loaded); the ground manager places those objects whenever a segment comes up.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/ptr.h"

class MapData;
class ItemObj;

inline constexpr int kMapCount = 30;

class MapManager final {
    struct CreateKey {};

public:
    static MapManager* getInstance();
    // Tests only: forgets the instance so the next getInstance() reads the maps again.
    static void resetForTesting();

    ~MapManager();
    // Only getInstance() can make the key.
    explicit MapManager(CreateKey key);
    MapManager(const MapManager&) = delete;
    MapManager& operator=(const MapManager&) = delete;

    void loadTMXMap();
    void initItemGround();

    MapData* getMap(int index) const;
    const std::vector<eng::Ptr<ItemObj>>& getItemGround(int index) const;

private:
    static std::unique_ptr<MapManager> instance;

    std::array<std::unique_ptr<MapData>, kMapCount> maps;
    std::array<std::vector<eng::Ptr<ItemObj>>, kMapCount> itemGrounds;
};
