// View: the surface the game is shown on, and its design resolution. Back ends provide the
// concrete view (a window, or an offscreen surface); the game only sets the design size.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace eng {

enum class ResolutionPolicy {
    ExactFit,  // stretch the design area to the surface, each axis on its own
};

class View {
public:
    virtual ~View() = default;
    const std::string& title() const { return title_; }
    virtual void setTitle(std::string_view t) { title_ = t; }
    // Size of the drawable surface in pixels.
    virtual Size frameSize() const = 0;

    void setDesignResolution(Size design, ResolutionPolicy policy) {
        design_ = design;
        policy_ = policy;
    }
    Size designSize() const { return design_; }
    ResolutionPolicy policy() const { return policy_; }

    // Design point of a pixel of the surface (pixel origin top-left); exact fit maps both axes
    // independently and flips y.
    Vec2 toDesign(Vec2 pixel) const;
    // Pixels per design point on each axis.
    Vec2 scale() const;

private:
    std::string title_;
    Size design_{540, 960};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

// A view with a fixed pixel size and no window (headless runs, tests).
class FixedView final : public View {
public:
    explicit FixedView(Size pixels) : pixels_(pixels) {}
    Size frameSize() const override { return pixels_; }
    void setFrameSize(Size s) { pixels_ = s; }

private:
    Size pixels_;
};

}  // namespace eng
