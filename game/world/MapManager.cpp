/*
 * Loads every map segment once and builds the matching item objects, then serves both by segment
 * index. getInstance drives the order: maps first, because the objects are made from their items.
 */
#include "game/world/MapManager.h"

#include "game/actors/itemObj.h"
#include "game/world/MapData.h"

std::unique_ptr<MapManager> MapManager::instance;

MapManager::MapManager(CreateKey) {}
MapManager::~MapManager() = default;

MapManager* MapManager::getInstance() {
    if (!instance) {
        // Stored before loading: building the item objects may ask for the instance again.
        instance = std::make_unique<MapManager>(CreateKey{});
        instance->loadTMXMap();
        instance->initItemGround();
    }
    return instance.get();
}

// Destroys the maps and object lists, so pointers and references obtained earlier must not be used
// afterwards.
void MapManager::resetForTesting() { instance.reset(); }

void MapManager::loadTMXMap() {
    for (int i = 0; i < kMapCount; ++i) maps[i] = MapData::loadMap(i);
}

void MapManager::initItemGround() {
    for (int i = 0; i < kMapCount; ++i) {
        auto& objects = itemGrounds[i];
        // Clearing first keeps a repeated call from appending duplicates.
        objects.clear();
        if (!maps[i]) continue;
        for (const eng::Ptr<Item>& item : maps[i]->getItems())
            objects.emplace_back(ItemObj::creatObj(item.get()));
    }
}

MapData* MapManager::getMap(int index) const {
    if (index < 0 || index >= kMapCount) return nullptr;
    return maps[index].get();
}

const std::vector<eng::Ptr<ItemObj>>& MapManager::getItemGround(int index) const {
    // A static empty list gives an out-of-range index something that outlives the call to refer
    // to.
    static const std::vector<eng::Ptr<ItemObj>> kNone;
    if (index < 0 || index >= kMapCount) return kNone;
    return itemGrounds[index];
}
