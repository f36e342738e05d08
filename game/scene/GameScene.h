// GameScene: the game-play layer, only child of a physics scene. Owns every in-game layer
// (background, ground manager, hero, HUD, start panel, role selection, dialogs, ready/go),
// runs the 0.1 s scene tick, the one pause switch, the tilt input and the contact listener,
// carries the flow of runs, fans refreshes out to the screens and keeps the coin streak.
// Layers are owned by the scene graph; the pointers here are plain. Main thread only.
#pragma once

#include <cstddef>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "game/scene/GameEnums.h"

namespace eng {
class Menu;
class Widget;
struct Contact;
}  // namespace eng

class RankLayer;
class PauseLayer;
class RoleSelectLayer;
class FuhuoLayer;
class GameTipsLayer;
class GameButtonLayer;
class BackGroundLayer;
class GroundManage;
class Hero;

enum EffectType : int {
    EFFECT_GOLD = 0,
    EFFECT_SMOKE = 1,
};

// A one-shot particle effect at position (parent coordinates), z 30, removed when finished.
void creatParticle(eng::Node* parent, EffectType effect, eng::Vec2 position);
// Builds `count` effects of this kind ahead (set-up), so that many at once build none in play.
void reserveParticles(EffectType effect, std::size_t count);

class GameScene final : public eng::Layer {
public:
    // A new physics scene holding a newly built game layer (which becomes _instance).
    static eng::Ptr<eng::Scene> creatGameScene();
    // The most recently created game layer (not cleared when it is destroyed).
    static GameScene* getInstance();
    static eng::Ptr<GameScene> create();

    GameScene();
    ~GameScene() override;

    void onEnter() override;
    void onExit() override;
    // The scene tick, every 0.1 s.
    void update(float dt) override;
    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    void onAcceleration(const eng::Vec3& g, double time);
    // Desktop keys: Esc / Back opens the pause dialog during a run, resumes from it, and
    // closes the role selection, through the same operations as the buttons.
    void onKey(eng::Key key, bool pressed);

    // --- accessors ---
    eng::Widget* getUIRoot() const { return uiRoot; }
    Hero* getCurHero() const { return curHero; }
    GroundManage* getGroundManage() const { return groundManage; }
    BackGroundLayer* getBackGround() const { return backGround; }
    RankLayer* getRankLayer() const { return rankLayer; }
    PauseLayer* getPauseLayer() const { return pauseLayer; }
    RoleSelectLayer* getRoleSelectLayer() const { return roleSelectLayer; }
    FuhuoLayer* getFuhuoLayer() const { return fuhuoLayer; }
    GameTipsLayer* getGameTipsLayer() const { return gameTipsLayer; }
    GameButtonLayer* getButtonLayer() const { return buttonLayer; }
    eng::Menu* getTeachMenu() const { return teachMenu; }
    bool getIsPause() const { return isPause; }
    int getPickMoneyCount() const { return pickMoneyCount; }
    float getPickMoneyTime() const { return pickMoneyTime; }
    bool getIsPickMoney() const { return isPickMoney; }

    // --- pause switch and refresh fan-out ---
    void setGamePause(bool pause);
    void refsh();
    void refshFuhuo();
    void refshRank();
    void refshTopMenu();
    void refshMoney();
    void refshHeight();
    void showItemInTop(bool show, ItemShow item);
    // The coin streak that picks the coin sound.
    void setShowPickMoney(bool pick);

    // --- contacts ---
    bool onContactBegin(const eng::Contact& contact);

    // --- flow of runs ---
    void setShowRankLayer(bool show);
    void setShowRoleSelectLayer(bool show);
    void setShowPauseLayer(bool show);
    void setShowFuhuoLayer(bool show);
    void callGameReady();
    void setShowGameTeach0(eng::Node* sender);
    void doGameStart();
    void callGameOver();
    void callGameFuhuo();
    void callGameRePlay();

private:
    bool init();

    static GameScene* _instance;

    RankLayer* rankLayer = nullptr;
    PauseLayer* pauseLayer = nullptr;
    RoleSelectLayer* roleSelectLayer = nullptr;
    FuhuoLayer* fuhuoLayer = nullptr;
    GameTipsLayer* gameTipsLayer = nullptr;
    GameButtonLayer* buttonLayer = nullptr;
    BackGroundLayer* backGround = nullptr;
    GroundManage* groundManage = nullptr;
    Hero* curHero = nullptr;
    eng::Widget* uiRoot = nullptr;
    bool isPause = false;
    float pickMoneyTime = 0;
    int pickMoneyCount = 0;
    bool isPickMoney = false;
    eng::Menu* teachMenu = nullptr;
};
