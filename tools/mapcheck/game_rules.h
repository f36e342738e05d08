// The game's rules as the map checker models them: where segments land, how far and how long
// each jump moves the world, the fall, the hero's vertical moves and steering, the effect
// clocks. Every number is the game's own (game/data/GameRules.h), under the checker's names and
// in its units: whole points for the screen, frames and 0.1 s steps for the clocks.
#pragma once

#include "game/data/GameRules.h"

namespace tools::mapcheck::rules {

namespace game = ::rules;

// Design screen and segments.
constexpr int kScreenWidth = static_cast<int>(game::kScreenWidth);
constexpr int kScreenHeight = static_cast<int>(game::kScreenHeight);
// The maps' grid: a segment is exactly one screen of tiles.
constexpr int kTileSize = 60;
constexpr int kMapColumns = kScreenWidth / kTileSize;
constexpr int kMapRows = kScreenHeight / kTileSize;
// A map row r has py = 960 - r * tile height; a segment's items land at py + height + 960.
constexpr float kMapTop = game::kScreenHeight;
constexpr float kPlaceAbove = game::kSegmentLift;
// Items more than this far below the height are taken out of the world.
constexpr int kRemoveBelow = game::kItemRemoveBelow;

// Clocks: frames, and the 0.1 s steps of the ground manager and the hero, as whole counts.
// (Both positive, so adding a half rounds.)
constexpr int steps(double seconds, double step) {
    return static_cast<int>(seconds / step + 0.5);  // NOLINT(bugprone-incorrect-roundings)
}
constexpr double kFrameSeconds = game::kFrameSeconds;
constexpr int kTickFrames = steps(game::kTickSeconds, kFrameSeconds);
// 5 s and 10 s clocks counted in 0.1 s steps (the clock ends on the step that reaches it).
constexpr int kEffectTicks = steps(game::kEffectSeconds, game::kTickSeconds);
constexpr int kMagnetTicks = steps(game::kMagnetSeconds, game::kTickSeconds);
constexpr int kSkillTicks = steps(game::kSkillJumpSeconds, game::kTickSeconds);
constexpr int kShoesTicks = steps(game::kShoesSeconds, game::kTickSeconds);

// Jumps: distance of the world's move; its time is distance / 960 * 1.2 s.
constexpr float kNormalJump = game::kBounceDistance;
constexpr float kStarJump = game::kStarJumpDistance;
constexpr float kSkillJump = game::kSkillJumpDistance;
constexpr float kShoesBonus = game::kShoesBonus;
constexpr double kSecondsPerScreen = game::kJumpSecondsPerScreen;
constexpr double kMagnetSecondsPerScreen = game::kMagnetJumpSecondsPerScreen;
constexpr double kSkillTimeFactor = static_cast<double>(game::kSkillMoveShare) / game::kMoveShareOf;
constexpr double kShoesTimeFactor = static_cast<double>(game::kShoesMoveShare) / game::kMoveShareOf;

// The slide back after a jump; the hero dies when it ends.
constexpr float kFallDistance = game::kFallDistance;
constexpr double kFallSeconds = game::kFallSeconds;
constexpr double kParachuteFallSeconds = game::kParachuteFallSeconds;

// A run starts with the hero here on screen and the skill jump (the launch).
constexpr float kHeroStartX = game::kHeroStartX;
constexpr float kHeroStartY = game::kHeroStartY;

// The hero on screen: rest, flight and skill heights; its rise per kHeroRisePoints and sink per
// kHeroSinkPoints.
constexpr float kHeroRestY = game::kHeroRestY;
constexpr float kHeroFlyY = game::kHeroRestY + game::kHeroJumpRise;
constexpr float kHeroSkillY = game::kHeroRestY + game::kHeroSkillRise;
constexpr float kHeroRisePoints = game::kHeroJumpRise;
constexpr double kHeroRiseSeconds = game::kHeroJumpRiseSeconds;
constexpr float kHeroSinkPoints = game::kHeroSinkPoints;
constexpr double kHeroSinkSeconds = game::kHeroSinkSeconds;
constexpr double kHeroSkillRiseSeconds = game::kHeroSkillRiseSeconds;
constexpr float kHeroScale = game::kHeroScale;
constexpr float kBalloonScale = game::kBalloonScale;
constexpr double kScaleSeconds = game::kBalloonGrowSeconds;
// Steering: one accelerometer sample a frame moves the hero 25 x tilt (in g).
constexpr float kTiltPoints = static_cast<float>(game::kTiltPointsPerG);

// Items: drawn (and their bodies sized) at 0.8; the edge box outline is 1 point wide.
constexpr float kItemScale = game::kItemScale;
constexpr float kEdgeHalfWidth = game::kItemEdgeWidth / 2;

// Hazards and coins.
constexpr int kSpikePrice = game::kHazardPrice;
constexpr float kBurstRadius = game::kBurstRadius;
constexpr int kBurstCoins = game::kBurstCoins;
constexpr float kBurstDegree = game::kBurstDegree;
constexpr int kBurstFrames =
    steps(game::kBurstSeconds, kFrameSeconds);  // not collectable meanwhile
constexpr float kMagnetReach = game::kMagnetReach;
constexpr float kMagnetStep = game::kMagnetStep;  // points per frame

}  // namespace tools::mapcheck::rules
