/*
 * Sorts SDL events by type and turns them into calls on the stage, its input queue, the tilt ramp
 * and the shell's hooks. Two bit masks carry state from one event to the next: held_ merges keys
 * and d-pad into one left and one right for the ramp, hiddenBy_ collects the reasons for being in
 * the background. Entering the background also clears the held input. Steering events just set the
 * ramp's inputs; a sample reaches the stage when the owner calls stepTilt().
 */
#include "engine/backends/sdl/sdl_event_handler.h"

#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/scene/stage.h"

namespace eng {
namespace {

// Steering keys are found by position (A/D sit left of S on every layout); the rest by the
// letter or symbol printed on them.
Key keyFor(const SDL_Keysym& k) {
    // Position is tried before the symbol: on a French layout the key at position A prints q and
    // still gives Key::A, while the key printed a matches no case and gives Unknown.
    switch (k.scancode) {
        case SDL_SCANCODE_A: return Key::A;
        case SDL_SCANCODE_D: return Key::D;
        default: break;
    }
    switch (k.sym) {
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_m: return Key::M;
        case SDLK_p: return Key::P;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_AC_BACK: return Key::Back;
        case SDLK_F11: return Key::F11;
        default: return Key::Unknown;
    }
}

// SDL axis values run from -32768 to 32767, so full right gives exactly 1 and full left about
// -1.00003.
constexpr double kStickRange = 32767.0;

}  // namespace

SdlEventHandler::SdlEventHandler(Stage& stage, Application* app, SdlEventHooks hooks,
                                 TiltRampOptions tilt)
    : stage_(stage), app_(app), hooks_(std::move(hooks)), tilt_(tilt) {}

// Must run before SDL's game controller subsystem is shut down, since the pads stay open until
// here.
SdlEventHandler::~SdlEventHandler() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

Vec2 SdlEventHandler::toDesign(int x, int y) const {
    const Vec2 p{static_cast<float>(x), static_cast<float>(y)};
    if (hooks_.toDesign) return hooks_.toDesign(p);
    return {p.x, 960.0f - p.y};
}

void SdlEventHandler::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: stage_.requestEnd(0); break;
        case SDL_WINDOWEVENT: onWindowEvent(event.window); break;
        case SDL_APP_WILLENTERBACKGROUND: setHiddenBy(kSystem, true); break;
        case SDL_APP_DIDENTERFOREGROUND: setHiddenBy(kSystem, false); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: onKey(event.key); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: onMouseButton(event.button); break;
        case SDL_MOUSEMOTION: onMouseMotion(event.motion); break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: onController(event); break;
        default: break;
    }
}

void SdlEventHandler::onWindowEvent(const SDL_WindowEvent& e) {
    if (forOtherWindow(e.windowID)) return;
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE: stage_.requestEnd(0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: setHiddenBy(kFocus, true); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: setHiddenBy(kFocus, false); break;
        case SDL_WINDOWEVENT_MINIMIZED: setHiddenBy(kMinimized, true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: setHiddenBy(kMinimized, false); break;
        case SDL_WINDOWEVENT_HIDDEN: setHiddenBy(kHidden, true); break;
        case SDL_WINDOWEVENT_SHOWN: setHiddenBy(kHidden, false); break;
        // SDL sends this for size changes made by the program as well as by the user, unlike
        // SDL_WINDOWEVENT_RESIZED.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (hooks_.sizeChanged) hooks_.sizeChanged();
            break;
        default: break;
    }
}

// Each reason is its own bit, and only a change between no reason and some reason is passed on.
// Focus lost then minimised takes hiddenBy_ from 0 to 1 to 3 and reports once; restoring leaves 1,
// still in the background, and regained focus gives 0 and reports the return. A repeated event
// changes nothing.
void SdlEventHandler::setHiddenBy(unsigned reason, bool on) {
    const bool was = inBackground();
    hiddenBy_ = on ? (hiddenBy_ | reason) : (hiddenBy_ & ~reason);
    const bool now = inBackground();
    if (was == now) return;
    if (now) {
        // Releases of keys and buttons held now would go to another window.
        tilt_.reset();
        held_ = 0;
        mouseDown_ = false;
    }
    setInBackground(app_, stage_, now);
}

// `key` may combine several Held bits. A side stays held while one of its three sources is down:
// left arrow and A give 1 | 4 = 5, and releasing the arrow leaves 4, so left is still held.
void SdlEventHandler::setHeld(unsigned key, bool on) {
    held_ = on ? (held_ | key) : (held_ & ~key);
    tilt_.setLeftHeld((held_ & (kArrowLeft | kKeyA | kPadLeft)) != 0);
    tilt_.setRightHeld((held_ & (kArrowRight | kKeyD | kPadRight)) != 0);
}

void SdlEventHandler::onKey(const SDL_KeyboardEvent& e) {
    if (forOtherWindow(e.windowID)) return;
    const bool down = e.state == SDL_PRESSED;
    const Key key = keyFor(e.keysym);
    // Steering is updated before the repeat test below, so a repeat event can set a bit again that
    // going to the background had cleared.
    switch (key) {
        case Key::Left: setHeld(kArrowLeft, down); break;
        case Key::Right: setHeld(kArrowRight, down); break;
        case Key::A: setHeld(kKeyA, down); break;
        case Key::D: setHeld(kKeyD, down); break;
        default: break;
    }
    if (e.repeat != 0) return;  // a held key is one press for the game
    if (down && key == Key::F11 && hooks_.toggleFullscreen) hooks_.toggleFullscreen();
    if (down && key == Key::M && hooks_.toggleMute) hooks_.toggleMute();
    if (key != Key::Unknown) stage_.input().pushKey(key, down);
}

void SdlEventHandler::onMouseButton(const SDL_MouseButtonEvent& e) {
    if (forOtherWindow(e.windowID) || e.button != SDL_BUTTON_LEFT) return;
    if (e.state == SDL_PRESSED) {
        // Remembered so that moves and the release are passed on only as part of a touch begun
        // here.
        mouseDown_ = true;
        stage_.input().pushTouch(TouchPhase::Began, 0, toDesign(e.x, e.y));
    } else if (mouseDown_) {
        mouseDown_ = false;
        stage_.input().pushTouch(TouchPhase::Ended, 0, toDesign(e.x, e.y));
    }
}

void SdlEventHandler::onMouseMotion(const SDL_MouseMotionEvent& e) {
    if (forOtherWindow(e.windowID) || !mouseDown_) return;
    stage_.input().pushTouch(TouchPhase::Moved, 0, toDesign(e.x, e.y));
}

void SdlEventHandler::onController(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here, an instance id in every other controller event.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id =
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                // Opening a pad that is already open returns the same object with its reference
                // count raised, so closing it here drops just the extra reference and the stored
                // pointer stays valid.
                if (pads_.contains(id))
                    SDL_GameControllerClose(pad);
                else
                    pads_[id] = pad;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            // A pad unplugged while steering sends no more events to undo its input, so the stick
            // is centred and both d-pad bits are released here. Another pad's removal leaves the
            // steering alone.
            if (e.cdevice.which == stickPad_) {
                stickPad_ = -1;
                tilt_.setStick(0);
                setHeld(kPadLeft | kPadRight, false);
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                stickPad_ = e.caxis.which;
                tilt_.setStick(e.caxis.value / kStickRange);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    stickPad_ = e.cbutton.which;
                    setHeld(kPadLeft, down);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    stickPad_ = e.cbutton.which;
                    setHeld(kPadRight, down);
                    break;
                case SDL_CONTROLLER_BUTTON_START: stage_.input().pushKey(Key::Escape, down); break;
                default: break;
            }
            break;
        }
        default: break;
    }
}

// The ramp moves first, so the queued sample holds this step's tilt and not the previous one's.
// Tilt goes into x; y and z are constant.
void SdlEventHandler::stepTilt(double dt) {
    tilt_.step(dt);
    stage_.input().pushAcceleration({tilt_.value(), 0.0, -1.0});
}

}  // namespace eng
