/*
 * Builds the screen a run is played on and drives it: background, ground, hero, HUD and dialogs
 * are children that init() creates, checks together and leaves paused behind the start panel. A
 * timer calls update(), which passes each step to background, ground and hero unless isPause is
 * set; setGamePause() changes that flag and tells the layers. onEnter() hooks up contacts, touch,
 * tilt and keys, and onExit() removes the listeners. creatGameScene() is the way in, since
 * contacts need the physics scene it puts the layer into.
 */
#include "game/scene/GameScene.h"

#include "engine/core/log.h"
#include "engine/physics/physics_scene.h"
#include "engine/runtime/services.h"
#include "engine/scene/menu.h"
#include "engine/scene/offset_copy.h"
#include "engine/scene/stage.h"
#include "engine/ui/layout_loader.h"
#include "game/actors/Hero.h"
#include "game/audio/SoundManage.h"
#include "game/data/GameRules.h"
#include "game/scene/ParticlePool.h"
#include "game/screens/FuhuoLayer.h"
#include "game/screens/GameButtonLayer.h"
#include "game/screens/GameTipsLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RankLayer.h"
#include "game/screens/RoleSelectLayer.h"
#include "game/world/BackGroundLayer.h"
#include "game/world/GroundManage.h"

namespace {

constexpr const char* kLayoutFile = "ui/GamePage.json";
constexpr const char* kTickKey = "tick";
constexpr float kTickInterval = rules::kTickSeconds;

// Draw order, higher in front: the world at 5 to 7, the HUD at 8, then the dialogs, so an open
// dialog covers the game.
constexpr int kBackGroundZ = 5;
constexpr int kGroundZ = 6;
constexpr int kHeroZ = 7;
constexpr int kButtonZ = 8;
constexpr int kFuhuoZ = 11;
constexpr int kRankZ = 13;
// Above the start panel it opens over, below the pause dialog.
constexpr int kRoleSelectZ = 14;
constexpr int kPauseZ = 15;
constexpr int kTipsZ = 18;

constexpr eng::Vec2 kHeroStart{rules::kHeroStartX, rules::kHeroStartY};
constexpr eng::Vec2 kHeroFly{rules::kHeroStartX, rules::kHeroRestY};

// Tweens of each kind running at once: long sessions of busy play peak at 79 of all kinds
// together (the jumps' moves and two hazards' bursts of coins in flight).
constexpr std::size_t kMostTweens = 96;

constexpr int kLastStreakSound = 14;
constexpr float kStreakSeconds = 1.0f;

}  // namespace

GameScene* GameScene::_instance = nullptr;

eng::Ptr<eng::Scene> GameScene::creatGameScene() {
    eng::Ptr<eng::PhysicsScene> scene = eng::PhysicsScene::create();
    eng::Ptr<GameScene> layer = create();
    if (!layer) return nullptr;
    // Set only after init() has passed, so getInstance() called during set-up still gives the
    // earlier value, null for the first scene. The pointer doesn't own the layer; the returned
    // scene does.
    _instance = layer.get();
    scene->addChild(layer);
    // Every item that can be in play, and the hero.
    scene->world().reserve(layer->getGroundManage()->mostItems() + 1);
    return scene;
}

GameScene* GameScene::getInstance() { return _instance; }

eng::Ptr<GameScene> GameScene::create() {
    eng::Ptr<GameScene> layer = eng::make<GameScene>();
    if (!layer->init()) return nullptr;
    return layer;
}

GameScene::GameScene() = default;
GameScene::~GameScene() = default;

bool GameScene::init() {
    // The layout tree only lives through the set-up: each screen takes its panel out of it.
    auto layout = eng::layoutLoader().load(kLayoutFile);
    eng::Ptr<eng::Widget> root;
    if (layout) {
        root = layout.value();
    } else {
        eng::log::error("GameScene", layout.error().message);
    }
    uiRoot = root.get();

    BackGroundLayer* bg = BackGroundLayer::create();
    addChild(bg, kBackGroundZ);
    backGround = bg;

    // The HUD comes before hero and ground because both report items while being set up, and
    // showItemInTop() drops a report as long as buttonLayer is null.
    eng::Ptr<GameButtonLayer> hud = GameButtonLayer::creatWithLayer(this);
    addChild(hud, kButtonZ);
    buttonLayer = hud.get();

    eng::Ptr<RankLayer> rank = RankLayer::creatWithLayer(this);
    addChild(rank, kRankZ);
    rankLayer = rank.get();

    eng::Ptr<GameTipsLayer> tips = GameTipsLayer::creatWithLayer(this);
    addChild(tips, kTipsZ);
    gameTipsLayer = tips.get();

    eng::Ptr<PauseLayer> pauseDialog = PauseLayer::creatWithLayer(this);
    addChild(pauseDialog, kPauseZ);
    pauseLayer = pauseDialog.get();

    eng::Ptr<FuhuoLayer> fuhuo = FuhuoLayer::creatWithLayer(this);
    addChild(fuhuo, kFuhuoZ);
    fuhuoLayer = fuhuo.get();

    eng::Ptr<RoleSelectLayer> roles = RoleSelectLayer::creatWithLayer(this);
    addChild(roles, kRoleSelectZ);
    roleSelectLayer = roles.get();

    eng::Ptr<Hero> hero = Hero::creatWithLayer(this);
    addChild(hero, kHeroZ);
    curHero = hero.get();
    if (curHero != nullptr) {
        curHero->setPosition(kHeroStart);
        curHero->setFlyPostion(kHeroFly);
        curHero->setFirstPostion(kHeroStart);
        curHero->setState(HERO_READY);
        addChild(eng::OffsetCopy::create(hero, [h = curHero] { return h->wrapCopyOffset(); }),
                 kHeroZ);
    }

    eng::Ptr<GroundManage> ground = GroundManage::creatWithLayer(this);
    addChild(ground, kGroundZ);
    groundManage = ground.get();

    // The local root lets go of the tree when init() returns, so the member must not go on
    // pointing at it.
    uiRoot = nullptr;
    // This check has to stand before the setShow calls: they reach setGamePause(), which uses
    // backGround, buttonLayer, groundManage and curHero without testing them.
    if (!backGround || !buttonLayer || !rankLayer || !gameTipsLayer || !pauseLayer || !fuhuoLayer ||
        !roleSelectLayer || !curHero || !groundManage) {
        eng::log::error(
            "GameScene",
            "the game screen cannot be built: a required layer failed to set up (see above)");
        return false;
    }

    setShowRankLayer(false);
    setShowPauseLayer(false);
    setShowFuhuoLayer(false);
    setShowRoleSelectLayer(false);

    // What busy play needs at once is made now, so play itself allocates nothing.
    reserveParticles(EFFECT_GOLD, ParticlePool::kMostKept);
    if (eng::Stage* stage = eng::Stage::current()) stage->tweens().reserve(kMostTweens);

    schedule(kTickKey, kTickInterval, [this](float dt) { update(dt); });
    // With the flag false, opening the start panel is a real change to paused; setGamePause()
    // would skip telling the layers if it were already true.
    setGamePause(false);
    setShowRankLayer(true);
    setShowPickMoney(false);
    return true;
}

// The world is looked up here, not in init(), because the layer joins the physics scene only after
// init(). Without a world the contact listener is left out.
void GameScene::onEnter() {
    eng::Layer::onEnter();
    if (eng::ContactWorld* world = eng::worldOf(*this))
        world->addContactListener(this,
                                  [this](const eng::Contact& c) { return onContactBegin(c); });
    eng::Input& input = eng::Stage::current()->input();
    eng::TouchListener touch;
    touch.began = [this](const eng::Touch& t) { return onTouchBegan(t); };
    touch.moved = [this](const eng::Touch& t) { onTouchMoved(t); };
    touch.ended = [this](const eng::Touch& t) { onTouchEnded(t); };
    input.addTouchListener(this, std::move(touch));
    input.setAccelerometerEnabled(true);
    input.addAccelerometerListener(
        this, [this](const eng::Vec3& g, double time) { onAcceleration(g, time); });
    input.addKeyListener(this, [this](eng::Key key, bool pressed) { onKey(key, pressed); });
}

// Escape and Back close an open pause dialog, else pause a running game, else close the role
// panel. With the role panel over the rank panel the game is already paused, so the third case
// applies; with the rank panel alone nothing happens.
void GameScene::onKey(eng::Key key, bool pressed) {
    if (pressed && key == eng::Key::M) {
        // The desktop's music key: the menu's music switch, stored, from anywhere in the game.
        SoundManage::getInstance()->switchSound();
        return;
    }
    if (!pressed || (key != eng::Key::Escape && key != eng::Key::Back)) return;
    if (pauseLayer != nullptr && pauseLayer->isVisible()) {
        setShowPauseLayer(false);
    } else if (!isPause) {
        setShowPauseLayer(true);
    } else if (roleSelectLayer != nullptr && roleSelectLayer->isVisible()) {
        setShowRoleSelectLayer(false);
    }
}

void GameScene::onExit() {
    eng::Layer::onExit();
    if (eng::ContactWorld* world = eng::worldOf(*this)) world->removeListenersFor(this);
    if (eng::Stage* stage = eng::Stage::current()) stage->input().removeListenersFor(this);
    eng::layoutLoader().releaseCache();
}

// Pausing stops the streak clock too, so a streak survives the pause dialog. In play, one second
// without a coin ends it.
void GameScene::update(float dt) {
    if (isPause) return;
    if (isPickMoney) {
        pickMoneyTime += dt;
        if (pickMoneyTime >= kStreakSeconds) setShowPickMoney(false);
    }
    backGround->update(dt);
    groundManage->update(dt);
    curHero->update(dt);
}

bool GameScene::onTouchBegan(const eng::Touch& /*touch*/) { return !isPause; }
void GameScene::onTouchMoved(const eng::Touch& /*touch*/) {}
void GameScene::onTouchEnded(const eng::Touch& /*touch*/) {}

// Tilt sets the hero's place directly and isn't added up over time: g.x = 0 gives 0, and twice the
// tilt gives twice the value.
void GameScene::onAcceleration(const eng::Vec3& g, double /*time*/) {
    if (isPause) return;
    curHero->setPosXInScreen(static_cast<float>(g.x * rules::kTiltPointsPerG));
}

// Equal values return at once, so the layers hear only of changes. The HUD gets the opposite
// value, as it is enabled only during play.
void GameScene::setGamePause(bool pause) {
    if (pause == isPause) return;
    isPause = pause;
    backGround->setPause(pause);
    buttonLayer->setEnable(!pause);
    groundManage->setPause(pause);
    curHero->setPause(pause);
    // Pause, death, the end of a run: nobody feels the settings store folding its log now.
    if (pause) eng::prefs().useQuietMoment();
}

void GameScene::refsh() {
    refshFuhuo();
    refshRank();
    refshTopMenu();
}
void GameScene::refshFuhuo() { fuhuoLayer->refshFuhuoTips(); }
void GameScene::refshRank() { rankLayer->refshRank(); }
void GameScene::refshTopMenu() { buttonLayer->refshScreen(); }
void GameScene::refshMoney() { buttonLayer->refshMoney(); }
void GameScene::refshHeight() { buttonLayer->refshHeight(); }
void GameScene::showItemInTop(bool show, ItemShow item) {
    // The hero and the ground manager report during their own set-up, before the HUD exists
    // in a partly built scene.
    if (buttonLayer != nullptr) buttonLayer->setShowItem(show, item);
}

// takeCoin() reads the count for its sound before calling this. The first coin plays sound 0 and
// raises the count to 1; the fifteenth plays 14, and 15 is over the limit, so the count returns to
// 0 and the sixteenth starts over. Each coin also restarts the one-second clock. Passing false
// ends the streak.
void GameScene::setShowPickMoney(bool pick) {
    if (pick) {
        isPickMoney = true;
        pickMoneyTime = 0;
        pickMoneyCount += 1;
        if (pickMoneyCount > kLastStreakSound) pickMoneyCount = 0;
    } else {
        isPickMoney = false;
        pickMoneyTime = 0;
        pickMoneyCount = 0;
    }
}
