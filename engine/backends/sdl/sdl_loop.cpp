/*
 * Each pass drains SDL's queue, adds the real time since the last pass to a debt, pays it off in
 * fixed steps and draws once. Events and steps can both end the stage or stop its loop, so those
 * states are checked again after each.
 */
#include "engine/backends/sdl/sdl_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/backends/sdl/sdl_event_handler.h"
#include "engine/backends/sdl/sdl_window.h"
#include "engine/core/clock.h"
#include "engine/scene/stage.h"

namespace eng {
namespace {
constexpr int kBackgroundWaitMs = 100;
}

SdlLoop::SdlLoop(Stage& stage, SdlWindow& window, SdlEventHandler& events, SdlLoopOptions options)
    : stage_(stage), window_(window), events_(events), options_(std::move(options)) {
    // With a limit of 0 the step loop below would never run.
    options_.maxCatchUp = std::max(1, options_.maxCatchUp);
}

int SdlLoop::run() {
    RealClock clock;
    double last = clock.now();
    double owed = stage_.frameInterval();  // the first frame is due at once
    SDL_Event e;
    while (!stage_.endRequested()) {
        while (SDL_PollEvent(&e) != 0) events_.handle(e);
        if (stage_.endRequested()) break;

        if (!stage_.isLoopRunning()) {
            // The timeout lets a stage ended or restarted without an SDL event be noticed within
            // about 100 ms.
            if (SDL_WaitEventTimeout(&e, kBackgroundWaitMs) != 0) events_.handle(e);
            // Time spent in the background is not owed to the game.
            last = clock.now();
            owed = 0;
            continue;
        }

        const double now = clock.now();
        owed += now - last;
        last = now;
        const double step = stage_.frameInterval();
        int steps = 0;
        // The tolerance keeps rounding in the sum from delaying a due step by a pass.
        while (owed + 1e-9 >= step && steps < options_.maxCatchUp) {
            events_.stepTilt(step);
            stage_.stepFrame();
            owed -= step;
            ++steps;
            if (options_.afterStep) options_.afterStep();
            if (stage_.endRequested() || !stage_.isLoopRunning()) break;
        }
        // After a 0.5 s stall with 1/60 s steps and a limit of 5, about 0.417 s is still owed; it
        // is cut to one step.
        if (steps == options_.maxCatchUp) owed = std::min(owed, step);
        if (stage_.endRequested()) break;

        if (steps > 0) {
            window_.draw(stage_);
            if (options_.afterDraw) options_.afterDraw();
            window_.present();
        } else {
            const double waitMs = (step - owed) * 1000.0;
            SDL_Delay(static_cast<Uint32>(std::clamp(std::floor(waitMs), 1.0, 100.0)));
        }
    }
    return stage_.exitCode();
}

}  // namespace eng
