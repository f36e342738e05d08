// RunWatcher: watches a session frame by frame and fills RunStats: runs start when the game
// starts running from the ready/go count-in and end at a replay; deaths are told apart by what
// the hero touched when it died (a visible spike, or nothing: the end of a fall); items count
// as touched when they vanish next to the hero. Once a second it checks that the screens form a
// phase of the flow, and on every frame that the phase changed only as the flow allows.
// Read-only; main thread only.
#pragma once

#include <optional>

#include "sim/RunStats.h"
#include "sim/WorldSnapshot.h"

namespace eng {
class Stage;
}

namespace sim {

class RunWatcher final {
public:
    // Call once per frame (before or after it runs; the same point every time).
    void observe(const eng::Stage& stage);
    // Closes the current run (if any) and fills frames and game time; wall time is the
    // caller's.
    const RunStats& finish(const eng::Stage& stage);
    const RunStats& stats() const { return stats_; }
    GamePhase phase() const { return prev_ ? prev_->phase : GamePhase::None; }

    // Whether the flow allows `to` right after `from` (between two frames).
    static bool allowed(GamePhase from, GamePhase to);

private:
    void countTouches(const WorldSnapshot& now);
    void endRun(std::string end);

    RunStats stats_;
    std::optional<WorldSnapshot> prev_;
    WorldSnapshot next_;  // storage for the frame being looked at
    std::optional<RunRecord> run_;
    std::uint64_t firstFrame_ = 0;
    bool started_ = false;
    double startTime_ = 0;
    std::uint64_t nextCheck_ = 0;
};

}  // namespace sim
