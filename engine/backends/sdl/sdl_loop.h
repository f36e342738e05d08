// SdlLoop: drives the stage in a window against the real clock, one drawn frame per turn.
//
// Each turn polls events, runs the fixed steps owed by now through a FramePacer (each step first
// eases the tilt and queues its accelerometer sample), then draws the stage interpolated at the
// pacer's fraction and presents. Presenting waits for the display's vertical blank where the
// driver grants vsync, so frames follow the display's rate (60, 90, 144 Hz ...); without vsync
// the loop sleeps until the display's next frame is due. Never a busy wait.
// While the stage's loop is stopped (background, focus lost) nothing is stepped; the picture is
// still redrawn at a low rate while the window is visible (so windows dragged over it leave no
// trace), and not at all while it is minimised or hidden. Ends when the stage asks to.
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
    void pollEvents();
    // Sleeps until an event arrives or `ms` have passed; handles that event.
    void waitForEvents(int ms);
    void drawFrame();

    Stage& stage_;
    SdlWindow& window_;
    SdlEventHandler& events_;
    SdlLoopOptions options_;
};

}  // namespace eng
