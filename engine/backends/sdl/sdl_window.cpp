#include "engine/backends/sdl/sdl_window.h"

#include <SDL_image.h>

#include <string>

#include "engine/backends/sdl/sdl_png.h"
#include "engine/backends/sdl/window_manager.h"
#include "engine/core/log.h"
#include "engine/scene/stage.h"
#include "engine/scene/view_fit.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "SDL";

// SDL reads these attributes when it creates a GL window, so they must be set before
// SDL_CreateWindow.
void requestContext(const ContextAttributes& c) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, c.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, c.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, c.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, c.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, c.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, c.stencil);
}

Size initialSize(const SdlWindowOptions& o) {
    // Sizes below 1 are passed over because the later cast to int would turn 0.5 into 0.
    if (o.size && o.size->width >= 1 && o.size->height >= 1) return *o.size;
    SDL_Rect usable{};
    // Usable bounds leave out areas such as taskbars. If the display cannot be queried, the design
    // size itself becomes the window size.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        return o.design;
    }
    return fitToDisplay({static_cast<float>(usable.w), static_cast<float>(usable.h)}, o.design);
}

}  // namespace

std::function<std::unique_ptr<View>(std::string_view)> SdlWindow::factory(SdlWindowOptions options,
                                                                          std::string& error) {
    return [options = std::move(options), &error](std::string_view title) -> std::unique_ptr<View> {
        SdlWindowOptions wo = options;
        wo.title = std::string(title);
        auto w = create(wo);
        if (!w) {
            error = w.error().message;
            return nullptr;
        }
        return std::move(w).value();
    };
}

Result<std::unique_ptr<SdlWindow>> SdlWindow::create(const SdlWindowOptions& options) {
    // Naming a render driver (SDL_RENDER_DRIVER) would otherwise switch SDL's batching off.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    requestContext(options.context);

    const Size size = initialSize(options);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         static_cast<int>(size.width), static_cast<int>(size.height), flags);
    if (window == nullptr) {
        // The context format is a wish; a display that cannot give it should still get a window.
        SDL_GL_ResetAttributes();
        window =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             static_cast<int>(size.width), static_cast<int>(size.height), flags);
    }
    if (window == nullptr) return makeError(kTag, "window", SDL_GetError());

    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, vsync);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window);
        return makeError(kTag, "renderer", why);
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        log::debug(kTag, log::format("renderer %s, video driver %s", info.name,
                                     SDL_GetCurrentVideoDriver()));
    }
    auto w = std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer, options.design));
    w->setTitle(options.title);
    // After the window is up, so that a display without a window manager is covered too.
    if (options.fullscreen) w->setFullscreen(true);
    return w;
}

SdlWindow::SdlWindow(SDL_Window* window, SDL_Renderer* renderer, Size design)
    : window_(window),
      renderer_(renderer),
      canvas_(std::make_unique<SdlRenderer>(renderer, design)) {
    setDesignResolution(design, ResolutionPolicy::ExactFit);
    updateScale();
}

SdlWindow::~SdlWindow() {
    canvas_.reset();  // its uploads go before the renderer that holds them
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

// Measured in output pixels, whereas windowSize() uses screen coordinates; on a high-DPI display
// the first can be larger. A failed query gives an empty size.
Size SdlWindow::frameSize() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {};
    return {static_cast<float>(w), static_cast<float>(h)};
}

Size SdlWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlWindow::setTitle(std::string_view title) {
    View::setTitle(title);
    // Uses the stored title because SDL needs a null-terminated string, which a string_view does
    // not promise.
    SDL_SetWindowTitle(window_, this->title().c_str());
}

Result<void> SdlWindow::setIcon(const std::filesystem::path& picture) {
    SDL_Surface* icon = IMG_Load(picture.string().c_str());
    if (icon == nullptr) return makeError("SDL", "icon: " + picture.string(), IMG_GetError());
    SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
    return {};
}

void SdlWindow::setFullscreen(bool on) {
    if (covering_ || (on && !sdl_detail::hasWindowManager(window_))) {
        // SDL's desktop fullscreen asks the window manager; with none, nothing would change on
        // screen while SDL took the window for the display's size (a black window).
        coverDisplay(on);
    } else if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::warn(kTag, std::string("fullscreen switch failed: ") + SDL_GetError());
    }
    updateScale();
}

void SdlWindow::coverDisplay(bool on) {
    if (on == covering_) return;
    if (on) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_Rect display{};
        const int index = SDL_GetWindowDisplayIndex(window_);
        if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0) {
            log::warn(kTag, std::string("fullscreen switch failed: ") + SDL_GetError());
            return;
        }
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
        SDL_RaiseWindow(window_);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    covering_ = on;
}

bool SdlWindow::presentsWithVsync() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer_, &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

double SdlWindow::refreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return 60.0;
    return mode.refresh_rate;
}

bool SdlWindow::isFullscreen() const {
    return covering_ || (SDL_GetWindowFlags(window_) &
                         (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlWindow::updateScale() {
    const Size output = frameSize();
    const Size design = designSize();
    if (output != appliedOutput_ || design != appliedDesign_) {
        appliedOutput_ = output;
        appliedDesign_ = design;
        canvas_->setDesignSize(design);
        fit_ = screenFit(output, design);
    }
    applyFit();
}

void SdlWindow::applyFit() const {
    // Applied every time: SDL puts the viewport back to the whole output on its own resize
    // events, which may come and go between two drawings. The viewport is given in pixels
    // (SDL multiplies it by the scale in force), then the scale maps the design area onto it.
    // Clearing ignores the viewport, so the bars of a letterbox get the clear colour.
    SDL_RenderSetScale(renderer_, 1, 1);
    const SDL_Rect area{static_cast<int>(fit_.left), static_cast<int>(fit_.top),
                        static_cast<int>(fit_.width), static_cast<int>(fit_.height)};
    SDL_RenderSetViewport(renderer_, fit_.width > 0 ? &area : nullptr);
    SDL_RenderSetScale(renderer_, fit_.scale.x, fit_.scale.y);
}

Vec2 SdlWindow::windowToDesign(Vec2 windowPoint) const {
    // Window points to output pixels (they differ on high-DPI screens), then the fit's inverse.
    const Size points = windowSize(), pixels = frameSize();
    const Vec2 perPoint{points.width > 0 ? pixels.width / points.width : 1,
                        points.height > 0 ? pixels.height / points.height : 1};
    const Vec2 pixel{windowPoint.x * perPoint.x, windowPoint.y * perPoint.y};
    return pixelToDesign(screenFit(pixels, designSize()), pixel, designSize());
}

// Leaves the finished picture unpresented; the caller presents it.
void SdlWindow::draw(const Stage& stage) {
    updateScale();
    canvas_->renderStage(stage);
}

Result<void> SdlWindow::saveScreenshot(const std::filesystem::path& file) const {
    auto saved = saveRendererPng(renderer_, file);
    applyFit();  // reading back took the viewport to the whole output
    return saved;
}

}  // namespace eng
