// SdlEventHandler: turns SDL events into what the engine and the game understand.
//
//  - Left mouse button = touch id 0 (down, moves while held, up); other buttons are ignored.
//  - Left/Right arrows or A/D (by key position) and the gamepad's left stick or d-pad tilt the
//    "phone" through a TiltRamp; stepTilt() queues one accelerometer sample per frame.
//  - Keys reach the game as eng::Key presses and releases (Esc = Escape, the game decides
//    what back means; M = M); M also asks the shell to toggle mute, F11 to toggle fullscreen.
//  - Window close or quit ends the stage (requestEnd(0)).
//  - Focus lost, minimised or hidden sends the application to the background; the return of
//    all three brings it to the foreground (a visible window without focus is still drawn,
//    see windowVisible()). Calls alternate, starting with background, however
//    many of those events arrive. Without an application the stage's loop is stopped and
//    started directly.
// Works on plain SDL_Event values, so tests feed it synthetic events without a window.
// Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>

#include "engine/backends/sdl/tilt_ramp.h"
#include "engine/core/math.h"

namespace eng {

class Stage;
class Application;

// What the handler asks of the shell around it; every hook may be left empty.
struct SdlEventHooks {
    // Window (mouse) coordinates to design points; empty = the identity with y flipped in a
    // 540 x 960 window.
    std::function<Vec2(Vec2 windowPoint)> toDesign;
    std::function<void()> toggleFullscreen;
    std::function<void()> toggleMute;
    // The window's drawable size may have changed.
    std::function<void()> sizeChanged;
};

class SdlEventHandler final {
public:
    SdlEventHandler(Stage& stage, Application* app, SdlEventHooks hooks = {},
                    TiltRampOptions tilt = {});
    ~SdlEventHandler();
    SdlEventHandler(const SdlEventHandler&) = delete;
    SdlEventHandler& operator=(const SdlEventHandler&) = delete;

    // Events of other windows are ignored once a window id is set (0 = any window).
    void setWindowId(std::uint32_t id) { windowId_ = id; }
    void setApplication(Application* app) { app_ = app; }

    void handle(const SDL_Event& event);
    // Eases the tilt over one frame step and queues that frame's accelerometer sample.
    void stepTilt(double dt);

    bool inBackground() const { return hiddenBy_ != 0; }
    // False while the window is minimised or hidden (or the system put the app away); a window
    // that only lost focus is still visible.
    bool windowVisible() const { return (hiddenBy_ & (kMinimized | kHidden | kSystem)) == 0; }
    const TiltRamp& tilt() const { return tilt_; }

private:
    enum HiddenBy : unsigned { kFocus = 1, kMinimized = 2, kHidden = 4, kSystem = 8 };
    enum Held : unsigned {
        kArrowLeft = 1,
        kArrowRight = 2,
        kKeyA = 4,
        kKeyD = 8,
        kPadLeft = 16,
        kPadRight = 32
    };

    void onWindowEvent(const SDL_WindowEvent& e);
    void onKey(const SDL_KeyboardEvent& e);
    void onMouseButton(const SDL_MouseButtonEvent& e);
    void onMouseMotion(const SDL_MouseMotionEvent& e);
    void onController(const SDL_Event& e);
    void setHiddenBy(unsigned reason, bool on);
    void setHeld(unsigned key, bool on);
    bool forOtherWindow(std::uint32_t id) const { return windowId_ != 0 && id != windowId_; }
    Vec2 toDesign(int x, int y) const;

    Stage& stage_;
    Application* app_;
    SdlEventHooks hooks_;
    TiltRamp tilt_;
    std::uint32_t windowId_ = 0;
    unsigned hiddenBy_ = 0;
    unsigned held_ = 0;
    bool mouseDown_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    SDL_JoystickID stickPad_ = -1;  // the pad whose stick steers (the last one moved)
};

}  // namespace eng
