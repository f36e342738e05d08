// The window loop on SDL's offscreen video driver: real events through SDL's queue, real clock.
#include "engine/backends/sdl/sdl_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/backends/sdl/sdl_event_handler.h"
#include "engine/backends/sdl/sdl_video.h"
#include "engine/backends/sdl/sdl_window.h"
#include "engine/scene/stage.h"

namespace eng {
namespace {

struct LoopTest : ::testing::Test {
    std::unique_ptr<SdlVideo> video;
    std::unique_ptr<SdlWindow> window;

    void SetUp() override {
        // The last argument replaces a driver already set in the environment. This and the hints
        // must come before SdlVideo::open(), because SDL picks its driver when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        auto v = SdlVideo::open();
        ASSERT_TRUE(v.ok()) << v.error().message;
        video = std::move(v).value();
        SdlWindowOptions o;
        o.size = Size{54, 96};
        o.hidden = true;
        o.vsync = false;
        auto w = SdlWindow::create(o);
        ASSERT_TRUE(w.ok()) << w.error().message;
        window = std::move(w).value();
        // Drops what opening the window has queued, so a test begins with just the events it
        // pushes itself.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The window goes before the video it was created on. Hints belong to the whole process and
    // would otherwise carry over into later tests.
    void TearDown() override {
        window.reset();
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    // Uses the real window id, which the tests give to the handler as its filter. SDL copies the
    // event into its queue, so a local variable is enough.
    void push(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        e.window.windowID = window->windowId();
        SDL_PushEvent(&e);
    }
};

// SDL runs this on its timer thread; pushing to the event queue is allowed from there. Returning 0
// keeps the timer from firing again.
Uint32 pushQuit(Uint32, void*) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    return 0;
}

TEST_F(LoopTest, AFocusedWindowStepsAndDrawsEveryTurn) {
    Stage stage;
    SdlEventHandler events(stage, nullptr);
    events.setWindowId(window->windowId());
    int draws = 0, stepsSinceDraw = 0, mostStepsPerDraw = 0;
    SdlLoopOptions options;
    options.afterStep = [&] {
        // Counts steps since the last draw; afterDraw sets the count back to 0.
        mostStepsPerDraw = std::max(mostStepsPerDraw, ++stepsSinceDraw);
        if (stage.frames() == 10) stage.requestEnd(4);
    };
    options.afterDraw = [&] {
        ++draws;
        stepsSinceDraw = 0;
    };
    EXPECT_EQ(SdlLoop(stage, *window, events, options).run(), 4);
    // The request comes in step 10, and no further step may follow it, even in a turn that is
    // catching up.
    EXPECT_EQ(stage.frames(), 10u);
    // A slow turn (a loaded machine) catches up, but at most 5 steps before it draws.
    EXPECT_LE(mostStepsPerDraw, 5);
    EXPECT_GE(draws, 1);
}

TEST_F(LoopTest, AnUnfocusedWindowKeepsDrawingWithoutSteps) {
    Stage stage;
    SdlEventHandler events(stage, nullptr);
    events.setWindowId(window->windowId());
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    int draws = 0;
    SdlLoopOptions options;
    // Without steps afterStep would not run, so the end has to be requested from the draw
    // callback.
    options.afterDraw = [&] {
        if (++draws == 3) stage.requestEnd(0);
    };
    EXPECT_EQ(SdlLoop(stage, *window, events, options).run(), 0);
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(stage.frames(), 0u);
    EXPECT_FALSE(stage.isLoopRunning());
}

TEST_F(LoopTest, AMinimisedWindowNeitherStepsNorDraws) {
    Stage stage;
    SdlEventHandler events(stage, nullptr);
    events.setWindowId(window->windowId());
    push(SDL_WINDOWEVENT_MINIMIZED);
    // With neither steps nor draws, no callback could end the loop; the quit event after 300 ms is
    // what lets run() return.
    const SDL_TimerID quit = SDL_AddTimer(300, pushQuit, nullptr);
    ASSERT_NE(quit, 0) << SDL_GetError();
    int draws = 0;
    SdlLoopOptions options;
    options.afterDraw = [&] { ++draws; };
    SdlLoop(stage, *window, events, options).run();
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(stage.frames(), 0u);
}

}  // namespace
}  // namespace eng
