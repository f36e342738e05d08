// The game's rules as the map checker models them: where segments land, how far and how long
// each jump moves the world, the fall, the hero's vertical moves and steering, the effect
// clocks. Every number here is one the game uses; the checker must change with the game.
#pragma once

namespace tools::mapcheck::rules {

// Design screen and segments.
constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;
constexpr int kMapColumns = 9;
constexpr int kMapRows = 16;
constexpr int kTileSize = 60;
// A map row r has py = 960 - r * tile height; a segment's items land at py + height + 960.
constexpr float kMapTop = 960;
constexpr float kPlaceAbove = 960;
// Items more than this far below the height are taken out of the world.
constexpr int kRemoveBelow = 450;

// Clocks: frames of 1/60 s; the ground manager and the hero step every sixth frame (0.1 s).
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kTickFrames = 6;
// 5 s and 10 s clocks counted in 0.1 s steps (the clock ends on the step that reaches it).
constexpr int kEffectTicks = 50;
constexpr int kMagnetTicks = 50;
constexpr int kSkillTicks = 50;
constexpr int kShoesTicks = 100;

// Jumps: distance of the world's move; its time is distance / 960 * 1.2 s.
constexpr float kNormalJump = 350;
constexpr float kStarJump = 1500;
constexpr float kSkillJump = 3000;
constexpr float kShoesBonus = 200;
constexpr double kSecondsPerScreen = 1.2;
constexpr double kMagnetSecondsPerScreen = 0.8;
constexpr double kSkillTimeFactor = 3.0 / 5.0;
constexpr double kShoesTimeFactor = 4.0 / 5.0;

// The slide back after a jump; the hero dies when it ends.
constexpr float kFallDistance = 960;
constexpr double kFallSeconds = 1.5;
constexpr double kParachuteFallSeconds = 2.5;

// The hero on screen.
constexpr float kHeroRestY = 420;
constexpr float kHeroFlyY = 470;
constexpr float kHeroSkillY = 720;
constexpr double kHeroRiseSecondsPer50 = 0.15;
constexpr double kHeroSinkSecondsPer100 = 0.5;
constexpr double kHeroSkillRiseSeconds = 1.0;
constexpr float kHeroScale = 0.8f;
constexpr float kBalloonScale = 2.0f;
constexpr double kScaleSeconds = 0.5;
// Steering: one accelerometer sample a frame moves the hero 25 x tilt (in g).
constexpr float kTiltPoints = 25;

// Items: drawn (and their bodies sized) at 0.8; the edge box outline is 1 point wide.
constexpr float kItemScale = 0.8f;
constexpr float kEdgeHalfWidth = 0.5f;

// Hazards and coins.
constexpr int kSpikePrice = 35;
constexpr float kBurstRadius = 150;
constexpr int kBurstCoins = 8;
constexpr int kBurstFrames = 12;  // 0.2 s flight out, not collectable meanwhile
constexpr float kMagnetReach = 250;
constexpr float kMagnetStep = 40;  // points per frame

}  // namespace tools::mapcheck::rules
