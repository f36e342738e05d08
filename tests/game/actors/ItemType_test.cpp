/*
 * Checks the table of item names, the test for money kinds, and the plain data record that
 * describes an item.
 */
#include "game/actors/ItemType.h"

#include <gtest/gtest.h>

#include "engine/core/ptr.h"

namespace {

TEST(ItemCatalogue, NameTableHasTwentyEightKindsWithBothStarsNamedBluestar) {
    ASSERT_EQ(ITEM_NAMES.size(), 28u);
    EXPECT_EQ(ITEM_NAMES[ITEM_NULL], "null");
    EXPECT_EQ(ITEM_NAMES[ITEM_HERO], "hero");
    EXPECT_EQ(ITEM_NAMES[ITEM_BLUESTAR], "bluestar");
    EXPECT_EQ(ITEM_NAMES[ITEM_BLUESTAR2], "bluestar");
    EXPECT_EQ(ITEM_NAMES[ITEM_QIQIU], "qiqiu");
    EXPECT_EQ(ITEM_NAMES[ITEM_GETTILI], "gettili");
    // Kinds 2, 3, 4 and 5 count as money; the neighbours 1 and 6 must not.
    for (int k = 0; k < kItemTypeCount; ++k) EXPECT_EQ(isMoneyItem(k), k >= 2 && k <= 5) << k;
}

TEST(ItemCatalogue, AnItemStartsEmptyAndKeepsCopiesOfWhatItIsGiven) {
    auto item = eng::make<Item>();
    EXPECT_EQ(item->getPX(), 0);
    EXPECT_EQ(item->getPY(), 0);
    EXPECT_EQ(item->getItemType(), ITEM_NULL);
    EXPECT_EQ(item->getImgName(), "");
    std::string name = "taizi";
    item->setImgName(name);
    // Changing the caller's string afterwards shows that the item holds its own copy.
    name = "changed";
    item->setItemType(ITEM_TAIZI);
    item->setPX(12.5f);
    item->setPY(-3);
    EXPECT_EQ(item->getImgName(), "taizi");
    EXPECT_EQ(item->getItemType(), ITEM_TAIZI);
    EXPECT_EQ(item->getPX(), 12.5f);
    EXPECT_EQ(item->getPY(), -3);
}

}  // namespace
