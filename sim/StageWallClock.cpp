/*
 * Adds the stage time elapsed since construction to the start time.
 */
#include "sim/StageWallClock.h"

#include <cmath>

#include "engine/scene/stage.h"

namespace sim {

StageWallClock::StageWallClock(const eng::Stage& stage, eng::WallTime start)
    : stage_(stage), start_(start), t0_(stage.time()) {}

eng::WallTime StageWallClock::now() {
    const auto us =
        static_cast<std::int64_t>(std::llround((stage_.time() - t0_) * 1e6)) + start_.microseconds;
    // From 5 s 900000 us, 0.25 s later us is 1150000, giving 6 s 150000 us.
    return {start_.seconds + us / 1'000'000, us % 1'000'000};
}

}  // namespace sim
