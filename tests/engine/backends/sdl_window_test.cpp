// The window on SDL's offscreen video driver with the software renderer: real SDL windows and
// renderers, no display needed.
#include "engine/backends/sdl/sdl_window.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <filesystem>

#include "engine/backends/sdl/sdl_video.h"
#include "engine/scene/stage.h"
#include "tests/engine/backends/render_fixtures.h"

namespace eng {
namespace {

struct WindowTest : ::testing::Test {
    // The windows are locals of the test bodies, so they are gone before the fixture releases the
    // video system.
    std::unique_ptr<SdlVideo> video;

    void SetUp() override {
        // SDL picks its video driver when video starts, so this has to come before
        // SdlVideo::open().
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Straight into the offscreen framebuffer, not through a GL texture (no GL driver loads).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        auto v = SdlVideo::open();
        ASSERT_TRUE(v.ok()) << v.error().message;
        video = std::move(v).value();
    }
    // Hints are global to the process and would otherwise reach later tests. The environment
    // variable stays set, so a test that needs another driver has to change it itself.
    void TearDown() override {
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }

    // Returns null after recording the failure. ASSERT cannot be used in a function that returns a
    // value, so the callers check the pointer before they use it.
    std::unique_ptr<SdlWindow> open(Size size) {
        SdlWindowOptions o;
        o.size = size;
        o.hidden = true;
        // Drawing need not wait for a display refresh.
        o.vsync = false;
        auto w = SdlWindow::create(o);
        EXPECT_TRUE(w.ok()) << (w.ok() ? "" : w.error().message);
        return w.ok() ? std::move(w).value() : nullptr;
    }
};

// The window point is in pixels with y down, and the expected design point has y up.
struct MapCase {
    Size window;
    Vec2 windowPoint;
    Vec2 design;
};

void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.window.width << "x" << c.window.height << " at " << c.windowPoint.x << ","
        << c.windowPoint.y;
}

class WindowMapping : public WindowTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(WindowMapping, WindowPointsMapToWhatIsDrawnThereWithYUp) {
    const MapCase& c = GetParam();
    auto w = open(c.window);
    ASSERT_TRUE(w);
    const Vec2 d = w->windowToDesign(c.windowPoint);
    EXPECT_NEAR(d.x, c.design.x, 0.01) << "x";
    EXPECT_NEAR(d.y, c.design.y, 0.01) << "y";
}

// 800 x 600 is letterboxed: the design area is 338 x 600 pixels from x = 231. 600 x 960 and
// 300 x 600 are near enough to 9:16 to be stretched.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowMapping,
    ::testing::Values(MapCase{{540, 960}, {0, 0}, {0, 960}},  // top-left is design top
                      MapCase{{540, 960}, {270, 960}, {270, 0}},
                      MapCase{{800, 600}, {231, 0}, {0, 960}},  // landscape: letterboxed
                      MapCase{{800, 600}, {569, 600}, {540, 0}},
                      MapCase{{800, 600}, {400, 300}, {270, 480}},
                      MapCase{{800, 600}, {0, 300}, {-231 * 540 / 338.f, 480}},  // in the bar
                      MapCase{{600, 960}, {300, 480}, {270, 480}},  // a little wider: stretched
                      MapCase{{300, 600}, {150, 300}, {270, 480}},  // a little taller
                      MapCase{{300, 600}, {75, 600}, {135, 0}}));

TEST_F(WindowTest, ResizingFollowsWithTheFit) {
    auto w = open({540, 960});
    ASSERT_TRUE(w);
    SDL_SetWindowSize(w->sdlWindow(), 1000, 500);
    w->updateScale();
    EXPECT_EQ(w->frameSize(), (Size{1000, 500}));
    // Letterboxed: the design area is 281 x 500 pixels from x = 359.
    const Vec2 left = w->windowToDesign({359, 0}), right = w->windowToDesign({640, 500});
    EXPECT_NEAR(left.x, 0, 0.01);
    EXPECT_NEAR(left.y, 960, 0.01);
    EXPECT_NEAR(right.x, 540, 0.01);
    EXPECT_NEAR(right.y, 0, 0.01);
}

TEST_F(WindowTest, TitleFollowsTheView) {
    auto w = open({200, 300});
    ASSERT_TRUE(w);
    w->setTitle("My Game");
    // Both the real SDL window and the title kept by the view must change.
    EXPECT_STREQ(SDL_GetWindowTitle(w->sdlWindow()), "My Game");
    EXPECT_EQ(w->title(), "My Game");
}

TEST_F(WindowTest, DrawsTheStageLetterboxedAndSavesWhatItDrew) {
    auto w = open({800, 600});
    ASSERT_TRUE(w);
    Stage stage;
    auto scene = Scene::create();
    stage.runWithScene(scene);
    // A red backdrop over the whole design area, and a sprite whose blue corner is a marker.
    auto backdrop = test::spriteOf(test::cornerTexture(64, 0));
    backdrop->setPosition(270, 480);
    backdrop->setScale(540 / 64.f, 960 / 64.f);
    scene->addChild(backdrop);
    auto s = test::spriteOf(test::cornerTexture());
    s->setPosition(100, 200);
    scene->addChild(s);
    w->draw(stage);
    const auto file = std::filesystem::path(::testing::TempDir()) / "window_shot.png";
    auto saved = w->saveScreenshot(file);
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    SDL_Surface* png = IMG_Load(file.string().c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 800);
    EXPECT_EQ(rgba->h, 600);
    auto px = [&](int x, int y) {
        const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Color{p[0], p[1], p[2], p[3]};
    };
    // The design area is 338 x 600 pixels from x = 231; black bars left and right.
    EXPECT_TRUE(test::near(px(240, 300), test::kRed));
    EXPECT_TRUE(test::near(px(560, 300), test::kRed));
    EXPECT_TRUE(test::near(px(225, 300), test::kBlack));
    EXPECT_TRUE(test::near(px(575, 300), test::kBlack));
    // The sprite's blue corner: design (76, 224) at 231 + 76 * 338 / 540, (960 - 224) * 0.625.
    EXPECT_TRUE(test::near(px(278, 460), test::kBlue));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
}

TEST_F(WindowTest, ScreenshotIntoAMissingFolderIsAClearError) {
    auto w = open({100, 100});
    ASSERT_TRUE(w);
    Stage stage;
    w->draw(stage);
    auto saved = w->saveScreenshot("no/such/folder/shot.png");
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().message.find("PNG: no/such/folder/shot.png: cannot write"),
              std::string::npos)
        << saved.error().message;
}

TEST(SdlVideo, NeverSettlesSilentlyOnTheOffscreenDriver) {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(var);
    auto fallback = SdlVideo::open();
    if (fallback.ok()) {
        // A real display back end (e.g. a console) was found: fine, as long as it is real.
        EXPECT_NE(fallback.value()->driver(), "offscreen");
        EXPECT_NE(fallback.value()->driver(), "dummy");
    } else {
        EXPECT_NE(fallback.error().message.find("no display"), std::string::npos)
            << fallback.error().message;
        EXPECT_NE(fallback.error().message.find("--headless"), std::string::npos);
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto asked = SdlVideo::open();
    ASSERT_TRUE(asked.ok()) << asked.error().message;
    EXPECT_EQ(asked.value()->driver(), "offscreen");
}

}  // namespace
}  // namespace eng
