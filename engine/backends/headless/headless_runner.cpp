/*
 * Plays a scripted session on a Stage without a window: input events go in as game time reaches
 * them, a FramePacer advances the stage, and due pictures are drawn offscreen and saved as PNG.
 * All script and picture times count from the stage time at which the run starts, so a stage that
 * has already run can be used again. A failed picture ends the run with its error. The held tilt
 * and the offscreen canvas belong to the runner and outlast a single run.
 */
#include "engine/backends/headless/headless_runner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/scene/frame_pacer.h"
#include "engine/scene/stage.h"

namespace eng {
namespace {
// Game times are sums of frame steps; this absorbs their rounding.
constexpr double kTimeSlack = 1e-9;
}  // namespace

HeadlessRunner::HeadlessRunner(Stage& stage) : stage_(stage) {}

HeadlessRunner::~HeadlessRunner() = default;

void HeadlessRunner::install() {
    stage_.setViewFactory([](std::string_view) { return std::make_unique<FixedView>(kFrame); });
    if (stage_.view() == nullptr) stage_.createView("Updraft");
}

Result<void> HeadlessRunner::shoot(const std::filesystem::path& file) {
    const Size frame = stage_.view() != nullptr ? stage_.view()->frameSize() : kFrame;
    const Size design = stage_.designSize();
    // The canvas is kept between pictures and rebuilt only when the frame size changes. If
    // creation fails it stays empty, so the next call tries again.
    if (!offscreen_ || offscreen_->size() != frame) {
        offscreen_.reset();
        auto made = OffscreenCanvas::create(frame, design);
        if (!made) return made.error();
        offscreen_ = std::move(made).value();
    }
    offscreen_->setDesignSize(design);
    offscreen_->draw(stage_);
    return offscreen_->savePng(file);
}

void HeadlessRunner::apply(const ScriptEvent& e) {
    Input& in = stage_.input();
    switch (e.kind) {
        case ScriptEvent::Kind::Tap:
            in.pushTouch(TouchPhase::Began, 0, e.point);
            in.pushTouch(TouchPhase::Ended, 0, e.point);
            break;
        case ScriptEvent::Kind::Down: in.pushTouch(TouchPhase::Began, 0, e.point); break;
        case ScriptEvent::Kind::Move: in.pushTouch(TouchPhase::Moved, 0, e.point); break;
        case ScriptEvent::Kind::Up: in.pushTouch(TouchPhase::Ended, 0, e.point); break;
        // A tilt is only remembered here; run() sends it before each step until another tilt event
        // replaces it.
        case ScriptEvent::Kind::Tilt:
            tiltHeld_ = true;
            tilt_ = e.tilt;
            break;
        case ScriptEvent::Kind::Key:
            in.pushKey(e.key, true);
            in.pushKey(e.key, false);
            break;
    }
}

Result<RunReport> HeadlessRunner::run(const HeadlessRunOptions& options) {
    RealClock wall;
    const double wallStart = wall.now();
    const double interval = stage_.frameInterval();
    const std::uint64_t framesStart = stage_.frames();
    const double t0 = stage_.time();
    // Whole frames only, and negative seconds give none. The slack saves a frame lost to rounding:
    // 0.3 / 0.1 comes out just under 3 and would otherwise floor to 2.
    const auto frameCount = static_cast<std::uint64_t>(
        std::floor(std::max(0.0, options.seconds) / interval + kTimeSlack));

    std::vector<Screenshot> shots = options.screenshots;
    std::stable_sort(shots.begin(), shots.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.time < b.time; });
    std::size_t nextShot = 0;
    // Shoots every picture due before `before` (game time since the start of the run).
    auto shootBefore = [&](double before) -> Result<void> {
        for (; nextShot < shots.size() && shots[nextShot].time < before; ++nextShot) {
            if (auto r = shoot(shots[nextShot].file); !r) return r;
        }
        return {};
    };

    const auto& events = options.script.events;
    std::size_t nextEvent = 0;
    FramePacerOptions pacing;
    pacing.beforeStep = [&](double) {
        const double t = stage_.time() - t0;
        // Events are taken in list order, so the script must be sorted by time: an early event
        // placed behind a later one waits for it.
        for (; nextEvent < events.size() && events[nextEvent].time <= t + kTimeSlack; ++nextEvent)
            apply(events[nextEvent]);
        if (tiltHeld_) stage_.input().pushAcceleration({tilt_, 0.0, -1.0});
    };
    // The same pacer as a window, on a display that shows a frame exactly every step: one step
    // per frame, each drawn as it is.
    FramePacer pacer(stage_, std::move(pacing));
    for (std::uint64_t k = 0; k < frameCount && !stage_.endRequested(); ++k) {
        // Pictures due before the coming frame ends show the state as it is now.
        if (auto r = shootBefore(stage_.time() - t0 + interval - kTimeSlack); !r) return r.error();
        pacer.frame(static_cast<double>(k) * interval);
    }
    const double end = stage_.time() - t0;
    if (auto r = shootBefore(end + kTimeSlack); !r) return r.error();
    if (nextShot < shots.size()) {
        log::warn(
            "headless",
            log::format("the run ended at %.3f s; later screenshots show its last frame", end));
        // The comparison is strict, so the added second lets the latest picture through too.
        if (auto r = shootBefore(shots.back().time + 1); !r) return r.error();
    }

    RunReport report;
    report.frames = stage_.frames() - framesStart;
    report.gameSeconds = stage_.time() - t0;
    report.wallSeconds = wall.now() - wallStart;
    return report;
}

}  // namespace eng
