#include "engine/backends/web/web_events.h"

#include "engine/input/input.h"
#include "engine/scene/stage.h"

namespace eng::web {
namespace {

// Finger ids are SDL's (non-negative on the web); the mouse gets one no finger can have.
constexpr std::int64_t kMousePointer = -1;

SdlEventHooks keyHooks(const WebEventHooks& h) {
    SdlEventHooks k;
    k.toggleMute = h.toggleMute;
    // F11 is the browser's own; the page has a fullscreen control.
    return k;
}

}  // namespace

WebEvents::WebEvents(Stage& stage, WebEventHooks hooks, MotionMapping mapping)
    : stage_(stage),
      hooks_(std::move(hooks)),
      mapping_(mapping),
      keys_(stage, nullptr, keyHooks(hooks_)) {}

void WebEvents::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: onFinger(event.tfinger); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: onMouseButton(event.button); break;
        case SDL_MOUSEMOTION: onMouseMotion(event.motion); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: keys_.handle(event); break;
        case SDL_WINDOWEVENT:
            // Focus and SDL's own visibility events are left alone: the page's visibility
            // reaches setHidden() when it changes, not at the next poll.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && hooks_.sizeChanged)
                hooks_.sizeChanged();
            break;
        default: break;  // SDL_QUIT: a page cannot close itself
    }
}

void WebEvents::send(const std::optional<TrackedTouch>& t) {
    if (!t || !hooks_.toDesign) return;
    stage_.input().pushTouch(t->phase, 0, hooks_.toDesign(t->point));
}

void WebEvents::onFinger(const SDL_TouchFingerEvent& e) {
    const Vec2 size = hooks_.canvasSize ? hooks_.canvasSize() : Vec2{540, 960};
    const Vec2 p{e.x * size.x, e.y * size.y};
    const auto id = static_cast<std::int64_t>(e.fingerId);
    switch (e.type) {
        case SDL_FINGERDOWN: send(touches_.down(id, p)); break;
        case SDL_FINGERMOTION: send(touches_.move(id, p)); break;
        default: send(touches_.up(id, p)); break;
    }
}

void WebEvents::onMouseButton(const SDL_MouseButtonEvent& e) {
    // SDL's copies of touches: the finger events carry them already.
    if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) return;
    const Vec2 p{static_cast<float>(e.x), static_cast<float>(e.y)};
    send(e.state == SDL_PRESSED ? touches_.down(kMousePointer, p) : touches_.up(kMousePointer, p));
}

void WebEvents::onMouseMotion(const SDL_MouseMotionEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    send(touches_.move(kMousePointer, {static_cast<float>(e.x), static_cast<float>(e.y)}));
}

void WebEvents::motion(const MotionReading& reading, double screenAngle, double now) {
    if (std::optional<Vec3> g = mapMotion(reading, screenAngle, mapping_)) tilt_.motion(*g, now);
}

void WebEvents::stepTilt(double dt, double now) {
    keys_.stepTilt(dt);  // queues the keys' sample
    const TiltRamp& ramp = keys_.tilt();
    lastSample_ = tilt_.sample(now, ramp.value(), ramp.target() != 0 || ramp.value() != 0);
    stage_.input().pushAcceleration(lastSample_);  // replaces it
}

void WebEvents::setHidden(bool hidden) {
    if (!hidden) return;
    // Their ends and the sensor's next samples go nowhere while the page is hidden (the stage
    // cancels claimed touches when its loop stops).
    touches_.reset();
    tilt_.reset();
}

}  // namespace eng::web
