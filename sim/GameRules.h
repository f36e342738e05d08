// The game's rules as a player learns them, kept in one place for the bot's models: the screen's
// width, the tilt, the world's fall after a jump, and the hero's flight height on screen.
#pragma once

namespace sim {

constexpr float kScreenWidth = 540;
// Each accelerometer sample moves the hero this many points per g of tilt.
constexpr double kPointsPerG = 25;
// After a jump the world slides back one screen in this many seconds.
constexpr double kFall = 1.5;
// The hero's height on screen after a bounce, and how fast it rises there (points a second).
constexpr float kHeroJump = 470;
constexpr float kHeroJumpSpeed = 50 / 0.15f;

}  // namespace sim
