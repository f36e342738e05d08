// GameRules: the numbers of the game's rules, each named by what it means, in one place. The
// game's own code reads them here, and so does every model of the game outside it (the
// autopilot's in sim/, the map checker's in tools/mapcheck/); a model that means to differ says
// so next to its value, written in terms of these.
//
// Units: design points of the 540 x 960 screen (origin bottom left) and seconds. Fractional
// times are given in double, the precision the models compute in; the game's float code converts
// them once (to the same float the literal would give). Plain constants, no other header needed.
#pragma once

namespace rules {

// --- the screen and the clocks ---------------------------------------------------------------

// The hero leaves one side of the screen and comes in at the other: the wrap width.
inline constexpr float kScreenWidth = 540;
inline constexpr float kScreenHeight = 960;
inline constexpr double kFrameSeconds = 1.0 / 60;
// The game scene's tick: the ground manager's step (timed states, items, segments) and the
// hero's effect clock.
inline constexpr double kTickSeconds = 0.1;
// The height count's own schedule.
inline constexpr double kHeightCountSeconds = 1.0 / 30;

// --- jumps: how far the world moves down, and in what time ------------------------------------

// Coins, box, balloon, parachute, shield, shoes, springboard and a protected hazard.
inline constexpr float kBounceDistance = 350;
inline constexpr float kStarJumpDistance = 1500;
// Start of a run, revive, the skill button and the power item.
inline constexpr float kSkillJumpDistance = 3000;
// Added to every jump while the shoes are on (not to the jump that puts them on).
inline constexpr float kShoesBonus = 200;
// A jump's move takes distance / kScreenHeight x this many seconds (with the magnet on, the
// second figure); the skill jump's move takes kSkillMoveShare / kMoveShareOf of it at constant
// speed, the shoes' kShoesMoveShare / kMoveShareOf with easing.
inline constexpr double kJumpSecondsPerScreen = 1.2;
inline constexpr double kMagnetJumpSecondsPerScreen = 0.8;
inline constexpr int kSkillMoveShare = 3;
inline constexpr int kShoesMoveShare = 4;
inline constexpr int kMoveShareOf = 5;

// --- the fall after a jump ---------------------------------------------------------------------

// The world slides back one screen in this time; the hero dies when the slide ends.
inline constexpr float kFallDistance = kScreenHeight;
inline constexpr double kFallSeconds = 1.5;
inline constexpr double kParachuteFallSeconds = 2.5;

// --- timed states -------------------------------------------------------------------------------

inline constexpr double kMagnetSeconds = 5;
inline constexpr double kSkillJumpSeconds = 5;  // or until its move ends
inline constexpr double kShoesSeconds = 10;
// The hero's effect clock: shield, shoes look, parachute, balloon.
inline constexpr double kEffectSeconds = 5;

// --- the hero on the screen ----------------------------------------------------------------------

inline constexpr float kHeroStartX = kScreenWidth / 2;
inline constexpr float kHeroStartY = 200;
// Its rest height in flight; every vertical move is measured from it.
inline constexpr float kHeroRestY = 420;
// A jump lifts it kHeroJumpRise above rest at kHeroJumpRise points per kHeroJumpRiseSeconds; a
// skill jump kHeroSkillRise above rest in kHeroSkillRiseSeconds; falling, it sinks back to rest
// at kHeroSinkPoints per kHeroSinkSeconds.
inline constexpr float kHeroJumpRise = 50;
inline constexpr double kHeroJumpRiseSeconds = 0.15;
inline constexpr float kHeroSkillRise = 300;
inline constexpr double kHeroSkillRiseSeconds = 1.0;
inline constexpr float kHeroSinkPoints = 100;
inline constexpr double kHeroSinkSeconds = 0.5;
// Node scales (its body follows them): normal, and grown by a balloon over kBalloonGrowSeconds.
inline constexpr float kHeroScale = 0.8f;
inline constexpr float kBalloonScale = 2.0f;
inline constexpr double kBalloonGrowSeconds = 0.5;
// One accelerometer sample moves the hero this many points per g of sideways tilt.
inline constexpr double kTiltPointsPerG = 25;

// --- items ---------------------------------------------------------------------------------------

// Every item is drawn, and its body sized, at this scale; its edge box's outline is this wide.
inline constexpr float kItemScale = 0.8f;
inline constexpr float kItemEdgeWidth = 1;
// A placed segment's top row (map y kScreenHeight) lands this far above the height.
inline constexpr float kSegmentLift = kScreenHeight;
// Items live in the world from this far above the height to this far below it.
inline constexpr int kItemAttachAbove = 1160;
inline constexpr int kItemRemoveBelow = 450;
// The magnet pulls every coin this close to the hero's height (vertically), this far a frame.
inline constexpr int kMagnetReach = 250;
inline constexpr float kMagnetStep = 40;
inline constexpr int kCoinValue = 1;

// --- hazards -------------------------------------------------------------------------------------

// Without a protection a hazard costs this many coins (fatal with fewer); they burst out again
// as kBurstCoins coins kBurstRadius around it, not takeable during their kBurstSeconds flight.
inline constexpr int kHazardPrice = 35;
inline constexpr int kBurstCoins = 8;
inline constexpr float kBurstRadius = 150;
inline constexpr double kBurstSeconds = 0.2;
// The burst angles are whole degrees times this single-precision constant.
inline constexpr float kBurstDegree = 0.017453292f;
// A box's power-up grows in for this long, not takeable meanwhile.
inline constexpr double kBoxDropGrowSeconds = 0.3;

// --- score
// -----------------------------------------------------------------------------------------

// Each height count that finds a new greatest height adds this much (the second during a skill
// jump).
inline constexpr int kScorePerCount = 11;
inline constexpr int kSkillScorePerCount = 21;

}  // namespace rules
