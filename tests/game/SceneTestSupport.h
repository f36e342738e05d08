// A game scene built as the main menu builds it after loading, running on the test stage.
#pragma once

#include "engine/physics/contact_world.h"
#include "engine/physics/physics_body.h"
#include "game/actors/Hero.h"
#include "game/actors/itemObj.h"
#include "game/scene/GameScene.h"
#include "game/world/BackGroundLayer.h"
#include "game/world/GroundManage.h"
#include "tests/game/GameTestSupport.h"

namespace gametest {

class SceneTest : public GameTest {
protected:
    SceneTest() {
        loadGameAssets();
        MapManager::getInstance();
        GameData::getInstance();
        scene = GameScene::creatGameScene();
        EXPECT_TRUE(scene);
        if (!scene) return;
        stage.runWithScene(scene);
        game = GameScene::getInstance();
        ground = game->getGroundManage();
        hero = game->getCurHero();
        bg = game->getBackGround();
    }

    // Runs the game without the start panel's flow: everything moves, the HUD is enabled.
    void unpause() { game->setGamePause(false); }
    // Keeps the hero clear of every item so only the test's own contacts happen.
    void isolateHero() { hero->setPositionX(-10000); }
    float height() const { return -ground->getItemGround()->position().y; }

    // A contact as the world reports it: the item's edge box first, the hero second.
    bool touch(eng::Node* item) {
        eng::Contact c{static_cast<eng::PhysicsBody*>(item->body()),
                       static_cast<eng::PhysicsBody*>(hero->body())};
        return game->onContactBegin(c);
    }

    // A fresh attached item of a kind, at a position in the item layer.
    ItemObj* addItem(ITEM_TYPE type, eng::Vec2 at) {
        auto item = eng::make<Item>();
        item->setItemType(type);
        item->setImgName(std::string(ITEM_NAMES[type]));
        ItemObj* obj = ItemObj::creatObj(item.get());
        obj->initObj();
        obj->addToGround();
        obj->setPosition(at);
        ground->getItemGround()->addChild(obj);
        return obj;
    }

    std::vector<std::string> effects() const { return audio->playedEffects(); }

    eng::Ptr<eng::Scene> scene;
    GameScene* game = nullptr;
    GroundManage* ground = nullptr;
    Hero* hero = nullptr;
    BackGroundLayer* bg = nullptr;
};

}  // namespace gametest
