// The busy game scene of bench_frame drawn into memory (540x960 pixels, no window):
// BM_RenderFrame by the headless back end's OffscreenCanvas (our own rasteriser, SoftwareCanvas,
// what screenshots and headless runs use), BM_RenderFrameSdlSoftware by the SDL back end's
// SdlOffscreen (SdlRenderer on SDL's software renderer, the earlier way, kept for comparison).
// Budget: 2 ms of CPU per frame. Reports draw calls (batches of one texture and blend) and
// triangles per frame. BM_SceneTriangles is the engine's own share: visiting the scene and making
// every triangle, handed to a canvas that only counts (BM_SceneTrianglesBetweenSteps: the same
// drawn half-way between two steps, as a 144 Hz display draws most frames).
//
// What a player's frame costs the CPU on a GPU: BM_SdlSubmit times SdlRenderer drawing the stage
// (scene visit, vertex batching, each finished batch copied out where SDL_RenderGeometry would
// take it; see QueuedSdl), without SDL's back end, whose software version is no model of a GPU
// driver's. The spreads also time the same frame handed to SDL's software renderer (which only
// queues it, batching on) and SDL's rasterising of that queue, apart. Goal: 150 µs and 16 draw
// calls for the busy frame. After the timed runs, --spread-frames (3600 by default) frames are
// timed one by one: the submission, SDL's software rasterising of it, and our rasteriser's whole
// frame, side by side; beside the submission, its CPU time and the triangles of its slowest 1%
// (heavier frames, or frames slowed by something else). --fingerprint=N skips the timing and prints
// digests of N frames as SdlRenderer batches them and as SDL's software renderer and our rasteriser
// draw them, at the newest step and half-way between steps (see DrawingFingerprint): a change that
// keeps every picture prints the pictures' digests of the build before it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <span>
#include <vector>

#include "bench/frame/drawing_fingerprint.h"
#include "bench/frame/playing_game.h"
#include "bench/support/comparison_report.h"
#include "bench/support/time_spread.h"
#include "engine/backends/headless/offscreen_canvas.h"
#include "engine/backends/sdl/sdl_offscreen.h"
#include "engine/backends/sdl/sdl_renderer.h"
#include "engine/scene/canvas.h"

namespace bench {
namespace {

constexpr std::size_t kBusyItems = 100;
constexpr double kRenderBudgetNs = 2e6;
constexpr double kSubmitBudgetNs = 150e3;
constexpr int kDrawCallBudget = 16;

PlayingGame* game = nullptr;

// Shows the design area, as the screen's renderers do (what cannot show is left out).
class CountingCanvas final : public eng::Canvas {
public:
    CountingCanvas() { setVisibleArea(eng::Rect{0, 0, 540, 960}); }
    void drawTriangles(const eng::Texture*, std::span<const eng::Vertex> vertices,
                       std::span<const int> indices, eng::Blend) override {
        triangles += indices.size() / 3;
        benchmark::DoNotOptimize(vertices.data());
    }
    std::size_t triangles = 0;
};

// Drawn at `fraction` between the last two steps (1: the newest step as it is).
void sceneTriangles(benchmark::State& state, double fraction) {
    CountingCanvas counter;
    for (auto _ : state) {
        state.PauseTiming();
        game->frame();
        if (game->attachedItems() < kBusyItems) game->topUp(kBusyItems);
        counter.triangles = 0;
        game->stage().setDrawFraction(fraction);
        state.ResumeTiming();
        game->stage().render(counter);
    }
    game->stage().setDrawFraction(1.0);  // the benchmarks after this one draw the newest step
    state.counters["triangles"] = static_cast<double>(counter.triangles);
}
void BM_SceneTriangles(benchmark::State& state) { sceneTriangles(state, 1.0); }
// A frame of a faster display, half-way between steps: every node moved in the newest step is
// drawn interpolated.
void BM_SceneTrianglesBetweenSteps(benchmark::State& state) { sceneTriangles(state, 0.5); }
eng::OffscreenCanvas* ownCanvas = nullptr;
eng::SdlOffscreen* sdlCanvas = nullptr;

// SdlRenderer on SDL's software renderer in a window of SDL's dummy video driver, created
// through SDL_CreateRenderer with batching on: SDL then only queues the geometry calls until the
// frame is flushed, so the engine's share and SDL's rasterising can be timed apart. (A renderer
// made with SDL_CreateSoftwareRenderer draws every call at once.)
class QueuedSdl final {
public:
    bool open() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail();
        window_ = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
        if (window_ == nullptr) return fail();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr) return fail();
        canvas_ = std::make_unique<eng::SdlRenderer>(renderer_, eng::Size{540, 960});
        return true;
    }
    ~QueuedSdl() {
        canvas_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void submit(const eng::Stage& stage) { canvas_->renderStage(stage); }
    // Batches go to a stand-in for the GPU back end's submission that copies them, as a
    // driver's vertex buffer would, instead of to SDL.
    void sinkBatches(bool on) { canvas_->setBatchSink(on ? &QueuedSdl::copyBatch : nullptr, this); }
    // Batches go into `print` instead (null: to SDL again).
    void fingerprintBatches(DrawingFingerprint* print) {
        print_ = print;
        canvas_->setBatchSink(print != nullptr ? &QueuedSdl::hashBatch : nullptr, this);
    }
    void rasterise() { SDL_RenderFlush(renderer_); }
    int drawCalls() const { return canvas_->drawCalls(); }
    int triangles() const { return canvas_->triangles(); }

private:
    bool fail() {
        std::fprintf(stderr, "bench_render: SDL dummy window: %s\n", SDL_GetError());
        return false;
    }
    // Copied in pieces of 2 KB, into buffers that only grow. glibc copies a larger block with
    // rep movsb, which on AMD processors runs about 15 times slower when the destination sits
    // 16 bytes past the source within a page, as the heap happened to place these two buffers
    // (84 of a busy frame's 230 us went there). A driver copies its own way, and the figure
    // should not depend on where the heap puts a buffer.
    template <class T>
    static void copyInPieces(std::span<const T> from, std::vector<T>& to) {
        constexpr std::size_t kPiece = 2048 / sizeof(T);
        if (to.size() < from.size()) to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); i += kPiece)
            std::memcpy(to.data() + i, from.data() + i,
                        std::min(kPiece, from.size() - i) * sizeof(T));
        benchmark::DoNotOptimize(to.data());
    }
    static void copyBatch(void* self, SDL_Texture*, std::span<const SDL_Vertex> vertices,
                          std::span<const int> indices) {
        auto& q = *static_cast<QueuedSdl*>(self);
        copyInPieces(vertices, q.vertexCopy_);
        copyInPieces(indices, q.indexCopy_);
    }
    static void hashBatch(void* self, SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                          std::span<const int> indices) {
        DrawingFingerprint& print = *static_cast<QueuedSdl*>(self)->print_;
        print.addHandle(texture);
        print.add(vertices);
        print.add(indices);
    }
    DrawingFingerprint* print_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<eng::SdlRenderer> canvas_;
    std::vector<SDL_Vertex> vertexCopy_;
    std::vector<int> indexCopy_;
};

QueuedSdl* queued = nullptr;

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

void BM_SdlSubmit(benchmark::State& state) {
    double calls = 0;
    queued->sinkBatches(true);
    for (auto _ : state) {
        state.PauseTiming();
        queued->rasterise();  // the previous frame's queue, outside the time
        game->frame();
        if (game->attachedItems() < kBusyItems) game->topUp(kBusyItems);
        state.ResumeTiming();
        queued->submit(game->stage());
        calls += queued->drawCalls();
    }
    queued->sinkBatches(false);
    queued->rasterise();
    state.counters["draw_calls"] =
        benchmark::Counter(calls / static_cast<double>(state.iterations()));
}

// The calling thread's CPU time: what other threads and processes take of the core is not in it.
double threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Frames one by one: SdlRenderer's own share, the same into SDL's software queue, SDL's
// rasterising of it, our rasteriser. Beside the engine's share: the same frames' CPU time (the
// store's thread shares a pinned core and takes it now and then), and the triangles of all
// frames and of the slowest 1%, to tell heavier frames from frames that were slowed.
void printSpreads(long frames) {
    const auto n = static_cast<std::size_t>(frames);
    TimeSpread engineShare(n), engineCpu(n), submit(n), sdlRaster(n), own(n);
    std::vector<double> wallNs, triangles;
    int mostCalls = 0;
    double calls = 0;
    for (long f = 0; f < frames; ++f) {
        game->frame();
        if (game->attachedItems() < kBusyItems) game->topUp(kBusyItems);
        queued->sinkBatches(true);
        const double cpu0 = threadCpuNs();
        const auto t0 = std::chrono::steady_clock::now();
        queued->submit(game->stage());
        const auto t1 = std::chrono::steady_clock::now();
        engineCpu.add(threadCpuNs() - cpu0);
        wallNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        engineShare.add(wallNs.back());
        triangles.push_back(queued->triangles());
        queued->sinkBatches(false);
        submit.time([] { queued->submit(game->stage()); });
        sdlRaster.time([] { queued->rasterise(); });
        own.time([] { ownCanvas->draw(game->stage()); });
        mostCalls = std::max(mostCalls, queued->drawCalls());
        calls += queued->drawCalls();
    }
    const Spread s = engineShare.spread();
    std::vector<double> slowest;
    for (std::size_t i = 0; i < n; ++i)
        if (wallNs[i] >= s.p99Ns) slowest.push_back(triangles[i]);
    std::printf("\nbusy frame drawn, %ld frames timed one by one\n", frames);
    printSpread("SdlRenderer, batches copied out (engine)", s);
    printSpread("  the same frames, the thread's CPU time", engineCpu.spread());
    printSpread("SdlRenderer into SDL's software queue", submit.spread());
    printSpread("SDL software rasterising of that queue", sdlRaster.spread());
    printSpread("our rasteriser, whole frame", own.spread());
    std::printf("SdlRenderer draw calls: %.1f per frame on average, %d at most\n",
                calls / static_cast<double>(frames), mostCalls);
    std::printf(
        "triangles per frame: median %.0f, p99 %.0f, max %.0f; the %zu frames at or over the "
        "engine's p99 time: median %.0f\n",
        quantile(triangles, 0.5), quantile(triangles, 0.99), quantile(triangles, 1.0),
        slowest.size(), quantile(slowest, 0.5));
    std::printf(
        "engine's share: median %.1f us, p99 %.1f us (goal %.0f us): %s; draw calls at most "
        "%d (goal %d): %s\n",
        s.medianNs / 1e3, s.p99Ns / 1e3, kSubmitBudgetNs / 1e3,
        s.p99Ns <= kSubmitBudgetNs ? "met" : "MISSED", mostCalls, kDrawCallBudget,
        mostCalls <= kDrawCallBudget ? "met" : "MISSED");
}
void BM_RenderFrameSdlSoftware(benchmark::State& state) { renderFrames(state, sdlCanvas); }

// Every pixel of a picture into `print`.
template <class Picture>
void addPixels(DrawingFingerprint& print, const Picture& picture) {
    const int w = static_cast<int>(picture.size().width);
    const int h = static_cast<int>(picture.size().height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const eng::Color c = picture.pixel(x, y);
            print.add(std::span<const eng::Color>(&c, 1));
        }
}

// Digests of `frames` frames, each at the newest step and half-way between the last two steps:
// SdlRenderer's batches, its pixels on SDL's software renderer, and our rasteriser's pixels.
// Leaving out what cannot show changes the first and neither picture.
void printFingerprints(long frames) {
    constexpr double kFractions[2] = {1.0, 0.5};
    DrawingFingerprint batches[2], sdlPixels[2], ownPixels[2];
    for (long f = 0; f < frames; ++f) {
        game->frame();
        if (game->attachedItems() < kBusyItems) game->topUp(kBusyItems);
        for (int k = 0; k < 2; ++k) {
            game->stage().setDrawFraction(kFractions[k]);
            batches[k].newDrawing();
            queued->fingerprintBatches(&batches[k]);
            queued->submit(game->stage());
            queued->fingerprintBatches(nullptr);
            queued->rasterise();  // only the clear is queued
            sdlCanvas->draw(game->stage());
            addPixels(sdlPixels[k], *sdlCanvas);
            ownCanvas->draw(game->stage());
            addPixels(ownPixels[k], *ownCanvas);
        }
        game->stage().setDrawFraction(1.0);
    }
    for (int k = 0; k < 2; ++k)
        std::printf(
            "%ld frames at fraction %.1f: SdlRenderer batches %016llx, its pixels (SDL software) "
            "%016llx, our rasteriser's pixels %016llx\n",
            frames, kFractions[k], static_cast<unsigned long long>(batches[k].value()),
            static_cast<unsigned long long>(sdlPixels[k].value()),
            static_cast<unsigned long long>(ownPixels[k].value()));
}

// Reads and removes "--<name>=N" from the arguments; `fallback` when absent.
long takeCount(int& argc, char** argv, const char* prefix, long fallback) {
    const std::size_t length = std::strlen(prefix);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, length) != 0) continue;
        const long value = std::strtol(argv[i] + length, nullptr, 10);
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        return value;
    }
    return fallback;
}

}  // namespace
}  // namespace bench

// Anything thrown (memory, the benchmark library) ends the program with a message.
int main(int argc, char** argv) try {
    using namespace bench;
    const long spreadFrames = takeCount(argc, argv, "--spread-frames=", 3600);
    const long fingerprintFrames = takeCount(argc, argv, "--fingerprint=", 0);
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
    QueuedSdl q;
    if (!q.open()) return 1;
    queued = &q;
    q.submit(g.stage());  // textures upload on first use
    q.rasterise();
    ownCanvas->draw(g.stage());
    sdlCanvas->draw(g.stage());  // textures upload on first use
    if (fingerprintFrames > 0) {
        printFingerprints(fingerprintFrames);
        return 0;
    }
    benchmark::RegisterBenchmark("BM_RenderFrame", BM_RenderFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RenderFrameSdlSoftware", BM_RenderFrameSdlSoftware)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SceneTriangles", BM_SceneTriangles)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SceneTrianglesBetweenSteps", BM_SceneTrianglesBetweenSteps)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SdlSubmit", BM_SdlSubmit)->Unit(benchmark::kMicrosecond);
    const BudgetGoal budgets[] = {
        {"rendered frame (2 ms CPU)", "BM_RenderFrame", kRenderBudgetNs},
        {"SdlRenderer submission (150 us)", "BM_SdlSubmit", kSubmitBudgetNs}};
    const int rc = runAndReport(argc, argv, {}, budgets);
    if (spreadFrames > 0) printSpreads(spreadFrames);
    return rc;
} catch (const std::exception& e) {
    std::fprintf(stderr, "bench_render: %s\n", e.what());
    return 1;
}
