// WebLoop: the browser owns the frame. Each requestAnimationFrame callback polls SDL's events,
// runs the fixed steps owed at the frame's time through the engine's FramePacer (the same
// 1/60 s steps and catch-up limit as the desktop), draws and hands the picture to the browser.
// No loop of our own, no waiting: between callbacks the page is idle.
//
// The page's visibility is the app's life: hidden sends the application to the background
// (its loop stops: no steps, no drawing; sound paused) at once, from the browser's event,
// and visible brings it back; the time away is not caught up.
// Browser only (emscripten). Main thread only; must live as long as the page.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/scene/frame_pacer.h"

namespace eng {
class Stage;
class Application;
class SdlWindow;
}  // namespace eng

namespace eng::web {

class WebEvents;

struct WebLoopOptions {
    // After the first picture is drawn (the page drops its loading screen).
    std::function<void()> firstFrame;
    // Work the start put off until the game shows, in small pieces: after each drawn frame one
    // call, from a zero-delay timeout (after the frame, not inside its callback); it returns
    // true while pieces remain.
    std::function<bool()> deferredWork;
};

// Main-loop CPU time of recent frames (the callback's own time, without the browser's): all
// of it, and its fixed steps and its drawing apart, with the number of steps each ran.
struct FrameTimes {
    static constexpr int kKept = 600;
    double ms[kKept] = {};
    double stepMs[kKept] = {};
    double drawMs[kKept] = {};
    int steps[kKept] = {};
    int count = 0;  // frames measured so far (the ring holds the last kKept)
};

class WebLoop final {
public:
    WebLoop(Stage& stage, SdlWindow& window, WebEvents& events, Application* app,
            WebLoopOptions options = {});
    WebLoop(const WebLoop&) = delete;
    WebLoop& operator=(const WebLoop&) = delete;

    // Starts the browser's frame callbacks and the visibility handling; returns at once.
    void start();

    bool hidden() const { return hidden_; }
    const FrameTimes& frameTimes() const { return times_; }
    std::uint64_t drawnFrames() const { return drawn_; }

private:
    bool frame(double timeMs);
    void setHidden(bool hidden);
    void scheduleDeferredWork();
    static void runDeferredWork(void* self);

    Stage& stage_;
    SdlWindow& window_;
    WebEvents& events_;
    Application* app_;
    WebLoopOptions options_;
    FramePacer pacer_;
    FrameTimes times_;
    std::uint64_t drawn_ = 0;
    double now_ = 0;
    bool hidden_ = false;
    bool workScheduled_ = false;
};

}  // namespace eng::web
