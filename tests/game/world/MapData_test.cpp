/*
 * Tests that tile maps turn into lists of placed items, and that a map which cannot be used still
 * gives a usable segment. Most cases point the file roots at small fixture maps, load one by index
 * and compare its items, size and stderr output. The last case loads the game's own assets instead
 * and checks that the manager's item objects match the map data one for one.
 */
#include "game/world/MapData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "game/actors/itemObj.h"
#include "game/world/MapManager.h"
#include "tests/game/GameTestSupport.h"

namespace {

class MapDataTest : public gametest::GameTest {
protected:
    // Replaces the asset roots, so it must run before loadMap, which looks up map/mapN.tmx under
    // them.
    void useFixtureMaps() {
        eng::files().setRoots({std::filesystem::path(UPDRAFT_TEST_DIR) / "fixtures" / "maps"});
    }
};

struct Expected {
    float px, py;
    ITEM_TYPE type;
    const char* img;
};

TEST_F(MapDataTest, ReadsItemsColumnByColumnFromTheTopRow) {
    useFixtureMaps();
    auto map = MapData::loadMap(0);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapIndex(), 0);
    EXPECT_EQ(map->getCurMapContentSize(), (eng::Size{5 * 64, 21 * 64}));
    // Order matters: columns run left to right, and rows run top down within each. x is column *
    // 64 and y is 960 - row * 64, so row 14 gives 960 - 896 = 64 and rows past 15 go negative.
    const Expected expected[] = {
        {0, 960 - 2 * 64, ITEM_BLUESTAR, "bluestar"},  // the first "bluestar" of the name table
        {64, 960 - 5 * 64, ITEM_NULL, ""},             // a name of no kind
        {192, 960, ITEM_BIGMONEY, "bigmoney"},         // column 3, row 0
        {192, 64, ITEM_TAIZI, "taizi"},                // row 14
        {192, -320, ITEM_BIGMONEY, "bigmoney"},        // row 20
        {256, 960 - 7 * 64, ITEM_NULL, ""},            // a tile without the property
    };
    const auto& items = map->getItems();
    // Stops here on a mismatch, since the loop indexes expected by the item count.
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->getPX(), expected[i].px);
        EXPECT_EQ(items[i]->getPY(), expected[i].py);
        EXPECT_EQ(items[i]->getItemType(), expected[i].type);
        EXPECT_EQ(items[i]->getImgName(), expected[i].img);
    }
    EXPECT_NE(items[2].get(), items[4].get());  // same name, separate items
}

TEST_F(MapDataTest, EmptyItemLayerKeepsItsSize) {
    useFixtureMaps();
    auto map = MapData::loadMap(1);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->getItems().empty());
    // An empty layer still sets the size, 256 x 384 here; the 960 height is for maps that fail to
    // load.
    EXPECT_EQ(map->getCurMapContentSize(), (eng::Size{4 * 64, 6 * 64}));
}

TEST_F(MapDataTest, MissingItemLayerOrFileYieldsAnEmptyScreenHighSegment) {
    useFixtureMaps();
    for (int index : {2, 3}) {  // map2 has no "itemground"; map3 does not exist
        SCOPED_TRACE(index);
        testing::internal::CaptureStderr();
        auto map = MapData::loadMap(index);
        // Ends the capture before any ASSERT can return early; gtest allows only one stderr
        // capture at a time.
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->getItems().empty());
        EXPECT_EQ(map->getCurMapContentSize().height, 960);
        const std::string file = "map/map" + std::to_string(index) + ".tmx";
        EXPECT_NE(log.find(file), std::string::npos) << log;
    }
    // A second load of the same map must log again, this time checked for the exact reason.
    testing::internal::CaptureStderr();
    (void)MapData::loadMap(2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "TMX: map/map2.tmx: layer itemground not found"),
              std::string::npos);
}

// map4 fills 64 x 65 cells: more items than a segment may hold, so it is refused by name
// instead of making thousands of items.
TEST_F(MapDataTest, ASegmentOfTooManyItemsYieldsAnEmptySegment) {
    useFixtureMaps();
    testing::internal::CaptureStderr();
    auto map = MapData::loadMap(4);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->getItems().empty());
    EXPECT_EQ(map->getCurMapContentSize().height, 960);
    EXPECT_NE(log.find("TMX: map/map4.tmx: 4160 items, more than the 4096 a segment may hold"),
              std::string::npos)
        << log;
}

TEST_F(MapDataTest, TheManagerBuildsOneItemObjectPerItemOfEveryRealMap) {
    loadGameAssets();
    MapManager* maps = MapManager::getInstance();
    EXPECT_EQ(MapManager::getInstance(), maps);
    for (int i = 0; i < kMapCount; ++i) {
        SCOPED_TRACE(i);
        const MapData* map = maps->getMap(i);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getMapIndex(), i);
        EXPECT_EQ(map->getCurMapContentSize().width, 540);
        EXPECT_GT(map->getCurMapContentSize().height, 0);
        const auto& items = map->getItems();
        const auto& objects = maps->getItemGround(i);
        ASSERT_EQ(objects.size(), items.size());
        EXPECT_FALSE(items.empty());
        for (std::size_t k = 0; k < items.size(); ++k) {
            EXPECT_EQ(objects[k]->getItemType(), items[k]->getItemType());
            // Unknown names load as ITEM_NULL without an error, so this catches a misspelt item in
            // a real map.
            EXPECT_NE(items[k]->getItemType(), ITEM_NULL);
            // The object sits half its image width right of the item's x: a 64 wide image on an
            // item at 192 gives 224.
            EXPECT_EQ(objects[k]->getPX(), items[k]->getPX() + objects[k]->getImgSize().width / 2);
        }
    }
}

}  // namespace
