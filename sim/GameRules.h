// GameRules (bot): the game's rules as the autopilot's models use them. Every number comes from
// the game's own rules (game/data/GameRules.h), in the units the models work in; where a model
// means to differ, it says so there in terms of the game's value. On top: what each item kind
// does to a bounce, and the wrapping screen. Steering, the chain search, the spike guard and the
// motion model all build on these; none of them on each other for it. Pure functions.
#pragma once

#include <cmath>

#include "game/data/GameRules.h"

namespace sim {

struct WorldState;

inline constexpr float kScreenWidth = rules::kScreenWidth;
inline constexpr double kPointsPerG = rules::kTiltPointsPerG;
inline constexpr double kFall = rules::kFallSeconds;
// The hero's heights on screen: at rest, after a bounce, in a skill jump; and how fast it gets
// there (points a second). The models move it at these speeds toward those heights.
inline constexpr float kHeroRest = rules::kHeroRestY;
inline constexpr float kHeroJump = rules::kHeroRestY + rules::kHeroJumpRise;
inline constexpr float kHeroSkill = rules::kHeroRestY + rules::kHeroSkillRise;
inline constexpr float kHeroJumpSpeed =
    rules::kHeroJumpRise / static_cast<float>(rules::kHeroJumpRiseSeconds);
inline constexpr float kHeroSkillSpeed = rules::kHeroSkillRise / rules::kHeroSkillRiseSeconds;
inline constexpr float kHeroFallSpeed = rules::kHeroSinkPoints / rules::kHeroSinkSeconds;
// Items the ground manager takes out below the screen, with a margin: the models count an item
// gone once it is this far below the screen's bottom.
inline constexpr float kGoneBelow = -(rules::kItemRemoveBelow - 10);

// Whether touching an item of this kind bounces the hero.
bool bouncesHero(int kind);
// Items that stay after a bounce (a box struck from below stays too): bouncing on them again and
// again gets nowhere.
bool staysAfterBounce(int kind);
// The jump a bouncing item gives as `seen` stands; `safeAfter`: spikes are harmless after it
// (skill, shield).
float jumpFor(int kind, const WorldState& seen, bool& safeAfter);

// The shorter signed way from `from` to `to` on the wrapping screen. Inline: the planners call
// these in their innermost loops. fmod only when needed: the library call was a tenth of the
// bot's time, and within one screen width either way it returns its argument.
inline float wrapDelta(float from, float to) {
    float d = to - from;
    if (d >= kScreenWidth || d <= -kScreenWidth) d = std::fmod(d, kScreenWidth);
    if (d > kScreenWidth / 2)
        d -= kScreenWidth;
    else if (d < -kScreenWidth / 2)
        d += kScreenWidth;
    return d;
}
// An x on the screen, wrapped as the hero wraps.
inline float wrapX(float x) {
    if (x >= kScreenWidth || x <= -kScreenWidth) x = std::fmod(x, kScreenWidth);
    return x < 0 ? x + kScreenWidth : x;
}

}  // namespace sim
