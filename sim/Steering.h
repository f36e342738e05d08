// Steering: where the autopilot wants the hero to be. From one (possibly delayed) snapshot, the
// world-motion model and the hero's believed x, it picks the bouncing item the hero can reach
// first (items above during a rise come down to it, items below rise to it during a fall; the
// screen wraps, so the shorter way round counts), keeping clear of spikes it is not protected
// against. Pure computation on copies; never touches the game.
#pragma once

#include <memory>

#include "sim/GameRules.h"
#include "sim/WorldMotion.h"
#include "sim/WorldSnapshot.h"

namespace sim {

struct SteeringLimits {
    double speed = 900;  // the hero's greatest sideways speed, points per second
    double lead = 0.15;  // seconds between the snapshot and the moment the hero can act on it
    // Leave out the items that stay after a bounce (springboards, stars): a bot bouncing on
    // the same springboard without getting higher gives it up.
    bool skipReusable = false;
    // How many bounces beyond the target the planner checks are within reach.
    int lookAhead = 3;
};

struct SteeringPlan {
    bool hasTarget = false;
    float x = 0;                 // where to go
    int kind = 0;                // the item aimed at (0: none, only evading or holding)
    double arrival = 0;          // seconds from now until the hero meets it
    const void* item = nullptr;  // the item aimed at (ItemView::id)
    // During a skill jump the hero takes an item it touches without a bounce: one the jump
    // brings past the hero's height is waited for beside it, at asideX, until this game time.
    double asideUntil = 0;
    float asideX = 0;
};

// Seconds after the snapshot during which spikes are harmless (skill jump, magnet, shield).
double spikesHarmlessFor(const WorldSnapshot& seen, const WorldMotion& motion);

// Working storage of the planner, kept from one plan to the next so that steady play
// allocates nothing.
class SteeringScratch final {
public:
    SteeringScratch();
    ~SteeringScratch();
    SteeringScratch(const SteeringScratch&) = delete;
    SteeringScratch& operator=(const SteeringScratch&) = delete;
    struct Impl;
    std::unique_ptr<Impl> impl;
};

SteeringPlan planSteering(const WorldSnapshot& seen, const WorldMotion& motion, float heroX,
                          const SteeringLimits& limits, SteeringScratch& scratch);
SteeringPlan planSteering(const WorldSnapshot& seen, const WorldMotion& motion, float heroX,
                          const SteeringLimits& limits);

}  // namespace sim
