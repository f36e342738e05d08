// The SDL event translation, fed with synthetic SDL_Event values: no window, no SDL init.
#include "engine/backends/sdl/sdl_event_handler.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/scene/stage.h"

namespace eng {
namespace {

// Window id carried by the synthetic events and given to the fixture's handler; another id stands
// for a foreign window.
constexpr std::uint32_t kWindow = 7;

// Adds one letter per call, so the log shows both order and number of calls: a repeated background
// call would read "BB".
struct LifeApp final : Application {
    std::string log;
    bool onLaunched() override { return true; }
    void onEnterBackground() override { log += 'B'; }
    void onEnterForeground() override { log += 'F'; }
};

SDL_Event windowEvent(SDL_WindowEventID id, std::uint32_t window = kWindow) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    e.window.windowID = window;
    return e;
}

// The symbol (the letter the layout prints) and the scancode (the position on the keyboard) are
// set apart, so a test can pair a French letter with its position. SDL reports auto-repeat as
// another SDL_KEYDOWN with repeat set, hence the extra flag.
SDL_Event keyEvent(SDL_Keycode sym, SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = kWindow;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    return e;
}

// x and y are window pixels counted from the top left, as SDL reports them; the handler turns them
// into design points through the toDesign hook.
SDL_Event mouseButton(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = kWindow;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = kWindow;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Wires a handler to a real Stage and records what reaches the game: touches as letters with their
// points, keys as signed numbers, tilt as the x part of the samples. Tests feed events and call
// frame() before they read these records, while app.log and the tilt target can be read right
// after handle().
struct HandlerTest : ::testing::Test {
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    LifeApp app;
    int fullscreenToggles = 0;
    int muteToggles = 0;
    std::string touches;
    std::vector<Vec2> touchPoints;
    std::string keys;
    std::vector<double> samples;
    // Declared last so that it is destroyed first, before the stage, the app and the counters that
    // it or its hooks refer to.
    std::unique_ptr<SdlEventHandler> handler;

    void SetUp() override {
        stage.runWithScene(scene);
        SdlEventHooks hooks;
        // Half-size window: window pixels are two design points each.
        hooks.toDesign = [](Vec2 p) { return Vec2{p.x * 2, 960 - p.y * 2}; };
        hooks.toggleFullscreen = [this] { ++fullscreenToggles; };
        hooks.toggleMute = [this] { ++muteToggles; };
        handler = std::make_unique<SdlEventHandler>(stage, &app, hooks);
        // From here on, window events with another id are ignored.
        handler->setWindowId(kWindow);

        TouchListener l;
        l.began = [this](const Touch& t) {
            touches += 'b';
            touchPoints.push_back(t.location);
            return true;
        };
        l.moved = [this](const Touch& t) {
            touches += 'm';
            touchPoints.push_back(t.location);
        };
        l.ended = [this](const Touch& t) {
            touches += 'e';
            touchPoints.push_back(t.location);
        };
        stage.input().addTouchListener(scene, l);
        stage.input().addKeyListener(scene, [this](Key k, bool down) {
            keys += std::string(down ? "+" : "-") + std::to_string(static_cast<int>(k)) + " ";
        });
        stage.input().setAccelerometerEnabled(true);
        stage.input().addAccelerometerListener(
            scene, [this](const Vec3& g, double) { samples.push_back(g.x); });
    }
    void feed(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) handler->handle(e);
    }
    // One turn of the game. The tilt is stepped first so that the sample delivered in this frame
    // already holds the new value; the other way round it would lag a frame behind.
    void frame() {
        handler->stepTilt(stage.frameInterval());
        stage.stepFrame();
    }
    // Same format as the key listener in SetUp, so expected strings can be joined from these
    // pieces.
    static std::string key(Key k, bool down) {
        return std::string(down ? "+" : "-") + std::to_string(static_cast<int>(k)) + " ";
    }
};

struct LifeCase {
    // Becomes part of the test name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    std::vector<SDL_WindowEventID> events;
    std::string calls;
    bool visible = true;  // still drawn: only focus is missing, or nothing
};

void PrintTo(const LifeCase& c, std::ostream* os) { *os << c.name; }

// HandlerTest is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Lifecycle : public HandlerTest, public ::testing::WithParamInterface<LifeCase> {};

// Lost focus and a hidden or minimised window are separate reasons to be in the background. The
// game returns to the foreground once neither is left: minimise, lose focus and restore still
// reads "B", and the later focus gain makes it "BF". Visibility ignores focus, so it is true again
// right after the restore.
TEST_P(Lifecycle, HidingAndShowingAlternateBackgroundAndForeground) {
    for (SDL_WindowEventID id : GetParam().events) handler->handle(windowEvent(id));
    EXPECT_EQ(app.log, GetParam().calls);
    // The handler's own state must agree with the last call the app received; an empty log means
    // it never left the foreground.
    EXPECT_EQ(handler->inBackground(), !app.log.empty() && app.log.back() == 'B');
    EXPECT_EQ(handler->windowVisible(), GetParam().visible);
}

INSTANTIATE_TEST_SUITE_P(
    Events, Lifecycle,
    ::testing::Values(
        LifeCase{"focus_lost", {SDL_WINDOWEVENT_FOCUS_LOST}, "B"},
        LifeCase{"focus_back", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, "BF"},
        LifeCase{"minimised", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}, "B", false},
        LifeCase{"hidden", {SDL_WINDOWEVENT_HIDDEN}, "B", false},
        LifeCase{"minimised_then_unfocused_then_restored",
                 {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_RESTORED},
                 "B"},
        LifeCase{"all_back",
                 {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_RESTORED,
                  SDL_WINDOWEVENT_FOCUS_GAINED},
                 "BF"},
        LifeCase{"hidden_twice",
                 {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_HIDDEN,
                  SDL_WINDOWEVENT_SHOWN},
                 "BFBF"},
        LifeCase{"repeated_loss", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST}, "B"},
        LifeCase{"gain_without_loss", {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_SHOWN}, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HandlerTest, EventsOfAnotherWindowAreIgnored) {
    handler->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST, kWindow + 1));
    EXPECT_EQ(app.log, "");
}

// With no Application to notify, the handler stops and starts the stage loop directly.
// setWindowId() is not called here, and an event that carries an id is still obeyed.
TEST(HandlerWithoutApp, StopsAndRestartsTheStageLoopItself) {
    Stage stage;
    SdlEventHandler handler(stage, nullptr);
    handler.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(stage.isLoopRunning());
    handler.handle(windowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_TRUE(stage.isLoopRunning());
}

TEST_F(HandlerTest, CloseAndQuitEndTheStage) {
    handler->handle(windowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(stage.endRequested());
    Stage other;
    // A second stage, since the first has already been asked to end and could not show what
    // SDL_QUIT does.
    SdlEventHandler h2(other, nullptr);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    h2.handle(quit);
    EXPECT_TRUE(other.endRequested());
    EXPECT_EQ(other.exitCode(), 0);
}

// Motion counts as a move just while the left button is held, and right-button events in the
// middle of a drag must not end it. That leaves one press, one move and one release out of six
// events.
TEST_F(HandlerTest, LeftMouseButtonIsTouchZeroInDesignPoints) {
    feed({mouseMotion(5, 5),  // no button held: not a touch
          mouseButton(SDL_BUTTON_RIGHT, true, 1, 1), mouseButton(SDL_BUTTON_LEFT, true, 50, 100),
          mouseMotion(60, 110), mouseButton(SDL_BUTTON_RIGHT, false, 1, 1),
          mouseButton(SDL_BUTTON_LEFT, false, 70, 120)});
    frame();
    EXPECT_EQ(touches, "bme");
    ASSERT_EQ(touchPoints.size(), 3u);
    // Pixel (50, 100) becomes (50 * 2, 960 - 100 * 2) = (100, 760): y is flipped as well as
    // scaled.
    EXPECT_EQ(touchPoints[0], (Vec2{100, 760}));
    EXPECT_EQ(touchPoints[1], (Vec2{120, 740}));
    EXPECT_EQ(touchPoints[2], (Vec2{140, 720}));
}

// Auto-repeat is dropped, so a held Escape gives one press and a held F11 toggles fullscreen once.
// M and F11 work the shell and still reach the game. Q has no key of its own here and adds nothing
// to the record.
TEST_F(HandlerTest, KeysReachTheGameOncePerPressAndDriveTheShell) {
    feed({keyEvent(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true),
          keyEvent(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true, true),
          keyEvent(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false), keyEvent(SDLK_m, SDL_SCANCODE_M, true),
          keyEvent(SDLK_m, SDL_SCANCODE_M, false), keyEvent(SDLK_F11, SDL_SCANCODE_F11, true),
          keyEvent(SDLK_F11, SDL_SCANCODE_F11, true, true),
          keyEvent(SDLK_F11, SDL_SCANCODE_F11, false), keyEvent(SDLK_q, SDL_SCANCODE_Q, true)});
    frame();
    EXPECT_EQ(keys, key(Key::Escape, true) + key(Key::Escape, false) + key(Key::M, true) +
                        key(Key::M, false) + key(Key::F11, true) + key(Key::F11, false));
    EXPECT_EQ(muteToggles, 1);
    EXPECT_EQ(fullscreenToggles, 1);
}

TEST_F(HandlerTest, HeldSteeringKeyRampsTheTiltOneSamplePerFrame) {
    handler->handle(keyEvent(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true));
    for (int i = 0; i < 9; ++i) frame();  // 0.15 s
    ASSERT_EQ(samples.size(), 9u);
    // Nine frames take the tilt from 0 to 0.6; an even ramp adds about 0.067 a frame, so the first
    // sample stays under 0.1.
    EXPECT_LT(samples.front(), 0.1);
    EXPECT_NEAR(samples.back(), 0.6, 1e-9);
    handler->handle(keyEvent(SDLK_RIGHT, SDL_SCANCODE_RIGHT, false));
    for (int i = 0; i < 9; ++i) frame();
    // Letting go ramps back to level in the same nine frames.
    EXPECT_NEAR(samples.back(), 0.0, 1e-9);
}

TEST_F(HandlerTest, LetterKeysSteerByPositionAndEitherKeyOfASideHolds) {
    // On a French layout the key left of S prints 'q': its position still steers left.
    feed({keyEvent(SDLK_q, SDL_SCANCODE_A, true), keyEvent(SDLK_LEFT, SDL_SCANCODE_LEFT, true),
          keyEvent(SDLK_q, SDL_SCANCODE_A, false)});
    // A was released but Left is still down, so the target stays at full left. It drops to 0 once
    // both keys of that side are up.
    EXPECT_NEAR(handler->tilt().target(), -0.6, 1e-9);
    handler->handle(keyEvent(SDLK_LEFT, SDL_SCANCODE_LEFT, false));
    EXPECT_EQ(handler->tilt().target(), 0.0);
    handler->handle(keyEvent(SDLK_d, SDL_SCANCODE_D, true));
    EXPECT_NEAR(handler->tilt().target(), 0.6, 1e-9);
}

TEST_F(HandlerTest, GamepadStickTilts) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // Full left on SDL's 16-bit axis must give the same -0.6 as a held key.
    e.caxis.value = -32767;
    handler->handle(e);
    EXPECT_NEAR(handler->tilt().target(), -0.6, 1e-9);
    e.caxis.value = 1000;  // inside the dead zone
    handler->handle(e);
    // Exactly 0: without the dead zone, 1000 / 32767 * 0.6 would leave a steady tilt of about
    // 0.018.
    EXPECT_EQ(handler->tilt().target(), 0.0);
}

TEST_F(HandlerTest, LosingFocusLevelsTheTiltAndForgetsHeldInput) {
    feed({keyEvent(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true),
          mouseButton(SDL_BUTTON_LEFT, true, 10, 10)});
    // Delivers the press, which logs "b", and starts the tilt ramp, so there is something to lose
    // when focus goes.
    frame();
    feed({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
          mouseButton(SDL_BUTTON_LEFT, false, 10, 10)});
    EXPECT_EQ(handler->tilt().target(), 0.0);
    // The tilt itself drops to 0 at once, without ramping down, and stays there after focus
    // returns although no key release was fed.
    EXPECT_EQ(handler->tilt().value(), 0.0);
    frame();
    EXPECT_EQ(touches, "b");  // the release belonged to a press the game no longer tracks
}

}  // namespace
}  // namespace eng
