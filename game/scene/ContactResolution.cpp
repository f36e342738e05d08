#include "engine/physics/contact_world.h"
#include "game/actors/Hero.h"
#include "game/actors/ItemType.h"
#include "game/actors/itemObj.h"
#include "game/audio/SoundManage.h"
#include "game/data/GameData.h"
#include "game/data/GameRules.h"
#include "game/scene/GameScene.h"
#include "game/screens/GameButtonLayer.h"
#include "game/world/GroundManage.h"

namespace {

// What one contact works on: the scene, its ground manager, the item touched and the hero.
struct Touch {
    GameScene& scene;
    GroundManage& ground;
    ItemObj& item;
    Hero& hero;
};

void playSound(SoundID id) { SoundManage::getInstance()->playEffect(id); }

// A coin: taken with a bounce, a gold sparkle on the item layer (so it scrolls with the world),
// its money, and the streak's next coin sound.
void takeCoin(const Touch& t) {
    t.item.setVisible(false);
    t.ground.addFoce(JUMP_NORMAL, rules::kBounceDistance);
    creatParticle(t.ground.getItemGround(), EFFECT_GOLD, t.item.position());
    GameData::getInstance()->addMoney(rules::kCoinValue);
    if (GameButtonLayer* hud = t.scene.getButtonLayer()) hud->refshMoney();
    playSound(static_cast<SoundID>(SOUND_COIN0 + t.scene.getPickMoneyCount()));
    t.scene.setShowPickMoney(true);
}

// A box: struck from above (the hero at or over its screen height) it breaks into a random
// power-up; the hero bounces off it either way.
void hitBox(const Touch& t) {
    if (t.hero.position().y >= t.item.getPostionInScreen().y) {
        t.item.setVisible(false);
        t.ground.creatNewItem(t.item.position());
    }
    t.ground.addFoce(JUMP_NORMAL, rules::kBounceDistance);
}

void takeBalloon(const Touch& t) {
    t.item.setVisible(false);
    t.ground.addFoce(JUMP_NORMAL, rules::kBounceDistance);
    t.hero.setShowScaleBig(true);
    t.scene.showItemInTop(true, ITEM_SHOW_BALLOON);
    playSound(SOUND_QIQIU);
}

void takeParachute(const Touch& t) {
    t.item.setVisible(false);
    t.ground.addFoce(JUMP_NORMAL, rules::kBounceDistance);
    t.hero.addEffect(EFF_PRCHT);
    t.scene.showItemInTop(true, ITEM_SHOW_PARACHUTE);
    playSound(SOUND_SAN);
}

// No sound of its own.
void takeShield(const Touch& t) {
    t.item.setVisible(false);
    t.ground.addFoce(JUMP_NORMAL, rules::kBounceDistance);
    t.hero.addEffect(EFF_SAFE);
    t.scene.showItemInTop(true, ITEM_SHOW_SHIELD);
}

void takeShoes(const Touch& t) {
    t.item.setVisible(false);
    t.ground.addFoce(JUMP_SHOES, rules::kBounceDistance);
    playSound(SOUND_SHOES);
}

// No jump and no sound: the coins fly in for a while.
void takeMagnet(const Touch& t) {
    t.item.setVisible(false);
    t.ground.setMoenyAutoMove(true);
    t.scene.showItemInTop(true, ITEM_SHOW_MAGNET);
}

// The skill jump's own sound comes from the ground manager as the jump starts.
void takePower(const Touch& t) {
    t.item.setVisible(false);
    t.ground.addFoce(JUMP_SKILL, rules::kSkillJumpDistance);
}

// Springboards and stars stay and act again on the next contact.
void bounceOffSpringboard(const Touch& t) {
    t.ground.addFoce(JUMP_PLATFORM, rules::kBounceDistance);
    playSound(SOUND_TANHUANG);
}

void bounceOffStar(const Touch& t) { t.ground.addFoce(JUMP_STAR, rules::kStarJumpDistance); }

}  // namespace

// The world only detects overlaps: every contact is answered false, so nothing is pushed and
// all motion comes from the jumps. Items arrive first (edge boxes), the hero second.
bool GameScene::onContactBegin(const eng::Contact& contact) {
    eng::Node* first = contact.nodeA();
    eng::Node* second = contact.nodeB();
    if (first == nullptr || second == nullptr) return false;
    if (!first->isVisible() || second->tag() != ITEM_HERO) return false;
    auto* item = dynamic_cast<ItemObj*>(first);
    auto* hero = dynamic_cast<Hero*>(second);
    GroundManage* ground = groundManage;
    if (item == nullptr || hero == nullptr || ground == nullptr) return false;
    // A coin still bursting out of a hazard, a power-up still growing out of a box: not yet.
    if (!item->getCouldBeGet()) return false;

    const Touch t{*this, *ground, *item, *hero};
    // The rules, in the order they are tried.
    switch (first->tag()) {
        case ITEM_SMALLMONEY:
        case ITEM_BIGMONEY:
        case ITEM_SMALLMONEY1:
        case ITEM_BIGMONEY1: takeCoin(t); break;
        // A map's blue star is read as kind 9; both star kinds give the star jump.
        case ITEM_BLUESTAR2:
        case ITEM_BLUESTAR: bounceOffStar(t); break;
        case ITEM_XIANGZI: hitBox(t); break;
        case ITEM_QIQIU: takeBalloon(t); break;
        case ITEM_SAN: takeParachute(t); break;
        case ITEM_DUNPAI: takeShield(t); break;
        case ITEM_XIEZI: takeShoes(t); break;
        case ITEM_CITIE: takeMagnet(t); break;
        case ITEM_DICI1:
            // The hazard handler decides everything, whether the hazard goes included.
            ground->creatCircleMoney(item, item->position());
            break;
        case ITEM_POWER: takePower(t); break;
        case ITEM_TAIZI: bounceOffSpringboard(t); break;
        default: break;
    }
    return false;
}
