// HeadlessRunner: runs the stage without a window, on the virtual timeline, as fast as the
// machine allows: for tests, bots, benchmarks and screenshots.
//
// install() gives the stage a FixedView of 540 x 960 pixels and makes every view the game asks
// for one too. run() then steps whole frames of stage.frameInterval() through a FramePacer fed
// exactly one step per frame, until the asked game time has passed (or the stage asks to end),
// feeding scripted input at its game times (a tilt is held, one sample per frame, until the next
// tilt), and draws the stage with the software renderer at each screenshot time, saving a PNG.
// The picture taken "at T" shows the state after the last frame that ends at or before T
// (T = 0: before the first frame).
// Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/headless/input_script.h"
#include "engine/backends/headless/offscreen_canvas.h"
#include "engine/backends/headless/run_report.h"
#include "engine/core/result.h"

namespace eng {

class Stage;

struct Screenshot {
    double time = 0;  // game seconds
    std::filesystem::path file;
};

struct HeadlessRunOptions {
    double seconds = 10;  // game time to run
    std::vector<Screenshot> screenshots;
    InputScript script;
};

class HeadlessRunner final {
public:
    static constexpr Size kFrame{540, 960};

    explicit HeadlessRunner(Stage& stage);
    ~HeadlessRunner();

    // Installs the fixed view and the view factory (before the game launches).
    void install();
    // Runs and reports what ran. Fails on the first screenshot that cannot be drawn or written
    // ("PNG: <file>: ..."). Screenshots later than an early end are taken at the end.
    Result<RunReport> run(const HeadlessRunOptions& options);

private:
    Result<void> shoot(const std::filesystem::path& file);
    void apply(const ScriptEvent& event);

    Stage& stage_;
    std::unique_ptr<OffscreenCanvas> offscreen_;
    bool tiltHeld_ = false;
    double tilt_ = 0;
};

}  // namespace eng
