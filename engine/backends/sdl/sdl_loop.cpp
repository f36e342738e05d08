/*
 * Runs the program's main loop: events first, then the steps owed, then one picture. The loop has
 * three speeds: a long wait for events while the window cannot be seen, a shorter one while the
 * stage is paused, and the display's rate otherwise. The end request is tested again after events
 * and after steps, so a stage that has ended is not drawn once more.
 */
#include "engine/backends/sdl/sdl_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/backends/sdl/sdl_event_handler.h"
#include "engine/backends/sdl/sdl_window.h"
#include "engine/core/clock.h"
#include "engine/scene/frame_pacer.h"
#include "engine/scene/stage.h"

namespace eng {
namespace {
// Minimised or hidden: nothing to draw, only events to wait for.
constexpr int kHiddenWaitMs = 100;
// Paused but visible: redraws often enough that a window dragged across leaves no trace.
constexpr int kPausedRedrawMs = 50;
}  // namespace

SdlLoop::SdlLoop(Stage& stage, SdlWindow& window, SdlEventHandler& events, SdlLoopOptions options)
    : stage_(stage), window_(window), events_(events), options_(std::move(options)) {
    options_.maxCatchUp = std::max(1, options_.maxCatchUp);
}

void SdlLoop::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) events_.handle(e);
}

void SdlLoop::waitForEvents(int ms) {
    SDL_Event e;
    // Takes one event at most; others stay queued for pollEvents() on the next turn.
    if (SDL_WaitEventTimeout(&e, ms) != 0) events_.handle(e);
}

void SdlLoop::drawFrame() {
    window_.draw(stage_);
    // Runs before present() because SDL's back buffer holds no dependable picture afterwards.
    if (options_.afterDraw) options_.afterDraw();
    window_.present();
}

int SdlLoop::run() {
    RealClock clock;
    FramePacerOptions pacing;
    pacing.maxCatchUp = options_.maxCatchUp;
    pacing.beforeStep = [this](double dt) { events_.stepTilt(dt); };
    pacing.afterStep = options_.afterStep;
    FramePacer pacer(stage_, std::move(pacing));

    const bool vsync = window_.presentsWithVsync();
    double nextDue = clock.now();
    while (!stage_.endRequested()) {
        pollEvents();
        if (stage_.endRequested()) break;
        if (!events_.windowVisible()) {
            pacer.reset();
            waitForEvents(kHiddenWaitMs);
            continue;
        }

        pacer.frame(clock.now());
        if (stage_.endRequested()) break;
        drawFrame();

        if (!stage_.isLoopRunning()) {
            waitForEvents(kPausedRedrawMs);
            nextDue = clock.now();
            continue;
        }
        if (!vsync) {
            // present() returned at once: wait for the display's next frame ourselves.
            const double now = clock.now();
            // Times are in seconds. At 60 Hz, due at 10.000 and now 10.004, the next frame is due
            // at 10.0167 and the sleep is 12 ms. When late, the schedule restarts from now instead
            // of rushing frames to catch up.
            nextDue = std::max(nextDue + 1.0 / window_.refreshRate(), now);
            const double waitMs = std::floor((nextDue - now) * 1000.0);
            if (waitMs >= 1) SDL_Delay(static_cast<Uint32>(waitMs));
        }
    }
    return stage_.exitCode();
}

}  // namespace eng
