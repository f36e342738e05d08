// WebEvents: the browser's input for the game, on top of SDL's emscripten events.
//
//  - Touches are touches: the first finger down drives the game's one touch until it lifts,
//    other fingers are ignored (TouchTracker). SDL's mouse events made up from touches are
//    dropped; a real mouse's left button is a touch too (desktop browsers).
//  - The motion sensor (devicemotion, acceleration including gravity) is mapped to the game's
//    accelerometer per browser family, screen rotation and the player's flip setting
//    (mapMotion) and sent once per frame step; keys (arrows, A/D), the gamepad, Esc and M work
//    as on the desktop through SdlEventHandler, whose tilt wins while a key asks for one
//    (TiltSource).
//  - Window focus is not the page's visibility: the owner reports hidden and shown through
//    setHidden(), which drops held pointers and the stale sensor sample.
// Browser only (emscripten). Main thread only.
#pragma once

#include <SDL.h>

#include <functional>

#include "engine/backends/sdl/sdl_event_handler.h"
#include "engine/backends/web/motion_mapping.h"
#include "engine/backends/web/tilt_source.h"
#include "engine/backends/web/touch_tracker.h"

namespace eng {
class Stage;
class Application;
}  // namespace eng

namespace eng::web {

struct WebEventHooks {
    // Canvas (CSS pixel) coordinates to design points, y up.
    std::function<Vec2(Vec2 canvasPoint)> toDesign;
    // The canvas's size in CSS pixels (finger positions arrive as fractions of it).
    std::function<Vec2()> canvasSize;
    std::function<void()> toggleMute;
    std::function<void()> sizeChanged;
};

class WebEvents final {
public:
    WebEvents(Stage& stage, WebEventHooks hooks, MotionMapping mapping);
    WebEvents(const WebEvents&) = delete;
    WebEvents& operator=(const WebEvents&) = delete;

    void handle(const SDL_Event& event);
    // A devicemotion reading at `now` seconds with the screen turned screenAngle degrees.
    void motion(const MotionReading& reading, double screenAngle, double now);
    // Eases the keys' tilt over one step and queues that step's accelerometer sample.
    void stepTilt(double dt, double now);
    void setHidden(bool hidden);

    void setMapping(MotionMapping mapping) { mapping_ = mapping; }
    const MotionMapping& mapping() const { return mapping_; }
    bool sensorActive(double now) const { return tilt_.sensorActive(now); }
    // The sample sent with the last step (tests).
    const Vec3& lastSample() const { return lastSample_; }

private:
    void send(const std::optional<TrackedTouch>& t);
    void onFinger(const SDL_TouchFingerEvent& e);
    void onMouseButton(const SDL_MouseButtonEvent& e);
    void onMouseMotion(const SDL_MouseMotionEvent& e);

    Stage& stage_;
    WebEventHooks hooks_;
    MotionMapping mapping_;
    SdlEventHandler keys_;
    TouchTracker touches_;
    TiltSource tilt_;
    Vec3 lastSample_{0, 0, -1};
};

}  // namespace eng::web
