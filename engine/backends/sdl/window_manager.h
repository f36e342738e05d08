// Whether a window manager looks after the window's screen. Without one (a bare X server, a
// kiosk), asking SDL for desktop fullscreen changes nothing on screen while SDL believes the
// window covers the display; SdlWindow then covers the display itself. Private to the SDL
// back end.
#pragma once

#include <SDL.h>

namespace eng::sdl_detail {

// True unless the window is on X11 and no EWMH window manager announces itself on the root
// window (_NET_SUPPORTING_WM_CHECK). Other video drivers always have one (Wayland's
// compositor, Windows, macOS).
bool hasWindowManager(SDL_Window* window);

}  // namespace eng::sdl_detail
