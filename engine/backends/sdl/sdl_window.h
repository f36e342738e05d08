// SdlWindow: the desktop View, a resizable SDL window with its renderer and canvas.
//
// Promises:
//  - Opens at the size asked for, else at the design's aspect ratio fitted to about 85% of the
//    usable display height; high-DPI aware (the canvas draws at the output's full pixel size).
//  - The design area is placed by screenFit(): stretched over the whole window while its shape
//    is near the design's, else the largest rectangle of the design's shape, centred, with
//    black bars; the fit follows resizes, fullscreen changes and design size changes.
//  - windowToDesign() maps window (mouse) coordinates to design points, y up, through the same
//    fit, so a click lands on what is drawn under it (points in the bars lie outside the area).
// Needs SDL's video subsystem initialised (see SdlVideo) and must die before it. Main thread
// only.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/backends/sdl/sdl_renderer.h"
#include "engine/core/result.h"
#include "engine/platform/context_attributes.h"
#include "engine/scene/view.h"
#include "engine/scene/view_fit.h"

namespace eng {

class Stage;

struct SdlWindowOptions {
    std::string title = "Updraft";
    std::optional<Size> size;  // window points; empty = fitted to the display
    bool fullscreen = false;   // desktop fullscreen
    bool hidden = false;       // never shown (tests)
    bool vsync = true;
    ContextAttributes context;  // asked of OpenGL when the renderer uses it
    Size design{540, 960};
};

class SdlWindow final : public View {
public:
    // Errors: "SDL: window: <SDL's reason>", "SDL: renderer: <SDL's reason>".
    static Result<std::unique_ptr<SdlWindow>> create(const SdlWindowOptions& options);
    // A view factory for Stage::setViewFactory: each view asked for is a window of `options`
    // with the title asked for; on a failure it gives none and leaves the reason in `error`,
    // which must outlive the factory.
    static std::function<std::unique_ptr<View>(std::string_view title)> factory(
        SdlWindowOptions options, std::string& error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Drawable size in pixels (larger than the window size on high-DPI screens).
    Size frameSize() const override;
    void setTitle(std::string_view title) override;
    // The picture the desktop shows for the window (task bar, title bar, switcher).
    // Errors: "SDL: icon: <file>: <why>" (the window keeps the icon it had).
    Result<void> setIcon(const std::filesystem::path& picture);

    SDL_Window* sdlWindow() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    SdlRenderer& canvas() { return *canvas_; }
    std::uint32_t windowId() const { return SDL_GetWindowID(window_); }
    // Window size in points (the space mouse events use).
    Size windowSize() const;

    void setFullscreen(bool on);
    bool isFullscreen() const;
    void toggleFullscreen() { setFullscreen(!isFullscreen()); }

    // Re-derives the fit from the output and design sizes and applies it to the renderer;
    // cheap, so the loop calls it before every drawing.
    void updateScale();
    // The design point under a window point (mouse coordinates), y up.
    Vec2 windowToDesign(Vec2 windowPoint) const;

    // Draws the stage onto the window's back buffer (not presented yet).
    void draw(const Stage& stage);
    void present() { SDL_RenderPresent(renderer_); }
    // True when present() waits for the display's vertical blank (the driver granted vsync).
    bool presentsWithVsync() const;
    // The refresh rate of the display the window is on, in Hz (60 when the driver does not say).
    double refreshRate() const;
    // Writes what was drawn since the last present as a PNG (see saveRendererPng).
    Result<void> saveScreenshot(const std::filesystem::path& file) const;

private:
    SdlWindow(SDL_Window* window, SDL_Renderer* renderer, Size design);
    // Puts fit_ into the renderer's viewport and scale.
    void applyFit() const;
    // Fullscreen without a window manager: a borderless window over the whole display, and
    // back to the window it was.
    void coverDisplay(bool on);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::unique_ptr<SdlRenderer> canvas_;
    Size appliedOutput_;
    Size appliedDesign_;
    ViewFit fit_;
    bool covering_ = false;  // coverDisplay(true) is in force
    SDL_Rect windowed_{};    // where the window was before it covered the display
};

}  // namespace eng
