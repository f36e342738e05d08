/*
 * Copies the live game's state into plain values. The by-value overload passes a fresh snapshot to
 * the in-place one, which works in two stages: frame, time, phase and the game data counters
 * first, then the hero, world and item fields once a scene with a hero and a ground manager is
 * found. The reset must come before both stages, because the early return between them leaves the
 * second group as the reset made it, with hasGame false.
 */
#include "sim/WorldSnapshot.h"

#include <cmath>
#include <vector>

#include "engine/scene/stage.h"
#include "game/actors/Hero.h"
#include "game/actors/itemObj.h"
#include "game/data/GameData.h"
#include "game/scene/GameScene.h"
#include "game/world/GroundManage.h"

namespace sim {

WorldSnapshot takeSnapshot(const eng::Stage& stage) {
    WorldSnapshot s;
    takeSnapshot(stage, s);
    return s;
}

void takeSnapshot(const eng::Stage& stage, WorldSnapshot& s) {
    s.items.clear();
    // Assigning through the base resets the plain fields but not the items vector, whose storage
    // survives clear() for reuse. Without this reset, a reused snapshot would keep the old hero
    // and hasGame after the scene is gone.
    static_cast<WorldState&>(s) = WorldState{};
    s.frame = stage.frames();
    s.time = stage.time();
    s.phase = currentPhase(stage);
    if (GameData* data = GameData::getInstance()) {
        s.money = data->getMoney();
        s.score = data->getScore();
        s.wudi = data->getWudiCount();
        s.fuhuo = data->getFuhuoCount();
    }
    GameScene* game = liveGameScene(stage);
    if (game == nullptr || game->getCurHero() == nullptr || game->getGroundManage() == nullptr)
        return;
    s.hasGame = true;

    const Hero& hero = *game->getCurHero();
    s.hero = hero.position();
    s.heroBox = hero.getBodySize() * std::fabs(hero.scale());
    s.heroState = hero.getCurState();
    s.heroEffect = hero.getCurEffType();

    const GroundManage& ground = *game->getGroundManage();
    const eng::Layer& layer = *ground.getItemGround();
    s.worldY = ground.position().y + layer.position().y;
    // The layer sinks as the hero climbs, hence the minus sign; the cast drops the fraction, so a
    // layer at y -350.7 gives 350.
    s.height = static_cast<int>(-layer.position().y);
    s.maxHeight = ground.getMaxHeight();
    s.curMapIndex = ground.getCurMapIndex();
    s.passedHeight = ground.getPassedHeight();
    s.orderPos = ground.getOrderPos();
    s.transferPlaced = ground.getZhongZhuanPlaced();
    s.rising = ground.getIsHeightCounting();
    s.dead = ground.isDead();
    s.skill = ground.isUseSkillJump();
    s.star = ground.isUseStarJump();
    s.shoes = ground.isUseShoesJump();
    s.shoesTime = ground.getShoesJumpTime();
    s.magnet = ground.isMoneyAutoMove();
    s.magnetTime = ground.getMoneyAutoMoveTime();
    s.heroEffectTime = hero.getEffTime();

    const eng::Vec2 origin{ground.position().x + layer.position().x, s.worldY};
    // Each view is written in place: one built aside and copied in was stored in small pieces
    // and read back whole, which stalled the copy on every item.
    const std::vector<eng::Ptr<ItemObj>>& objs = ground.getGroundItems();
    s.items.resize(objs.size());
    for (std::size_t i = 0; i < objs.size(); ++i) {
        const ItemObj& obj = *objs[i];
        ItemView& v = s.items[i];
        v.id = &obj;
        v.kind = obj.getItemType();
        v.world = obj.position();
        // With the origin at (10, -300), an item at (50, 700) in the layer is on screen at (60,
        // 400).
        v.screen = origin + v.world;
        v.size = obj.getImgSize() * std::fabs(obj.scale());
        v.visible = obj.isVisible();
        v.attached = obj.getHasAddToGround();
        v.takeable = obj.getCouldBeGet();
    }
}

}  // namespace sim
