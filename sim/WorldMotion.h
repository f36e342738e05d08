// WorldMotion: a bot's model of how the world will move, learnt only from what it sees. Each
// jump moves the world down by a known distance with a known easing and each fall slides it
// back up one screen in a known time (the game's published jump rules); the model spots the
// start of every jump and fall in a stream of snapshots and predicts the world's screen offset
// a little into the future. Predictions are relative to the last snapshot seen.
#pragma once

#include "game/data/GameRules.h"
#include "sim/WorldSnapshot.h"

namespace sim {

class WorldMotion final {
public:
    enum class Mode { Still, Rising, Falling };

    // Feeds the next snapshot (in time order).
    void observe(const WorldSnapshot& s);
    void reset();

    Mode mode() const { return mode_; }
    // Game time at which the current rise or fall began.
    double motionStart() const { return start_; }
    // The current rise's distance and move time as the model has them.
    float riseDistance() const { return distance_; }
    double riseSeconds() const { return duration_; }
    // Change of the world's screen offset from the last snapshot to `ahead` seconds after it
    // (positive: items move up on screen).
    float offsetChange(double ahead) const;
    // offsetChange when the hero bounces `bounceAt` seconds ahead with a jump of `distance`
    // (a normal move), seen `ahead` seconds after the last snapshot (ahead >= bounceAt).
    float offsetChangeAfterBounce(double bounceAt, float distance, double ahead) const;
    // The world's move of a normal jump of `distance` from its start, `t` seconds in, followed
    // by its fall (negative: items move down on screen).
    float jumpOffset(float distance, double t) const;
    // What jumpOffset depends on besides its arguments: equal shapes give equal offsets.
    struct JumpShape {
        bool shoes = false;
        bool magnet = false;
        double fall = 0;
        bool operator==(const JumpShape&) const = default;
    };
    JumpShape jumpShape() const { return JumpShape{shoes_, magnet_, fallDuration_}; }
    // Seconds after the last snapshot at which the current rise's move ends (0 when not rising).
    double riseEndsIn() const;
    // Seconds after the last snapshot at which the current fall ends (the hero dies unless it
    // bounces first); a large value when not falling.
    double fallEndsIn() const;
    // Hero height on screen `ahead` seconds after the last snapshot.
    float heroY(double ahead) const;

private:
    // The world's offset at `t` seconds after the current motion began, relative to its start.
    float motionOffset(double t) const;
    void startRise(const WorldSnapshot& s, double startTime, float startY);
    void startFall(const WorldSnapshot& s);
    // Refines the rise's distance from how far the world has moved since it began.
    void fitRise(const WorldSnapshot& s);

    Mode mode_ = Mode::Still;
    bool havePrev_ = false;
    WorldState last_;
    float prevVelocity_ = 0;
    double start_ = 0;     // game time the motion began
    float startY_ = 0;     // world offset then
    float distance_ = 0;   // of a rise
    double duration_ = 0;  // of the rise's move, or of the fall
    bool linear_ = false;  // skill jumps move at constant speed
    double perPoint_ = 0;  // move seconds per point of distance (rises with easing)
    bool shoes_ = false;
    bool magnet_ = false;
    double fallDuration_ = rules::kFallSeconds;
    float nowOffset_ = 0;  // motionOffset at the last snapshot
};

}  // namespace sim
