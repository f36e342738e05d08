/*
 * Starts SDL's subsystems, checks which video driver SDL settled on, and only then makes the
 * stateless object whose destructor shuts them down again.
 */
#include "engine/backends/sdl/sdl_video.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace eng {
namespace {

constexpr Uint32 kSystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

bool headlessDriver(std::string_view name) { return name == "offscreen" || name == "dummy"; }

}  // namespace

Result<std::unique_ptr<SdlVideo>> SdlVideo::open() {
    if (SDL_InitSubSystem(kSystems) != 0) {
        // Some systems lack a controller back end; a window is still worth having.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::string why = SDL_GetError();
            if (why.empty()) why = "no video driver could start";
            return makeError(
                "SDL", "video",
                why + " (no display? set DISPLAY or WAYLAND_DISPLAY, or use --headless)");
        }
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // With no display and SDL_VIDEODRIVER unset, "offscreen" is refused; with
    // SDL_VIDEODRIVER=offscreen it matches and passes. The match is on the whole value, and the
    // null test must come before the string_view is built.
    if (driver == nullptr ||
        (headlessDriver(driver) && (asked == nullptr || std::string_view(asked) != driver))) {
        // No object exists yet to do this in its destructor. Controllers may be missing after the
        // fallback above; SDL ignores quitting what never started.
        SDL_QuitSubSystem(kSystems);
        return makeError("SDL", "video",
                         "no display (DISPLAY and WAYLAND_DISPLAY reach none); use --headless to "
                         "run without a window");
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<SdlVideo>(new SdlVideo());
}

SdlVideo::~SdlVideo() { SDL_QuitSubSystem(kSystems); }

std::string SdlVideo::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d != nullptr ? d : "";
}

}  // namespace eng
