// StageWallClock: a wall clock that follows the stage's game time from a fixed start, for
// headless sessions that must repeat exactly without a recording (tests, benchmarks).
#pragma once

#include "engine/core/clock.h"

namespace eng {
class Stage;
}

namespace sim {

class StageWallClock final : public eng::WallClock {
public:
    // Reads `start` plus the game time the stage has run since this clock was made.
    StageWallClock(const eng::Stage& stage, eng::WallTime start);
    eng::WallTime now() override;

private:
    const eng::Stage& stage_;
    eng::WallTime start_;
    double t0_;
};

}  // namespace sim
