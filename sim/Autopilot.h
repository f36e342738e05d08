// Autopilot: a bot that plays the game through the inputs a person has. It taps widgets where
// they show on screen (found by tag in the scene graph) and tilts the phone: exactly one
// accelerometer sample per frame, queued on the stage's input, bounded and changing smoothly.
// It reads the world only to decide where to steer (see Steering), with a human reaction delay:
// decisions use the world as it was `reaction` seconds ago; its own tilt it knows at once.
// It never calls the game to move the hero or change the flow. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "sim/Ring.h"
#include "sim/Steering.h"
#include "sim/WorldMotion.h"
#include "sim/WorldSnapshot.h"

namespace eng {
class Stage;
}

namespace sim {

// What the bot does when the revive dialog offers revive or replay.
enum class DeathPolicy {
    Revive,  // always revive: one run goes on
    Replay,  // always replay: every death ends the run
    Mixed,   // revive while revive charges are left, else replay
};

std::optional<DeathPolicy> parseDeathPolicy(std::string_view name);
std::string_view deathPolicyName(DeathPolicy policy);

struct AutopilotOptions {
    double reaction = 0.15;  // seconds
    double maxTilt = 0.6;    // g
    double tiltStep = 0.1;   // greatest change of tilt between two samples, g
    DeathPolicy policy = DeathPolicy::Mixed;
};

// Widget tags and the teaching picture the bot taps.
inline constexpr int kMenuStartTag = 208;
inline constexpr int kStartPanelStartTag = 10;
inline constexpr int kReviveTag = 82;
inline constexpr int kReplayTag = 80;
inline constexpr int kResumeTag = 205;
inline constexpr int kRoleBackTag = 33;

class Autopilot final {
public:
    explicit Autopilot(AutopilotOptions options = {});

    // One frame: look, decide, queue at most one touch phase and exactly one tilt sample.
    // Call at the start of every frame, before the stage delivers input.
    void step(eng::Stage& stage);

    const AutopilotOptions& options() const { return options_; }
    double tilt() const { return tilt_; }
    const SteeringPlan& plan() const { return plan_; }
    float aimX() const { return aimX_; }
    const WorldMotion& motion() const { return motion_; }
    std::uint64_t taps() const { return taps_; }
    // How many times it planned its steering (it plans when the picture changes).
    std::uint64_t plans() const { return plans_; }

    // Tilt (in g) that moves the hero the hero-points `distance` without overshooting, given
    // the tilt step limit: the greatest tilt whose slow-down still fits in the distance.
    static double tiltFor(float distance, double maxTilt, double tiltStep);

private:
    void tap(eng::Stage& stage, GamePhase phase);
    double steer(const eng::Stage& stage);
    float believedHeroX(const WorldSnapshot& seen) const;
    // With UPDRAFT_LOG=debug: at each death, what the bot saw and chose in the seconds before.
    void reportDeath(const WorldSnapshot& now, const char* what) const;
    bool reportedStuck_ = false;
    double heightTime_ = 0;

    struct Decision {
        double time = 0;  // of the snapshot it was made on
        float heroX = 0;  // believed
        SteeringPlan plan;
        int mode = 0;
        float rise = 0;
        double fallEnds = 0;
        int money = 0;
        int height = 0;
    };
    static constexpr std::size_t kTrail = 400;  // more than kTrailSeconds of frames
    std::array<Decision, kTrail> trail_{};
    std::size_t trailNext_ = 0;
    bool sawDead_ = false;
    // Debug: the snapshots at the last bounces seen.
    std::array<WorldSnapshot, 3> bounceSeen_{};
    std::size_t bounces_ = 0;
    double lastMotionStart_ = -1;

    AutopilotOptions options_;
    Ring<WorldSnapshot> history_;
    std::uint64_t lastSeenFrame_ = UINT64_MAX;
    WorldMotion motion_;
    SteeringPlan plan_;
    SteeringScratch scratch_;
    std::array<double, 64> sentSince_{};  // the guard's copy of the samples since the snapshot
    float aimX_ = 0;  // where this frame steers: the plan's x unless a spike is in the way
    // What the standing plan was made on.
    bool planned_ = false;
    double plannedMotionStart_ = 0;
    WorldMotion::Mode plannedMode_ = WorldMotion::Mode::Still;
    int plannedMoney_ = 0;
    int plannedWudi_ = 0;
    bool plannedRestless_ = false;
    bool restlessHopping_ = false;  // restless, but nothing else in reach
    std::uint64_t plannedFrame_ = 0;
    std::uint64_t plans_ = 0;
    // Own tilt samples not yet visible in the delayed snapshot (frame queued, tilt).
    Ring<std::pair<std::uint64_t, double>> samples_;
    double tilt_ = 0;
    // Progress: the greatest height seen and when it last grew.
    int bestHeight_ = 0;
    double progressTime_ = 0;

    // A touch in progress: released on the next frame.
    bool holding_ = false;
    eng::Vec2 touchAt_;
    double nextTapTime_ = 0;
    GamePhase tappedIn_ = GamePhase::None;
    std::uint64_t taps_ = 0;
};

}  // namespace sim
