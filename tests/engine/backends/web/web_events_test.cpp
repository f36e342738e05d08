// The browser's input on SDL's events, fed with synthetic SDL_Event values and devicemotion
// readings: no window, no browser.
#include "engine/backends/web/web_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/stage.h"

namespace eng::web {
namespace {

constexpr double kG = 9.80665;

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event key(SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    return e;
}

struct WebEventsTest : ::testing::Test {
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    std::string touches;
    std::vector<Vec2> points;
    std::vector<double> samples;
    std::unique_ptr<WebEvents> events;
    double now = 10;

    void SetUp() override {
        stage.runWithScene(scene);
        WebEventHooks hooks;
        // A 270 x 480 CSS-pixel canvas: two design points per pixel.
        hooks.toDesign = [](Vec2 p) { return Vec2{p.x * 2, 960 - p.y * 2}; };
        hooks.canvasSize = [] { return Vec2{270, 480}; };
        events = std::make_unique<WebEvents>(stage, hooks, MotionMapping{});
        TouchListener l;
        l.began = [this](const Touch& t) {
            touches += 'b';
            points.push_back(t.location);
            return true;
        };
        l.moved = [this](const Touch&) { touches += 'm'; };
        l.ended = [this](const Touch&) { touches += 'e'; };
        l.cancelled = [this](const Touch&) { touches += 'c'; };
        stage.input().addTouchListener(scene, l);
        stage.input().setAccelerometerEnabled(true);
        stage.input().addAccelerometerListener(
            scene, [this](const Vec3& g, double) { samples.push_back(g.x); });
    }
    void feed(std::initializer_list<SDL_Event> list) {
        for (const SDL_Event& e : list) events->handle(e);
    }
    void frame() {
        now += stage.frameInterval();
        events->stepTilt(stage.frameInterval(), now);
        stage.stepFrame();
    }
};

TEST_F(WebEventsTest, FingersAreOneTouchAndTouchMadeMouseEventsAreDropped) {
    feed({finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f),
          // SDL's mouse copy of that finger, and a second finger: neither is a touch.
          mouse(SDL_MOUSEBUTTONDOWN, 135, 120, SDL_TOUCH_MOUSEID),
          finger(SDL_FINGERDOWN, 4, 0.1f, 0.1f), finger(SDL_FINGERMOTION, 4, 0.2f, 0.1f),
          finger(SDL_FINGERMOTION, 3, 0.5f, 0.3f), finger(SDL_FINGERUP, 4, 0.2f, 0.1f),
          mouse(SDL_MOUSEBUTTONUP, 135, 120, SDL_TOUCH_MOUSEID),
          finger(SDL_FINGERUP, 3, 0.5f, 0.3f)});
    frame();
    EXPECT_EQ(touches, "bme");
    ASSERT_FALSE(points.empty());
    // 0.5 x 270 px = 135 px = 270 design points; 0.25 x 480 px = 120 px from the top.
    EXPECT_FLOAT_EQ(points[0].x, 270);
    EXPECT_FLOAT_EQ(points[0].y, 960 - 240);
}

TEST_F(WebEventsTest, ARealMouseIsATouch) {
    feed({mouse(SDL_MOUSEMOTION, 10, 10), mouse(SDL_MOUSEBUTTONDOWN, 10, 10),
          mouse(SDL_MOUSEMOTION, 20, 10), mouse(SDL_MOUSEBUTTONUP, 20, 10)});
    frame();
    EXPECT_EQ(touches, "bme");
}

TEST_F(WebEventsTest, MotionSteersEachStepAndAHeldKeyWinsWhileItAsks) {
    events->motion({-kG / 2, 0, kG * 0.866}, 0, now);  // W3C: right edge down
    frame();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_NEAR(samples.back(), 0.5, 1e-9);

    feed({key(SDLK_LEFT, true)});
    frame();
    EXPECT_LT(samples.back(), 0);  // the keys' ramp, leaning left
    feed({key(SDLK_LEFT, false)});
    for (int i = 0; i < 20; ++i) {
        events->motion({-kG / 2, 0, kG * 0.866}, 0, now);
        frame();
    }
    EXPECT_NEAR(samples.back(), 0.5, 1e-9);  // the ramp eased back: the sensor again

    events->setMapping({MotionSigns::W3C, true});  // the player's flip
    events->motion({-kG / 2, 0, kG * 0.866}, 0, now);
    frame();
    EXPECT_NEAR(samples.back(), -0.5, 1e-9);
}

TEST_F(WebEventsTest, HidingForgetsTheSensorAndTheHeldFinger) {
    events->motion({-kG / 2, 0, 0}, 0, now);
    feed({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
    frame();
    EXPECT_TRUE(events->sensorActive(now));
    events->setHidden(true);
    EXPECT_FALSE(events->sensorActive(now));
    frame();
    EXPECT_DOUBLE_EQ(samples.back(), 0.0);  // level, not the stale sample
    // The finger's end went elsewhere; a new finger is a fresh touch.
    feed({finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f)});
    frame();
    EXPECT_EQ(touches, "bb");
}

}  // namespace
}  // namespace eng::web
