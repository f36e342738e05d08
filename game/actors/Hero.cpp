/*
 * Builds the hero from two armatures, two particle systems and a body, and runs its moves, effects
 * and death. Height and scale are tweened on the hero node under separate tags, while the lean
 * turns only the main armature, so these motions can overlap. Death is a chain: callHeroDie plays
 * the movement, its completion event starts the drop, and the end of the drop resets the hero and
 * informs the ground manager. The effects and the balloon share one timer, which update advances.
 * initWithLayer must have succeeded before the other calls, because most of them use the armatures
 * and particles unchecked.
 */
#include "game/actors/Hero.h"

#include <cmath>
#include <string>

#include "engine/actions/tween.h"
#include "engine/armature/armature.h"
#include "engine/core/log.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics_body.h"
#include "game/actors/ItemType.h"
#include "game/data/GameRules.h"
#include "game/scene/GameScene.h"
#include "game/world/GroundManage.h"

namespace {

constexpr const char* kArmatureName = "hero";
constexpr const char* kSmokeFile = "particle/smoke.plist";
constexpr const char* kStarsFile = "particle/stars.plist";

// The game computes in float; the rules give fractional times in double.
constexpr float kScaleSeconds = rules::kBalloonGrowSeconds;
// Must differ from MOVE_ACTION_TAG (5), or stopping a vertical move would also stop the scaling.
constexpr int kScaleActionTag = 6;  // the balloon's growing and shrinking
constexpr float kNoBlend = 0;
// The effect armature moves between 49 and 51, so the hero at 50 has it either behind or in front.
constexpr int kArmatureZ = 50;
constexpr int kEffArmatureBackZ = 49;
constexpr int kEffArmatureFrontZ = 51;
constexpr int kParticleZ = 53;
constexpr eng::Vec2 kParticlePos{0, -95};
constexpr float kEffectSeconds = rules::kEffectSeconds;

constexpr float kSkillRiseSeconds = rules::kHeroSkillRiseSeconds;
constexpr float kJumpRiseSeconds = rules::kHeroJumpRiseSeconds;
constexpr float kSinkSeconds = rules::kHeroSinkSeconds;
constexpr float kStraightenOnJump = 0.05f;
constexpr float kStraightenOnFall = 0.1f;

constexpr float kLeanThreshold = 2;
constexpr float kLeanDegrees = 13;
constexpr float kLeanSeconds = 0.05f;
constexpr float kStraightenSeconds = 0.1f;

constexpr float kDeathDrop = 480;
constexpr float kDeathDropSeconds = 0.5f;

constexpr std::uint32_t kHeroBodyMask = 0x1;

// Vertical move to a height. The hero's x belongs to the tilt while it rises and falls, so
// the move leaves x alone instead of pinning it where the move started.
class MoveYTween final : public eng::Tween {
public:
    MoveYTween(float seconds, float toY) : eng::Tween(seconds), to_(toY) {}
    void start(eng::Node* target) override {
        eng::Tween::start(target);
        // Read at the start, not at construction, so the move begins from the height the target
        // has by then.
        from_ = target->position().y;
    }
    // Linear between the two heights: from 100 to 300, a t of 0.5 gives 200.
    void apply(float t) override { target_->setPositionY(from_ + (to_ - from_) * t); }

private:
    float to_;
    float from_ = 0;
};

eng::Ptr<eng::Tween> moveYTo(float seconds, float y) { return eng::make<MoveYTween>(seconds, y); }

}  // namespace

eng::Ptr<Hero> Hero::create() { return eng::make<Hero>(); }

eng::Ptr<Hero> Hero::creatWithLayer(GameScene* scene) {
    eng::Ptr<Hero> hero = create();
    if (!hero || !hero->initWithLayer(scene)) return nullptr;
    return hero;
}

Hero::Hero() = default;
Hero::~Hero() = default;

// Can return false with some parts already attached; creatWithLayer then drops the whole hero.
bool Hero::initWithLayer(GameScene* scene) {
    gameScene = scene;
    heroNum = 1;
    curState = HERO_READY;
    isScaleBig = false;

    setScale(rules::kHeroScale);
    setTag(ITEM_HERO);

    // Both come from the same armature data: one plays the state movements, the other the effect
    // movements.
    eng::Ptr<eng::Armature> main = eng::Armature::create(kArmatureName);
    eng::Ptr<eng::Armature> eff = eng::Armature::create(kArmatureName);
    if (!main || !eff) {
        eng::log::error("Hero",
                        "armature \"hero\" is not registered (common/hero.ExportJson not loaded)");
        return false;
    }
    armature = main.get();
    armature->setPosition(0, 0);
    addChild(armature, kArmatureZ);
    // The end of a loop counts as completion too. animationEvent picks out the death movement by
    // name, so the other movements pass through without effect.
    armature->setMovementHandler(
        [this](eng::Armature*, eng::MovementEvent event, std::string_view movement) {
            if (event == eng::MovementEvent::Complete || event == eng::MovementEvent::LoopComplete)
                animationEvent(movement, true);
        });

    effArmature = eff.get();
    effArmature->setPosition(0, 0);
    addChild(effArmature, kEffArmatureBackZ);
    effArmature->setVisible(false);

    // The normal body is half the armature's content size and the big one all of it: 120 x 160
    // gives 60 x 80 and 120 x 160. initBody reads both, so they are set before it runs.
    bodySize = armature->contentSize() / 2;
    bigSize = bodySize * 2;
    initBody();

    eng::Ptr<eng::ParticleSystem> smoke = eng::ParticleSystem::create(kSmokeFile);
    eng::Ptr<eng::ParticleSystem> stars = eng::ParticleSystem::create(kStarsFile);
    if (!smoke || !stars) {
        eng::log::error(
            "Hero", "particle files particle/smoke.plist and particle/stars.plist are required");
        return false;
    }
    smokeParticle = smoke.get();
    smokeParticle->setPosition(kParticlePos);
    addChild(smokeParticle, kParticleZ);
    smokeParticle->setVisible(false);
    setShowSkillBigJump(false);

    starsParticle = stars.get();
    starsParticle->setPosition(kParticlePos);
    addChild(starsParticle, kParticleZ);
    starsParticle->setVisible(false);
    setShowStarJump(false);

    // Comes after the smoke is hidden, since addEffect, which this calls, returns at once while
    // the smoke shows.
    initData();
    return true;
}

void Hero::initBody() {
    eng::BodyDef def;
    def.shape = eng::BodyShape::Box;
    // The size is chosen at the time of the call. setShowScaleBig does not rebuild the body, so a
    // change of isScaleBig counts only from the next initBody.
    def.size = isScaleBig ? bigSize : bodySize;
    def.categoryMask = kHeroBodyMask;
    def.collisionMask = kHeroBodyMask;
    def.contactTestMask = kHeroBodyMask;
    // Tweens and the tilt set the hero's position and the armature does the leaning, so physics
    // must neither pull nor turn the body.
    def.gravityEnabled = false;
    def.rotationEnabled = false;
    setBody(eng::PhysicsBody::create(def));
}

void Hero::initData() {
    effTime = 0;
    effDuration = kEffectSeconds;
    isEffTiming = false;
    addEffect(EFF_NONE);
    setPause(false);
}

void Hero::setFirstPostion(eng::Vec2 p) {
    jumpTo(p);
    firstPos = p;
}

// Only the y is used here: it is the rest height from which rises, falls and the death drop are
// measured.
void Hero::setFlyPostion(eng::Vec2 p) { flyPos = p; }

void Hero::playStateMovement(float blendSeconds) {
    // The name is state plus role number: HERO_FLY with heroNum 5 plays "fly5".
    armature->play(std::string(HERO_ANIM_NAMES[curState]) + std::to_string(heroNum), blendSeconds);
}

void Hero::setState(HeroState s) {
    // Setting the current state again neither restarts its movement nor stops a lean in progress.
    if (s == curState) return;
    armature->stopAllActions();
    curState = s;
    playStateMovement(eng::Armature::kDefaultBlend);
}

void Hero::setCurHeroID(int roleIndex) {
    // Index 1 gives role number 5; an index of -1 or 7 is read as 0 and gives 1.
    if (roleIndex < 0 || roleIndex >= static_cast<int>(HERO_ROLE_NUMBERS.size())) roleIndex = 0;
    heroNum = HERO_ROLE_NUMBERS[roleIndex];
    // Another role is another body: nothing to cross-fade from. And the game is paused until
    // the launch, so a fade would stand still at its start for all of Ready/Go.
    playStateMovement(kNoBlend);
}

void Hero::addFoce(JumpType type, float /*distance*/) {
    stopActionByTag(MOVE_ACTION_TAG);
    if (type == JUMP_SKILL) {
        // The skill rise takes the same time from any height, so it is faster the further the hero
        // has to go.
        runAction(eng::tagged(moveYTo(kSkillRiseSeconds, flyPos.y + rules::kHeroSkillRise),
                              MOVE_ACTION_TAG));
        setState(HERO_SKILL);
    } else {
        const float targetY = flyPos.y + rules::kHeroJumpRise;
        // Scales the time with the distance left to keep the speed constant: from the rest height
        // it is the full kJumpRiseSeconds, from halfway up it is half.
        const float seconds =
            std::fabs(position().y - targetY) / rules::kHeroJumpRise * kJumpRiseSeconds;
        runAction(eng::tagged(moveYTo(seconds, targetY), MOVE_ACTION_TAG));
        setState(HERO_FLY);
    }
    // Must follow setState, which stops the armature's actions on a change of state and would end
    // this turn too.
    armature->runAction(eng::rotateTo(kStraightenOnJump, 0));
}

void Hero::doFallDown() {
    stopActionByTag(MOVE_ACTION_TAG);
    // Constant speed again: kHeroSinkPoints of height take kSinkSeconds, and twice that height
    // takes twice as long.
    const float seconds =
        std::fabs(position().y - flyPos.y) / rules::kHeroSinkPoints * kSinkSeconds;
    runAction(eng::tagged(moveYTo(seconds, flyPos.y), MOVE_ACTION_TAG));
    setState(HERO_FALL);
    armature->runAction(eng::rotateTo(kStraightenOnFall, 0));
}

void Hero::callHeroDie() { setState(HERO_DIE); }

void Hero::setPosXInScreen(float dx) {
    // A dying hero ignores the tilt, so its x stays put for the death movement and the drop.
    if (curState == HERO_DIE) return;
    if (curState == HERO_FLY) {
        // Only a flying hero leans: a dx of 3 turns it to 13 degrees, -3 to -13, and 1 brings it
        // upright.
        if (std::fabs(dx) >= kLeanThreshold) {
            armature->runAction(eng::rotateTo(kLeanSeconds, dx > 0 ? kLeanDegrees : -kLeanDegrees));
        } else {
            armature->runAction(eng::rotateTo(kStraightenSeconds, 0));
        }
    }
    float x = position().x + dx;
    const bool wraps = x >= rules::kScreenWidth || x <= 0;
    // On a screen 540 wide, x 535 with a dx of 10 comes to 545 and wraps to 5. One width is added
    // or taken off per call, so dx must stay below a screen width.
    if (x >= rules::kScreenWidth) {
        x -= rules::kScreenWidth;
    } else if (x <= 0) {
        x += rules::kScreenWidth;
    }
    setPositionX(x);
    // Out at one edge, in at the other: drawn there at once, not sliding across the screen.
    if (wraps) skipInterpolation();
}

std::optional<eng::Vec2> Hero::wrapCopyOffset() const {
    // The armature's full width is its widest picture plus room for the lean and the effects.
    const float reach = armature->contentSize().width * scale();
    const float x = position().x;
    // With a reach of 100 on a width of 540, a hero at x 30 is shown again at 570 and one at 500
    // again at -40; from 100 to 440 there is no copy.
    if (x < reach) return eng::Vec2{rules::kScreenWidth, 0};
    if (x > rules::kScreenWidth - reach) return eng::Vec2{-rules::kScreenWidth, 0};
    return std::nullopt;
}

void Hero::animationEvent(std::string_view movement, bool finished) {
    if (!finished) return;
    // The name is built with the current role number, so the role must not change during the death
    // movement, or its end would go unnoticed and the drop would never start.
    if (movement == std::string(HERO_ANIM_NAMES[HERO_DIE]) + std::to_string(heroNum)) doFallDead();
}

void Hero::doFallDead() {
    runAction(eng::sequence(
        {eng::eased(eng::moveTo(kDeathDropSeconds, {position().x, flyPos.y - kDeathDrop}),
                    eng::Ease::SineOut),
         eng::call([this] { callGameOver(); })}));
}

void Hero::callGameOver() {
    armature->jumpTo({0, 0});
    effArmature->jumpTo({0, 0});
    armature->stopAllActions();
    effArmature->stopAllActions();
    // Leaves HERO_DIE, in which the tilt is ignored and callHeroDie would do nothing.
    setState(HERO_FLY);
    initBody();
    // Informed last, so the ground manager finds the hero already reset.
    if (GameScene* scene = GameScene::getInstance()) {
        if (GroundManage* ground = scene->getGroundManage()) ground->callGameOver();
    }
}

void Hero::doGameReplay() {
    setState(HERO_READY);
    // Needed even after setState, which blends into the ready movement, or does nothing if the
    // hero is already in that state.
    standReady();
    setRotation(0);
    // Back to the start for the next run: a jump, not a slide from where the last run ended.
    jumpTo(firstPos);
    armature->jumpTo({0, 0});
    effArmature->jumpTo({0, 0});
    addEffect(EFF_NONE);
    // After standReady, which clears isScaleBig, so the new body has the normal size.
    initBody();
}

void Hero::standReady() {
    // The game pauses as a run is prepared, so nothing animates from here to the launch: the
    // last run's death pose, lean or balloon would stand through Ready/Go (a cross-fade from
    // the end of the death movement stays at its start while paused).
    armature->stopAllActions();
    armature->setRotation(0);
    // Stopped before the scale is set, or a balloon tween still running would overwrite it.
    stopActionByTag(kScaleActionTag);
    setScale(rules::kHeroScale);
    isScaleBig = false;
    playStateMovement(kNoBlend);
}

void Hero::setPause(bool p) {
    isPause = p;
    eng::Node* parts[] = {armature, effArmature, smokeParticle, this};
    for (eng::Node* n : parts) {
        if (n == nullptr) continue;
        if (p) {
            n->pause();
        } else {
            n->resume();
        }
    }
}

void Hero::stopEffect() {
    // Leaves curEffType and the balloon's scale alone; callers deal with those themselves.
    effArmature->stopAnimation();
    isEffTiming = false;
    effArmature->setVisible(false);
}

void Hero::addEffect(HeroEffType e) {
    // While the smoke of a skill jump shows, every request is dropped, EFF_NONE included.
    if (smokeParticle != nullptr && smokeParticle->isVisible()) return;
    curEffType = e;
    if (e != EFF_NONE) {
        effArmature->setZOrder(e == EFF_SAFE || e == EFF_SHOE ? kEffArmatureFrontZ
                                                              : kEffArmatureBackZ);
        effArmature->play(HERO_EFF_NAMES[e]);
        effArmature->setVisible(true);
        effTime = 0;
        effDuration = kEffectSeconds;
        isEffTiming = true;
        // A new effect ends the balloon. Shrinking does not touch the timer, so the time just set
        // holds for the effect.
        setShowScaleBig(false);
    } else {
        stopEffect();
    }
}

void Hero::update(float dt) {
    if (isPause || !isEffTiming) return;
    effTime += dt;
    if (effTime >= effDuration) {
        addEffect(EFF_NONE);
        if (gameScene != nullptr) gameScene->showItemInTop(false, ITEM_SHOW_NONE);
        // The balloon runs on the same timer, and addEffect(EFF_NONE) does not shrink it.
        if (isScaleBig) setShowScaleBig(false);
    }
    // EFF_PRCHT shows only during a fall, though its time runs on in other states. Once it has
    // expired, curEffType is EFF_NONE and this no longer applies.
    if (curEffType == EFF_PRCHT) effArmature->setVisible(curState == HERO_FALL);
}

void Hero::setShowScaleBig(bool on) {
    if (on) {
        if (!isScaleBig)
            runAction(
                eng::tagged(eng::scaleTo(kScaleSeconds, rules::kBalloonScale), kScaleActionTag));
        // Restarts the shared timer: a balloon taken midway through an effect gives both a full
        // kEffectSeconds from now.
        effTime = 0;
        effDuration = kEffectSeconds;
        isEffTiming = true;
    } else {
        runAction(eng::tagged(eng::scaleTo(kScaleSeconds, rules::kHeroScale), kScaleActionTag));
    }
    isScaleBig = on;
}

void Hero::setShowSkillBigJump(bool on) {
    smokeParticle->removeAllChildren();
    if (on) {
        // Clears the effect before the smoke becomes visible, because from then on addEffect
        // refuses to.
        stopEffect();
        curEffType = EFF_NONE;
        smokeParticle->setVisible(true);
        setShowScaleBig(false);
        if (gameScene != nullptr) gameScene->showItemInTop(true, ITEM_SHOW_SKILL);
    } else {
        smokeParticle->setVisible(false);
        if (gameScene != nullptr) gameScene->showItemInTop(false, ITEM_SHOW_NONE);
    }
}

void Hero::setShowShoesJump(bool on) {
    if (smokeParticle->isVisible()) return;
    if (on) {
        addEffect(EFF_SHOE);
        setShowScaleBig(false);
        if (gameScene != nullptr) gameScene->showItemInTop(true, ITEM_SHOW_SHOES);
    } else {
        addEffect(EFF_NONE);
        if (gameScene != nullptr) gameScene->showItemInTop(false, ITEM_SHOW_NONE);
    }
}

// Switching on ends the balloon and the current effect. Unlike the smoke, the stars do not block
// later effects, and switching off leaves a running effect and its timer alone.
void Hero::setShowStarJump(bool on) {
    starsParticle->removeAllChildren();
    starsParticle->setVisible(on);
    if (on) {
        setShowScaleBig(false);
        addEffect(EFF_NONE);
        if (gameScene != nullptr) gameScene->showItemInTop(false, ITEM_SHOW_SKILL);
    } else {
        if (gameScene != nullptr) gameScene->showItemInTop(false, ITEM_SHOW_NONE);
    }
}
