/*
 * Asks the X server whether a window manager has announced itself on the root window, and answers
 * true wherever that question does not apply.
 */
#include "engine/backends/sdl/window_manager.h"

#include <SDL_syswm.h>

#ifdef UPDRAFT_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace eng::sdl_detail {

bool hasWindowManager(SDL_Window* window) {
#ifdef UPDRAFT_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // A failed query counts as managed too, so only a confirmed X11 window can yield false.
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;  // no client ever named it: nobody announced a manager
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &items, &after, &data);
    // A property of another type still returns Success, but with no items, so all three are
    // tested.
    const bool announced = status == Success && type == XA_WINDOW && items == 1;
    if (data != nullptr) XFree(data);
    return announced;
#else
    (void)window;
    return true;
#endif
}

}  // namespace eng::sdl_detail
