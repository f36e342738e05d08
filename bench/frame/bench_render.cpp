// The busy game scene of bench_frame drawn into memory (540x960 pixels, no window):
// BM_RenderFrame by the headless back end's OffscreenCanvas (our own rasteriser, SoftwareCanvas,
// what screenshots and headless runs use), BM_RenderFrameSdlSoftware by the SDL back end's
// SdlOffscreen (SdlRenderer on SDL's software renderer, the earlier way, kept for comparison).
// Budget: 2 ms of CPU per frame. Reports draw calls (batches of one texture and blend) and
// triangles per frame. BM_SceneTriangles is the engine's own share: visiting the scene and making
// every triangle, handed to a canvas that only counts.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/frame/playing_game.h"
#include "bench/support/comparison_report.h"
#include "engine/backends/headless/offscreen_canvas.h"
#include "engine/backends/sdl/sdl_offscreen.h"
#include "engine/scene/canvas.h"

namespace bench {
namespace {

constexpr std::size_t kBusyItems = 100;
constexpr double kRenderBudgetNs = 2e6;

PlayingGame* game = nullptr;

class CountingCanvas final : public eng::Canvas {
public:
    void drawTriangles(const eng::Texture*, std::span<const eng::Vertex> vertices,
                       std::span<const int> indices, eng::Blend) override {
        triangles += indices.size() / 3;
        benchmark::DoNotOptimize(vertices.data());
    }
    std::size_t triangles = 0;
};

void BM_SceneTriangles(benchmark::State& state) {
    CountingCanvas counter;
    for (auto _ : state) {
        state.PauseTiming();
        game->frame();
        if (game->attachedItems() < kBusyItems) game->topUp(kBusyItems);
        counter.triangles = 0;
        state.ResumeTiming();
        game->stage().render(counter);
    }
    state.counters["triangles"] = static_cast<double>(counter.triangles);
}
eng::OffscreenCanvas* ownCanvas = nullptr;
eng::SdlOffscreen* sdlCanvas = nullptr;

template <class Picture>
void renderFrames(benchmark::State& state, Picture* canvas) {
    double calls = 0, triangles = 0;
    for (auto _ : state) {
        // The scene moves on between drawings, outside the time, so every frame differs.
        state.PauseTiming();
        game->frame();
        if (game->attachedItems() < kBusyItems) game->topUp(kBusyItems);
        state.ResumeTiming();
        canvas->draw(game->stage());
        calls += canvas->drawCalls();
        triangles += canvas->triangles();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["draw_calls"] = benchmark::Counter(calls / n);
    state.counters["triangles"] = benchmark::Counter(triangles / n);
    state.counters["items"] = static_cast<double>(game->attachedItems());
}

void BM_RenderFrame(benchmark::State& state) { renderFrames(state, ownCanvas); }
void BM_RenderFrameSdlSoftware(benchmark::State& state) { renderFrames(state, sdlCanvas); }

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    PlayingGame g;
    game = &g;
    if (!g.reachBusyPlay(kBusyItems, 20)) {
        std::fprintf(stderr, "bench_render: no run with %zu attached items\n", kBusyItems);
        return 1;
    }
    auto own = eng::OffscreenCanvas::create({540, 960}, {540, 960});
    auto sdl = eng::SdlOffscreen::create({540, 960}, {540, 960});
    for (const eng::Error* e : {own ? nullptr : &own.error(), sdl ? nullptr : &sdl.error()}) {
        if (e == nullptr) continue;
        std::fprintf(stderr, "bench_render: %s\n", e->message.c_str());
        return 1;
    }
    ownCanvas = own->get();
    sdlCanvas = sdl->get();
    ownCanvas->draw(g.stage());
    sdlCanvas->draw(g.stage());  // textures upload on first use
    benchmark::RegisterBenchmark("BM_RenderFrame", BM_RenderFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RenderFrameSdlSoftware", BM_RenderFrameSdlSoftware)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SceneTriangles", BM_SceneTriangles)
        ->Unit(benchmark::kMicrosecond);
    const BudgetGoal budgets[] = {{"rendered frame (2 ms CPU)", "BM_RenderFrame", kRenderBudgetNs}};
    return runAndReport(argc, argv, {}, budgets);
}
