/*
 * Builds items from a fixture sheet and checks their resting place, physics body, collectable
 * state and short moves. An item record is filled first, the object is created from it and added
 * to a running physics scene, and initObj then makes it ready to be collected. Being in the scene
 * and being marked as added to the ground are separate states.
 */
#include "game/actors/itemObj.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/assets.h"
#include "engine/assets/frame_cache.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_scene.h"
#include "game/data/GameData.h"
#include "tests/game/GameTestSupport.h"

namespace {

class ItemObjTest : public gametest::GameTest {
protected:
    // The fixture root has to be registered before the sheet is loaded, since the sheet's path is
    // relative to it.
    ItemObjTest() {
        eng::files().addRoot(std::filesystem::path(UPDRAFT_TEST_DIR) / "fixtures");
        auto sheet = eng::frameCache().addSheet("sheet/items.plist");
        EXPECT_TRUE(sheet.ok()) << sheet.error().message;
        stage.runWithScene(scene);
    }

    // The record is complete before creatObj, because picture, kind and position are read from it
    // there. The scene holds the object, so the tests work with a plain pointer.
    ItemObj* build(ITEM_TYPE type, const char* img, float px, float py) {
        auto item = eng::make<Item>();
        item->setItemType(type);
        item->setImgName(img);
        item->setPX(px);
        item->setPY(py);
        ItemObj* obj = ItemObj::creatObj(item.get());
        scene->addChild(obj);
        return obj;
    }

    eng::Ptr<eng::PhysicsScene> scene = eng::PhysicsScene::create();
};

TEST_F(ItemObjTest, RestsCentredOnItsPictureAtTheItemScale) {
    ItemObj* obj = build(ITEM_XIANGZI, "box40x60", 100, 200);
    // The record gives the picture's lower left corner and the object rests on its centre: 100 +
    // 40 / 2 = 120 and 200 + 60 / 2 = 230. The 0.8 scale plays no part in this.
    EXPECT_EQ(obj->position(), (eng::Vec2{120, 230}));
    EXPECT_EQ(obj->getPX(), 120);
    EXPECT_EQ(obj->getPY(), 230);
    EXPECT_EQ(obj->tag(), ITEM_XIANGZI);
    EXPECT_EQ(obj->scale(), 0.8f);
    EXPECT_EQ(obj->getImgSize(), (eng::Size{40, 60}));
    EXPECT_FALSE(obj->getCouldBeGet());
    EXPECT_FALSE(obj->getHasAddToGround());
    EXPECT_TRUE(obj->isVisible());

    auto* body = dynamic_cast<eng::PhysicsBody*>(obj->body());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->def().shape, eng::BodyShape::EdgeBox);
    EXPECT_EQ(body->def().size, (eng::Size{40, 60}));
    EXPECT_EQ(body->def().categoryMask, 0x1u);
    EXPECT_EQ(body->def().collisionMask, 0x1u);
    EXPECT_EQ(body->def().contactTestMask, 0x1u);
    EXPECT_EQ(body->def().material.density, 0.1f);
    // The body follows the node's scale.
    EXPECT_FLOAT_EQ(body->worldRect().size.width, 32);
}

TEST_F(ItemObjTest, AnItemOfNoKindShowsNothingAndHasNoBody) {
    ItemObj* obj = build(ITEM_NULL, "", 64, 128);
    EXPECT_EQ(obj->getImg(), nullptr);
    EXPECT_EQ(obj->body(), nullptr);
    // Without a picture there is no half size to add, so the given position stays as it is.
    EXPECT_EQ(obj->position(), (eng::Vec2{64, 128}));
}

TEST_F(ItemObjTest, InitObjMakesATakenItemCollectableAgainAtItsRestingPlace) {
    ItemObj* obj = build(ITEM_SMALLMONEY, "coin20", 0, 0);
    obj->initObj();
    obj->addToGround();
    // Moves, hides and kills the item so that initObj has something to undo for each property
    // checked below.
    obj->setIsAutoMoving(true);
    obj->setPosition(300, 300);
    obj->setVisible(false);
    obj->setDead(true);
    obj->reMoveFormGround();
    EXPECT_EQ(obj->parent(), nullptr);
    EXPECT_FALSE(obj->getHasAddToGround());
    EXPECT_FALSE(obj->getIsAutoMoving());

    obj->initObj();
    EXPECT_TRUE(obj->isVisible());
    EXPECT_TRUE(obj->getCouldBeGet());
    EXPECT_FALSE(obj->getDead());
    EXPECT_EQ(obj->position(), (eng::Vec2{10, 10}));
}

TEST_F(ItemObjTest, ScreenPositionIsTheItemYMinusTheWorldHeightOnlyWhileAttached) {
    ItemObj* obj = build(ITEM_XIANGZI, "box40x60", 0, 0);
    obj->setPosition(70, 1500);
    GameData::getInstance()->curHeight = 1000;
    // The object already has a parent here; until addToGround is called the answer is still zero.
    EXPECT_EQ(obj->getPostionInScreen(), (eng::Vec2{0, 0}));
    obj->addToGround();
    EXPECT_EQ(obj->getPostionInScreen(), (eng::Vec2{70, 500}));
}

TEST_F(ItemObjTest, HazardCoinCannotBeTakenDuringItsFlightOut) {
    ItemObj* obj = build(ITEM_BIGMONEY, "coin20", 0, 0);
    obj->initObj();
    obj->setPosition(100, 100);
    obj->doMoneyCircleMove({250, 100});
    // The flight takes about 0.2 s: at 11 frames the coin is still on its way, at 13 it has
    // arrived and can be taken.
    frames(11);
    EXPECT_FALSE(obj->getCouldBeGet());
    EXPECT_LT(obj->position().x, 250);
    frames(2);
    EXPECT_TRUE(obj->getCouldBeGet());
    EXPECT_EQ(obj->position(), (eng::Vec2{250, 100}));
}

TEST_F(ItemObjTest, BoxPowerUpPopsInFromAThirdToFullSize) {
    ItemObj* obj = build(ITEM_POWER, "coin20", 0, 0);
    obj->initObj();
    obj->scaleApp();
    EXPECT_EQ(obj->scale(), 0.3f);
    // The growth lasts about 0.3 s, 18 frames, checked one frame before and one after. It ends at
    // 1.0, not at the usual item scale of 0.8.
    frames(17);
    EXPECT_FALSE(obj->getCouldBeGet());
    frames(2);
    EXPECT_TRUE(obj->getCouldBeGet());
    EXPECT_EQ(obj->scale(), 1.0f);
}

}  // namespace
