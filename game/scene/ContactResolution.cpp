#include "engine/physics/contact_world.h"
#include "game/actors/Hero.h"
#include "game/actors/ItemType.h"
#include "game/actors/itemObj.h"
#include "game/audio/SoundManage.h"
#include "game/data/GameData.h"
#include "game/scene/GameScene.h"
#include "game/screens/GameButtonLayer.h"
#include "game/world/GroundManage.h"

namespace {

constexpr float kBounce = 350;
constexpr float kStarJump = 1500;
constexpr float kSkillJump = 3000;
constexpr int kCoinValue = 1;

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

    const int kind = first->tag();
    switch (kind) {
        case ITEM_SMALLMONEY:
        case ITEM_BIGMONEY:
        case ITEM_SMALLMONEY1:
        case ITEM_BIGMONEY1:
            if (!item->getCouldBeGet()) break;
            item->setVisible(false);
            ground->addFoce(JUMP_NORMAL, kBounce);
            creatParticle(ground->getItemGround(), EFFECT_GOLD, item->position());
            GameData::getInstance()->addMoney(kCoinValue);
            if (buttonLayer != nullptr) buttonLayer->refshMoney();
            SoundManage::getInstance()->playEffect(
                static_cast<SoundID>(SOUND_COIN0 + pickMoneyCount));
            setShowPickMoney(true);
            break;
        // A map's blue star is read as kind 9; both star kinds give the star jump.
        case ITEM_BLUESTAR2:
        case ITEM_BLUESTAR:
            if (!item->getCouldBeGet()) break;
            ground->addFoce(JUMP_STAR, kStarJump);
            break;
        case ITEM_XIANGZI:
            if (!item->getCouldBeGet()) break;
            if (hero->position().y >= item->getPostionInScreen().y) {
                item->setVisible(false);
                ground->creatNewItem(item->position());
            }
            ground->addFoce(JUMP_NORMAL, kBounce);
            break;
        case ITEM_QIQIU:
            if (!item->getCouldBeGet()) break;
            item->setVisible(false);
            ground->addFoce(JUMP_NORMAL, kBounce);
            hero->setShowScaleBig(true);
            showItemInTop(true, ITEM_SHOW_BALLOON);
            SoundManage::getInstance()->playEffect(SOUND_QIQIU);
            break;
        case ITEM_SAN:
            if (!item->getCouldBeGet()) break;
            item->setVisible(false);
            ground->addFoce(JUMP_NORMAL, kBounce);
            hero->addEffect(EFF_PRCHT);
            showItemInTop(true, ITEM_SHOW_PARACHUTE);
            SoundManage::getInstance()->playEffect(SOUND_SAN);
            break;
        case ITEM_DUNPAI:
            if (!item->getCouldBeGet()) break;
            item->setVisible(false);
            ground->addFoce(JUMP_NORMAL, kBounce);
            hero->addEffect(EFF_SAFE);
            showItemInTop(true, ITEM_SHOW_SHIELD);
            break;
        case ITEM_XIEZI:
            if (!item->getCouldBeGet()) break;
            item->setVisible(false);
            ground->addFoce(JUMP_SHOES, kBounce);
            SoundManage::getInstance()->playEffect(SOUND_SHOES);
            break;
        case ITEM_CITIE:
            if (!item->getCouldBeGet()) break;
            item->setVisible(false);
            ground->setMoenyAutoMove(true);
            showItemInTop(true, ITEM_SHOW_MAGNET);
            break;
        case ITEM_DICI1:
            if (!item->getCouldBeGet()) break;
            ground->creatCircleMoney(item, item->position());
            break;
        case ITEM_POWER:
            if (!item->getCouldBeGet()) break;
            item->setVisible(false);
            ground->addFoce(JUMP_SKILL, kSkillJump);
            break;
        case ITEM_TAIZI:
            if (!item->getCouldBeGet()) break;
            ground->addFoce(JUMP_PLATFORM, kBounce);
            SoundManage::getInstance()->playEffect(SOUND_TANHUANG);
            break;
        default: break;
    }
    return false;
}
