// SdlVideo: SDL's video, events and game-controller subsystems for the life of the object.
//
// A window needs a display. SDL quietly falls back to its "offscreen" driver when none is
// reachable; open() refuses that unless the driver was asked for by name (SDL_VIDEODRIVER),
// so a desktop run without a display stops with a clear message instead of drawing to
// nowhere. One instance at a time. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/result.h"

namespace eng {

class SdlVideo final {
public:
    // Errors: "SDL: video: no display (...)", "SDL: video: <SDL's reason>".
    static Result<std::unique_ptr<SdlVideo>> open();
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    // The driver in use ("x11", "wayland", "offscreen", ...).
    std::string driver() const;

private:
    SdlVideo() = default;
};

}  // namespace eng
