// Hero: the player character. Shows its state movements on one armature and its effects on a
// second, carries the game's one movable physics body (tag ITEM_HERO), rises and falls between
// its rest height and a point above it, leans with the tilt, wraps around the screen edges and
// plays its death. The world, not the hero, does the climbing. Main thread only.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/node.h"
#include "game/scene/GameEnums.h"

namespace eng {
class Armature;
class ParticleSystem;
}  // namespace eng

class GameScene;

enum HeroState : int {
    HERO_READY = 0,
    HERO_FLY = 1,
    HERO_DIE = 2,
    HERO_SAFE = 3,
    HERO_SHOE = 4,
    HERO_PRCHT = 5,
    HERO_SKILL = 6,
    HERO_FALL = 7,
    HERO_MOVELEFT = 8,
    HERO_MOVERIGHT = 9,
};

enum HeroEffType : int {
    EFF_NONE = 0,
    EFF_SAFE = 1,
    EFF_SHOE = 2,
    EFF_PRCHT = 3,
};

inline constexpr std::array<std::string_view, 10> HERO_ANIM_NAMES = {
    "ready", "fly", "die", "safe", "shoe", "prcht", "skill", "fall", "moveleft", "moveright",
};
inline constexpr std::array<std::string_view, 6> HERO_EFF_NAMES = {
    "", "safe1", "shoe1", "prcht1", "", "",
};
// Role index 0..4 -> movement suffix.
inline constexpr std::array<int, 5> HERO_ROLE_NUMBERS = {1, 5, 3, 4, 2};

// Tag of the hero's vertical move actions.
inline constexpr int MOVE_ACTION_TAG = 5;

class Hero final : public eng::Node {
public:
    static eng::Ptr<Hero> create();
    // The hero with its set-up done, or null. The returned Ptr is the creator's reference.
    static eng::Ptr<Hero> creatWithLayer(GameScene* scene);

    Hero();
    ~Hero() override;

    bool initWithLayer(GameScene* scene);
    void initBody();
    void initData();

    void setFirstPostion(eng::Vec2 p);
    void setFlyPostion(eng::Vec2 p);
    eng::Vec2 getFirstPostion() const { return firstPos; }
    eng::Vec2 getFlyPostion() const { return flyPos; }

    void setState(HeroState s);
    HeroState getCurState() const { return curState; }
    // Role index 0..4 (others read as 0); replays the current state's movement.
    void setCurHeroID(int roleIndex);
    int getHeroNum() const { return heroNum; }

    void addFoce(JumpType type, float distance);
    void doFallDown();
    void callHeroDie();
    void setPosXInScreen(float dx);
    // Where the hero shows a second time while it crosses a side edge of the screen (it wraps
    // around, so part of it is already at the other side): +/-540 in x, or none.
    std::optional<eng::Vec2> wrapCopyOffset() const;
    // The hero's step: the effect timer (called by the game scene's tick).
    void update(float dt) override;
    void doGameReplay();
    void setPause(bool p);
    bool getIsPause() const { return isPause; }

    void addEffect(HeroEffType e);
    HeroEffType getCurEffType() const { return curEffType; }
    void setShowSkillBigJump(bool on);
    void setShowShoesJump(bool on);
    void setShowScaleBig(bool on);
    void setShowStarJump(bool on);
    bool getIsScaleBig() const { return isScaleBig; }
    bool getIsEffTiming() const { return isEffTiming; }
    float getEffTime() const { return effTime; }

    eng::Armature* getArmature() const { return armature; }
    eng::Armature* getEffArmature() const { return effArmature; }
    eng::ParticleSystem* getSmokeParticle() const { return smokeParticle; }
    eng::ParticleSystem* getStarsParticle() const { return starsParticle; }
    eng::Size getBodySize() const { return bodySize; }

private:
    void animationEvent(std::string_view movement, bool finished);
    void doFallDead();
    void callGameOver();
    // The current state's movement with the current role's suffix; `blendSeconds` as
    // Armature::play takes it.
    void playStateMovement(float blendSeconds);
    // The hero as a run starts: upright, at the scale of no balloon, the ready movement
    // from its first pose.
    void standReady();
    void stopEffect();

    eng::Armature* armature = nullptr;
    eng::Armature* effArmature = nullptr;
    eng::ParticleSystem* smokeParticle = nullptr;
    eng::ParticleSystem* starsParticle = nullptr;
    eng::Size bodySize;
    eng::Size bigSize;
    HeroState curState = HERO_READY;
    GameScene* gameScene = nullptr;
    HeroEffType curEffType = EFF_NONE;
    eng::Vec2 firstPos;
    eng::Vec2 flyPos;
    float effTime = 0;
    float effDuration = 5.0f;
    bool isEffTiming = false;
    bool isPause = false;
    int heroNum = 1;
    bool isScaleBig = false;
};
