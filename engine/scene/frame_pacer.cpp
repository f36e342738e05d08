#include "engine/scene/frame_pacer.h"

#include <algorithm>

#include "engine/scene/stage.h"

namespace eng {
namespace {
// Frame times are sums of intervals; this absorbs their rounding so that frames landing on the
// step times run exactly one step each.
constexpr double kSlack = 1e-9;
}  // namespace

FramePacer::FramePacer(Stage& stage, FramePacerOptions options)
    : stage_(stage), options_(std::move(options)) {
    options_.maxCatchUp = std::max(1, options_.maxCatchUp);
}

PacedFrame FramePacer::frame(double now) {
    PacedFrame out;
    if (!stage_.isLoopRunning()) {
        // Time in the background is not owed to the game; it resumes with one step at once.
        started_ = false;
        stage_.setDrawFraction(1);
        return out;
    }
    const double step = stage_.frameInterval();
    if (!started_) {
        started_ = true;
        last_ = now;
        owed_ = step;  // the first step is due at once
    }
    owed_ += std::max(0.0, now - last_);
    last_ = now;

    while (owed_ > kSlack && out.steps < options_.maxCatchUp && !stage_.endRequested()) {
        if (options_.beforeStep) options_.beforeStep(step);
        stage_.stepFrame();
        owed_ -= step;
        ++out.steps;
        if (options_.afterStep) options_.afterStep();
        if (!stage_.isLoopRunning()) break;
    }
    if (owed_ > kSlack && out.steps == options_.maxCatchUp) {
        owed_ = 0;
        out.dropped = true;
    }
    // owed_ is in (-step, 0] here: how far the newest step is ahead of now.
    out.fraction = std::clamp(1.0 + owed_ / step, 0.0, 1.0);
    if (owed_ > -kSlack) out.fraction = 1;
    stage_.setDrawFraction(out.fraction);
    return out;
}

}  // namespace eng
