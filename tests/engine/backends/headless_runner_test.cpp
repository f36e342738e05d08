/*
 * Runs a Stage through HeadlessRunner and checks what comes out: frame counts, the times at which
 * scripted input arrives, PNG screenshots and the JSON report. The fixture installs the runner
 * before it starts the scene; a test then adds nodes or listeners, fills HeadlessRunOptions and
 * calls run(). Game time moves on by 1/60 s a frame, apart from wall time, so frame numbers and
 * times can be predicted.
 */
#include "engine/backends/headless/headless_runner.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/stage.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Draws the whole screen in a red level equal to the frames run so far, so a picture tells
// exactly which frame it shows.
struct FrameCounterFill final : Node {
    void draw(Canvas& canvas, const Affine&, float) const override {
        // The cast keeps the low 8 bits, so red equals the count up to 255 frames; the runs that
        // use this node stop at 120 or sooner.
        const auto frames = static_cast<std::uint8_t>(Stage::current()->frames());
        const Vec2 c[4] = {{0, 0}, {540, 0}, {540, 960}, {0, 960}};
        canvas.drawQuad(nullptr, c, {}, {frames, 40, 200, 255});
    }
};

// The runner is built from stage, so stage must be declared first; it is then also destroyed after
// the runner.
struct RunnerTest : ::testing::Test {
    Stage stage;
    HeadlessRunner runner{stage};
    Ptr<Scene> scene = Scene::create();
    // One folder per test: ctest runs the tests of this file in parallel processes.
    fs::path dir = fs::path(::testing::TempDir()) /
                   (std::string("headless_runner_") +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        runner.install();
        stage.runWithScene(scene);
    }
    // A parse error is recorded with EXPECT and an empty script is returned; ASSERT would not
    // compile in a function that returns a value.
    static InputScript script(const char* text) {
        auto r = parseInputScript(text, "test");
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
        return r.ok() ? std::move(r).value() : InputScript{};
    }
    // Reads one pixel, with (0, 0) at the top left. Converting to RGBA32 puts the bytes in r, g,
    // b, a order whatever format the loader chose, and the row offset uses pitch because rows may
    // be padded. A file that does not load reads as four zeros.
    static Color pixelOf(const fs::path& png, int x, int y) {
        SDL_Surface* s = IMG_Load(png.string().c_str());
        if (s == nullptr) return {0, 0, 0, 0};
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        Color c{p[0], p[1], p[2], p[3]};
        SDL_FreeSurface(rgba);
        return c;
    }
};

TEST_F(RunnerTest, InstallsA540x960ViewForEveryViewTheGameAsksFor) {
    ASSERT_NE(stage.view(), nullptr);
    EXPECT_EQ(stage.view()->frameSize(), (Size{540, 960}));
    stage.createView("My Game");
    EXPECT_EQ(stage.view()->frameSize(), (Size{540, 960}));
    EXPECT_EQ(stage.view()->title(), "My Game");
}

TEST_F(RunnerTest, RunsWholeFramesOfGameTime) {
    HeadlessRunOptions o;
    o.seconds = 2;
    auto r = runner.run(o);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value().frames, 120u);
    EXPECT_NEAR(r.value().gameSeconds, 2.0, 1e-9);
    EXPECT_GE(r.value().wallSeconds, 0.0);
}

TEST_F(RunnerTest, ScriptedInputArrivesAtItsGameTime) {
    std::vector<std::pair<char, double>> touches;
    TouchListener l;
    l.began = [&](const Touch& t) {
        touches.push_back({'b', stage.time()});
        EXPECT_EQ(t.location, (Vec2{10, 20}));
        return true;
    };
    l.moved = [&](const Touch&) { touches.push_back({'m', stage.time()}); };
    l.ended = [&](const Touch&) { touches.push_back({'e', stage.time()}); };
    stage.input().addTouchListener(scene, l);
    std::vector<std::pair<Key, bool>> keys;
    stage.input().addKeyListener(scene, [&](Key k, bool down) { keys.push_back({k, down}); });
    std::vector<double> tiltTimes, tilts;
    stage.input().setAccelerometerEnabled(true);
    stage.input().addAccelerometerListener(scene, [&](const Vec3& g, double t) {
        tiltTimes.push_back(t);
        tilts.push_back(g.x);
    });

    HeadlessRunOptions o;
    o.seconds = 2;
    // A tap yields a press and a release at one time, so tap, down, move and up make five touch
    // records. Both presses are at (10, 20), the point that began checks. The last tap, at 5 s,
    // lies past the 2 s run and must not arrive.
    o.script = script(
        "0.5 tap 10 20\n0.75 down 10 20\n0.8 move 30 40\n0.9 up 30 40\n1 tilt 0.3\n1.5 tilt -0.2\n"
        "1.5 key escape\n5 tap 1 1\n");
    ASSERT_TRUE(runner.run(o).ok());

    ASSERT_EQ(touches.size(), 5u);
    const std::pair<char, double> want[] = {
        {'b', 0.5}, {'e', 0.5}, {'b', 0.75}, {'m', 0.8}, {'e', 0.9}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(touches[i].first, want[i].first) << i;
        // Delivered at the first frame that starts at or after the scripted time.
        EXPECT_GE(touches[i].second + 1e-9, want[i].second) << i;
        // Input for 0.5 s must come before 0.5167 s, less than one frame late.
        EXPECT_LT(touches[i].second, want[i].second + 1.0 / 60) << i;
    }
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], (std::pair{Key::Escape, true}));
    EXPECT_EQ(keys[1], (std::pair{Key::Escape, false}));
    // One sample per frame from 1 s on, held until changed.
    ASSERT_EQ(tilts.size(), 60u);
    EXPECT_NEAR(tiltTimes.front(), 1.0, 1e-9);
    // 0.3 holds from 1 s to 1.5 s and -0.2 from there to 2 s, 30 frames apiece. The count compares
    // exactly, so a value rounded to float on its way would not match.
    EXPECT_EQ(std::count(tilts.begin(), tilts.end(), 0.3), 30);
    EXPECT_EQ(std::count(tilts.begin(), tilts.end(), -0.2), 30);
}

TEST_F(RunnerTest, ScreenshotsShowTheFrameThatEndsAtTheirTime) {
    scene->addChild(make<FrameCounterFill>());
    HeadlessRunOptions o;
    o.seconds = 2;
    // The times need not be in order. A picture shows the last frame that ended by its time: 0.51
    // * 60 = 30.6, so half.png shows frame 30, and time 0 shows the screen before a frame has run.
    o.screenshots = {{1, dir / "one.png"},
                     {0, dir / "zero.png"},
                     {2, dir / "two.png"},
                     {0.51, dir / "half.png"}};
    auto r = runner.run(o);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(pixelOf(dir / "zero.png", 270, 480).r, 0);
    EXPECT_EQ(pixelOf(dir / "half.png", 270, 480).r, 30);
    EXPECT_EQ(pixelOf(dir / "one.png", 0, 0).r, 60);
    EXPECT_EQ(pixelOf(dir / "two.png", 539, 959).r, 120);
    EXPECT_EQ(pixelOf(dir / "two.png", 539, 959).b, 200);
}

TEST_F(RunnerTest, AnEarlyEndStopsTheRunAndLaterScreenshotsShowTheLastFrame) {
    scene->addChild(make<FrameCounterFill>());
    scene->schedule("end", 0.5f, [this](float) { stage.requestEnd(3); });
    HeadlessRunOptions o;
    o.seconds = 10;
    // The run ends near 0.5 s, long before 8 s, yet the picture is still written.
    o.screenshots = {{8, dir / "late.png"}};
    auto r = runner.run(o);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(static_cast<double>(r.value().frames), 30, 1);
    EXPECT_EQ(r.value().frames, stage.frames());
    EXPECT_EQ(stage.exitCode(), 3);
    EXPECT_EQ(pixelOf(dir / "late.png", 10, 10).r, r.value().frames);
}

TEST_F(RunnerTest, AScreenshotThatCannotBeWrittenFailsTheRunNamingTheFile) {
    HeadlessRunOptions o;
    o.seconds = 1;
    // SetUp creates dir but not the folder "missing" inside it, so the file cannot be opened.
    o.screenshots = {{0.5, dir / "missing" / "shot.png"}};
    auto r = runner.run(o);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message.find("PNG: "), std::string::npos);
    EXPECT_NE(r.error().message.find("shot.png: cannot write"), std::string::npos)
        << r.error().message;
}

TEST(RunReport, IsASmallJsonObject) {
    // The second value is 2 less a rounding error; the report must give it as 2.0 while 0.25 stays
    // as it is.
    RunReport report{120, 1.9999999999999978, 0.25};
    auto j = nlohmann::json::parse(report.toJson());
    EXPECT_EQ(j["frames"], 120);
    EXPECT_EQ(j["gameSeconds"], 2.0);
    EXPECT_EQ(j["wallSeconds"], 0.25);
    const auto file = fs::path(::testing::TempDir()) / "run_report_test.json";
    ASSERT_TRUE(report.write(file).ok());
    auto w = report.write(fs::path(::testing::TempDir()) / "no" / "such" / "dir.json");
    ASSERT_FALSE(w.ok());
    EXPECT_NE(w.error().message.find("REPORT: "), std::string::npos);
}

}  // namespace
}  // namespace eng
