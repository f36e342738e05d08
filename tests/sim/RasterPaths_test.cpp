// The software rasteriser's paths on real game frames: the portable one (plain C++, what the
// browser build runs) gives the same bytes as the SSE2 and AVX2 ones, on the menus and in a run
// played by the autopilot (sprites, text, particles, additive glows, tints, fades).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/backends/headless/software_canvas.h"
#include "sim/Autopilot.h"
#include "tests/sim/SimTestSupport.h"

namespace {

enum class Path { Portable, Sse2, Avx2 };

std::vector<std::uint8_t> drawn(const eng::Stage& stage, Path path) {
    std::vector<std::uint8_t> pixels(540 * 960 * 4);
    eng::SoftwareCanvas canvas({pixels.data(), 540, 960, 540 * 4}, {540, 960});
    canvas.usePortablePath(path == Path::Portable);
    canvas.allowAvx2(path == Path::Avx2);
    canvas.renderStage(stage);
    return pixels;
}

// The first differing pixel, or -1.
long firstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i / 4);
    return -1;
}

TEST(RasterPaths, GameFramesAreTheSameBytesOnEveryPath) {
    simtest::Game game;
    ASSERT_TRUE(game.launch());
    sim::Autopilot pilot;
    const bool avx2 = [] {
        std::vector<std::uint8_t> px(4);
        return eng::SoftwareCanvas({px.data(), 1, 1, 4}, {1, 1}).allowAvx2(true);
    }();
    int compared = 0;
    // Frames from the menu through the start panel into a run of some seconds.
    for (int frame = 1; frame <= 60 * 24; ++frame) {
        pilot.step(game.stage);
        game.stage.stepFrame();
        if (frame % 97 != 0) continue;
        const auto portable = drawn(game.stage, Path::Portable);
        EXPECT_EQ(firstDifference(portable, drawn(game.stage, Path::Sse2)), -1)
            << "SSE2, frame " << frame << " (pixel index shown)";
        if (avx2) {
            EXPECT_EQ(firstDifference(portable, drawn(game.stage, Path::Avx2)), -1)
                << "AVX2, frame " << frame;
        }
        ++compared;
    }
    EXPECT_GE(compared, 14);
    EXPECT_GT(pilot.taps(), 0u) << "the bot left the menus";
}

}  // namespace
