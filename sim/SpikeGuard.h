// SpikeGuard: the autopilot's last check before it tilts. It plays the next fraction of a second
// frame by frame with the bot's own tilt law (the steps it would send, the hero's wrap, the
// world's move as the motion model predicts it, including the bounce the hero is about to make)
// and, when heading for the planned x would touch a spike the hero is not protected against,
// picks the nearest x whose way stays clear. Pure computation on the snapshot; never touches
// the game.
#pragma once

#include <span>

#include "game/data/GameRules.h"
#include "sim/WorldMotion.h"
#include "sim/WorldSnapshot.h"

namespace sim {

struct GuardInput {
    double ahead = 0;      // seconds from the snapshot to the frame about to be sent
    float heroX = 0;       // believed x now
    double tilt = 0;       // the last tilt sent, g
    double maxTilt = 0.6;  // g
    double tiltStep = 0.1;
    double frame = rules::kFrameSeconds;
    double protectedFor = 0;  // seconds after the snapshot during which spikes are harmless
    // Keep clear of the items that stay after a bounce too (a bot hopping in place gives them
    // up for a while).
    bool avoidStaying = false;
    // The spike the plan means to pay (ItemView::id): let through, the others are not.
    const void* paying = nullptr;
    // The tilts sent since the snapshot, oldest first, and the hero's x in the snapshot: from
    // them the guard works out a bounce the hero has made that the snapshot does not show yet.
    std::span<const double> sentSince;
    float seenHeroX = 0;
};

struct GuardResult {
    float x = 0;           // where to head
    bool changed = false;  // the planned x was not safe
    int hitFrame = -1;     // the frame at which the planned x would touch a spike (-1: none)
};

// The tilt (g) that moves the hero `distance` points without overshooting (see Autopilot).
double tiltForDistance(float distance, double maxTilt, double tiltStep);

GuardResult guardSpikes(const WorldSnapshot& seen, const WorldMotion& motion, float plannedX,
                        const GuardInput& in);

}  // namespace sim
