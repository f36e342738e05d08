// The flow of runs on the game scene: showing and hiding the screens, preparing, launching,
// ending, reviving and replaying a run, and the one-time teaching picture. The phase is not
// stored: it is the pause flag together with which screen shows.
#include "engine/assets/assets.h"
#include "engine/scene/menu.h"
#include "game/actors/Hero.h"
#include "game/data/GameData.h"
#include "game/data/GameRules.h"
#include "game/scene/GameScene.h"
#include "game/screens/FuhuoLayer.h"
#include "game/screens/GameButtonLayer.h"
#include "game/screens/GameTipsLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RankLayer.h"
#include "game/screens/RoleSelectLayer.h"
#include "game/world/BackGroundLayer.h"
#include "game/world/GroundManage.h"

namespace {

constexpr std::string_view kTeachPicture = "common/help.png";
constexpr eng::Vec2 kTeachPosition{270, 480};
constexpr int kTeachMenuZOrder = 100;

}  // namespace

void GameScene::setShowRankLayer(bool show) {
    setGamePause(show);
    rankLayer->setVisible(show);
    rankLayer->setEnable(show);
    if (show) rankLayer->refshRank();
}

void GameScene::setShowRoleSelectLayer(bool show) {
    rankLayer->setEnable(!show);
    roleSelectLayer->setVisible(show);
}

void GameScene::setShowPauseLayer(bool show) {
    GameData::getInstance()->saveHistroyScore();
    pauseLayer->setVisible(show);
    pauseLayer->setEnable(show);
    setGamePause(show);
}

void GameScene::setShowFuhuoLayer(bool show) {
    setGamePause(show);
    fuhuoLayer->setEnable(show);
    fuhuoLayer->setVisible(show);
    if (show) {
        GameData::getInstance()->saveHistroyScore();
        fuhuoLayer->refshFuhuoTips();
    }
}

void GameScene::callGameReady() {
    GameData* data = GameData::getInstance();
    data->reSetScore();
    data->reSetMoney();
    refshTopMenu();
    setShowRankLayer(false);
    setGamePause(true);
    curHero->doGameReplay();

    if (!data->getHasShowTeach()) {
        if (teachMenu != nullptr) {
            teachMenu->setEnabled(true);
            teachMenu->setVisible(true);
            return;
        }
        eng::Ptr<eng::Sprite> normal = eng::makeSprite(kTeachPicture);
        eng::Ptr<eng::Sprite> pressed = eng::makeSprite(kTeachPicture);
        // Without its picture (logged by makeSprite) the teaching step cannot be tapped away;
        // the run goes on to ready/go and the picture is offered again next time.
        if (normal && pressed) {
            eng::Ptr<eng::ImageButton> button = eng::ImageButton::create(
                normal, pressed, [this](eng::Node* sender) { setShowGameTeach0(sender); });
            button->setPosition(kTeachPosition);
            eng::Ptr<eng::Menu> menu = eng::Menu::create();
            menu->addButton(button);
            menu->setPosition({0, 0});
            addChild(menu, kTeachMenuZOrder);
            teachMenu = menu;
            return;
        }
    }
    gameTipsLayer->showGameReady();
}

void GameScene::setShowGameTeach0(eng::Node*) {
    GameData::getInstance()->saveTeach();
    teachMenu->setEnabled(false);
    teachMenu->setVisible(false);
    callGameReady();
}

void GameScene::doGameStart() {
    setShowRankLayer(false);
    setGamePause(false);
    groundManage->addFoce(JUMP_SKILL, rules::kSkillJumpDistance);
}

void GameScene::callGameOver() { setShowFuhuoLayer(true); }

void GameScene::callGameFuhuo() {
    GameData* data = GameData::getInstance();
    if (data->getFuhuoCount() > 0) data->addFuhuoCount(-1);
    fuhuoLayer->refshFuhuoTips();
    setShowFuhuoLayer(false);
    groundManage->setGameFuhuo();
    groundManage->addFoce(JUMP_SKILL, rules::kSkillJumpDistance);
}

void GameScene::callGameRePlay() {
    showItemInTop(false, ITEM_SHOW_NONE);
    groundManage->doGameReplay();
    curHero->doGameReplay();
    backGround->jumpTo({backGround->position().x, 0});
    setShowRankLayer(true);
}
