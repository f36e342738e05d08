/*
 * Runs the game from the browser's animation callback. Each callback drains the SDL queue, then,
 * while the stage's loop runs, steps the pacer, draws, presents and records timings. Visibility
 * changes arrive through their own callback and go straight to the input and the application.
 * Put-off work runs from a timeout requested after a drawn frame.
 */
#include "engine/backends/web/web_loop.h"

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "engine/backends/sdl/sdl_window.h"
#include "engine/backends/web/web_events.h"
#include "engine/platform/application.h"
#include "engine/scene/stage.h"

namespace eng::web {

WebLoop::WebLoop(Stage& stage, SdlWindow& window, WebEvents& events, Application* app,
                 WebLoopOptions options)
    : stage_(stage),
      window_(window),
      events_(events),
      app_(app),
      options_(std::move(options)),
      pacer_(stage,
             FramePacerOptions{.beforeStep = [this](double dt) { events_.stepTilt(dt, now_); }}) {}

void WebLoop::start() {
    emscripten_set_visibilitychange_callback(
        this, false, [](int, const EmscriptenVisibilityChangeEvent* e, void* self) -> EM_BOOL {
            static_cast<WebLoop*>(self)->setHidden(e->hidden != 0);
            return false;
        });
    // The callback reports changes only, so a page that starts out hidden is caught here.
    EmscriptenVisibilityChangeEvent now{};
    if (emscripten_get_visibility_status(&now) == EMSCRIPTEN_RESULT_SUCCESS && now.hidden != 0)
        setHidden(true);
    emscripten_request_animation_frame_loop(
        [](double timeMs, void* self) -> EM_BOOL {
            return static_cast<WebLoop*>(self)->frame(timeMs);
        },
        this);
}

void WebLoop::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    events_.setHidden(hidden);
    setInBackground(app_, stage_, hidden);
    if (!hidden) pacer_.reset();  // the time away is not owed
}

bool WebLoop::frame(double timeMs) {
    const double start = emscripten_get_now();
    // Milliseconds to seconds, set before the pacer runs because its beforeStep hook passes now_
    // to the tilt.
    now_ = timeMs / 1000.0;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) events_.handle(e);
    // A stopped loop still polls events and keeps its callbacks coming, unless the stage asked to
    // end; returning false ends them.
    if (!stage_.isLoopRunning()) return !stage_.endRequested();

    const double stepStart = emscripten_get_now();
    const PacedFrame paced = pacer_.frame(now_);
    // Every display frame is drawn, between steps too: the stage draws at the pacer's fraction.
    const double drawStart = emscripten_get_now();
    window_.draw(stage_);
    window_.present();
    if (drawn_++ == 0 && options_.firstFrame) options_.firstFrame();
    const double end = emscripten_get_now();
    // Ring slot: with 600 kept, a count of 600 goes back to slot 0 and overwrites the oldest
    // frame.
    const int at = times_.count % FrameTimes::kKept;
    times_.ms[at] = end - start;
    times_.stepMs[at] = drawStart - stepStart;
    times_.drawMs[at] = end - drawStart;
    times_.steps[at] = paced.steps;
    ++times_.count;
    scheduleDeferredWork();
    return !stage_.endRequested();
}

void WebLoop::scheduleDeferredWork() {
    if (!options_.deferredWork || workScheduled_) return;
    workScheduled_ = true;
    emscripten_async_call(&WebLoop::runDeferredWork, this, 0);
}

void WebLoop::runDeferredWork(void* self) {
    auto* loop = static_cast<WebLoop*>(self);
    loop->workScheduled_ = false;
    // False means no pieces remain; dropping the function makes scheduleDeferredWork() return
    // early from then on.
    if (loop->options_.deferredWork && !loop->options_.deferredWork())
        loop->options_.deferredWork = nullptr;
}

}  // namespace eng::web
