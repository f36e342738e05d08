// FramePacer: turns the frames a back end draws into the stage's fixed steps. Every back end
// drives the game through it: the desktop window once per vsynced frame, the browser from
// requestAnimationFrame, tests from a fake clock.
//
// Promises:
//  - Each call to frame(now) runs the fixed steps of stage.frameInterval() owed up to `now` and
//    returns how many ran and where between the last two steps `now` falls (the fraction the
//    stage draws at, see Stage::drawFraction()). A step runs as soon as its interval has begun,
//    so the newest step is at or ahead of `now` and drawing interpolates, never extrapolates.
//  - The first call runs one step at once. Frames that land exactly on the step times run one
//    step each and draw at fraction 1, the newest step as it is.
//  - After a stall at most maxCatchUp steps run in one frame; the rest of the lost time is
//    dropped (the game slows down instead of freezing in a spiral of catch-up).
//  - While the stage's loop is stopped (background) nothing runs and no time is owed: the game
//    resumes where it stopped, not by catching up the time away.
// Pure logic, no clock of its own: `now` is any monotonic time in seconds. Main thread only.
#pragma once

#include <functional>

namespace eng {

class Stage;

struct FramePacerOptions {
    int maxCatchUp = 5;  // steps one frame may run at most (at least 1)
    // Called before each step with its length (e.g. to ease the tilt and queue its sample).
    std::function<void(double dt)> beforeStep;
    // Called after each step (e.g. to end a timed run).
    std::function<void()> afterStep;
};

// What one frame did.
struct PacedFrame {
    int steps = 0;         // fixed steps run
    double fraction = 1;   // in [0, 1]: 0 draws the state before the newest step, 1 the newest
    bool dropped = false;  // lost time beyond the catch-up limit was dropped
};

class FramePacer final {
public:
    explicit FramePacer(Stage& stage, FramePacerOptions options = {});

    // Runs the steps owed at `now` and sets the stage's draw fraction.
    PacedFrame frame(double now);
    // Forgets the time owed; the next frame starts afresh with one step.
    void reset() { started_ = false; }

private:
    Stage& stage_;
    FramePacerOptions options_;
    bool started_ = false;
    double last_ = 0;
    // Seconds of game time owed at last_; negative while the newest step is ahead of last_.
    double owed_ = 0;
};

}  // namespace eng
