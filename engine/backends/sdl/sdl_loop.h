// SdlLoop: runs the stage in a window against the real clock.
//
// Frames are fixed steps of stage.frameInterval(); after a stall at most maxCatchUp steps run
// before the next drawing, the rest of the lost time is dropped (the game slows down rather
// than freezing in a spiral of catch-up). Each step first eases the tilt and queues its
// accelerometer sample. After the steps of an iteration the stage is drawn and presented
// (vsync paces it where the driver offers vsync; otherwise the loop sleeps until the next
// step is due). While the stage's loop is stopped (background) nothing is stepped or drawn and
// the loop waits for events. Ends when the stage asks to.
// Main thread only.
#pragma once

#include <functional>

namespace eng {

class Stage;
class SdlWindow;
class SdlEventHandler;

struct SdlLoopOptions {
    int maxCatchUp = 5;
    // Called after each frame step (e.g. to end a timed run).
    std::function<void()> afterStep;
    // Called after drawing, before presenting (e.g. to read the picture back).
    std::function<void()> afterDraw;
};

class SdlLoop final {
public:
    SdlLoop(Stage& stage, SdlWindow& window, SdlEventHandler& events, SdlLoopOptions options = {});

    // Runs until stage.endRequested(); returns stage.exitCode().
    int run();

private:
    Stage& stage_;
    SdlWindow& window_;
    SdlEventHandler& events_;
    SdlLoopOptions options_;
};

}  // namespace eng
