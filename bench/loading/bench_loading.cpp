// Loading: our TMX reader on the 30 map segments against Tiled's own reader (libtiled) on the
// same files; the map manager's first call (maps plus every item object); the two UI layouts.
// Before timing, both readers must read every map and agree on its size and item count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/loading/tiled_peer.h"
#include "bench/support/comparison_report.h"
#include "engine/assets/assets.h"
#include "engine/assets/frame_cache.h"
#include "engine/audio/recording_audio.h"
#include "engine/core/log.h"
#include "engine/runtime/services.h"
#include "engine/scene/stage.h"
#include "engine/tilemap/tile_map.h"
#include "engine/ui/layout_loader.h"
#include "game/world/MapManager.h"

namespace bench {
namespace {

constexpr const char* kItemLayer = "itemground";
constexpr const char* kLayouts[] = {"ui/MenuPage.json", "ui/GamePage.json"};

std::vector<std::string> mapNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kMapCount; ++i) names.push_back("map/map" + std::to_string(i) + ".tmx");
    return names;
}

struct Fixture {
    eng::Stage stage;
    std::vector<std::string> names = mapNames();
    std::vector<std::string> paths;  // the same files as paths on disk, for Tiled
    TiledPeer tiled;
};
Fixture* fixture = nullptr;

int usedCells(const eng::TileLayer& layer) {
    int n = 0;
    for (std::uint32_t c : layer.cells()) n += c != 0 ? 1 : 0;
    return n;
}

// Both readers read every map and agree on its size and item count. Prints what differs.
bool readersAgree(Fixture& f) {
    bool ok = true;
    int items = 0;
    for (std::size_t i = 0; i < f.names.size(); ++i) {
        auto ours = eng::TileMap::load(eng::files(), f.names[i]);
        if (!ours) {
            std::fprintf(stderr, "%s\n", ours.error().message.c_str());
            ok = false;
            continue;
        }
        const eng::TileLayer* layer = ours->layer(kItemLayer);
        TiledPeer::MapSummary theirs;
        std::string error;
        if (!f.tiled.summarize(f.paths[i], kItemLayer, theirs, error)) {
            std::fprintf(stderr, "Tiled: %s: %s\n", f.names[i].c_str(), error.c_str());
            ok = false;
            continue;
        }
        const int ourCells = layer ? usedCells(*layer) : -1;
        if (ours->columns() != theirs.columns || ours->rows() != theirs.rows ||
            ourCells != theirs.usedCells) {
            std::fprintf(stderr, "%s: ours %dx%d with %d items, Tiled %dx%d with %d\n",
                         f.names[i].c_str(), ours->columns(), ours->rows(), ourCells,
                         theirs.columns, theirs.rows, theirs.usedCells);
            ok = false;
        }
        items += ourCells;
    }
    if (ok) std::printf("both readers agree on %zu maps (%d items)\n", f.names.size(), items);
    return ok;
}

void BM_TmxReader(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& name : fixture->names) {
            auto map = eng::TileMap::load(eng::files(), name);
            benchmark::DoNotOptimize(map);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fixture->names.size()));
}

void BM_TiledMapReader(benchmark::State& state) {
    std::string error;
    for (auto _ : state) {
        for (const std::string& path : fixture->paths)
            benchmark::DoNotOptimize(fixture->tiled.read(path, error));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fixture->paths.size()));
}

// The map manager's first call: reads the 30 maps and builds every item object.
void BM_MapManagerFirstCall(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(MapManager::getInstance());
        state.PauseTiming();
        MapManager::resetForTesting();
        eng::AutoreleasePool::drain();
        state.ResumeTiming();
    }
}

// Both layouts parsed from their files and built into widget trees (the sheets they name stay
// registered from the first load, as in the game).
void BM_Layouts(benchmark::State& state) {
    std::vector<eng::Ptr<eng::Widget>> trees;
    for (auto _ : state) {
        eng::layoutLoader().releaseCache();
        for (const char* name : kLayouts) {
            auto tree = eng::layoutLoader().load(name);
            if (!tree) {
                state.SkipWithError(tree.error().message.c_str());
                return;
            }
            trees.push_back(*tree);
        }
        state.PauseTiming();
        trees.clear();
        eng::AutoreleasePool::drain();
        state.ResumeTiming();
    }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    Fixture f;
    fixture = &f;
    eng::installAudio(std::make_unique<eng::RecordingAudio>());
    for (const std::string& name : f.names) {
        auto path = eng::files().resolve(name);
        if (!path) {
            std::fprintf(stderr, "bench_loading: %s not found under the asset roots\n",
                         name.c_str());
            return 1;
        }
        f.paths.push_back(path->string());
    }
    // The item objects take their pictures from the item sheet, loaded before play.
    if (auto sheet = eng::frameCache().addSheet("common/item.plist"); !sheet) {
        std::fprintf(stderr, "bench_loading: %s\n", sheet.error().message.c_str());
        return 1;
    }
    if (!readersAgree(f)) {
        std::fprintf(stderr, "bench_loading: the two readers disagree; not timing them\n");
        return 1;
    }
    benchmark::RegisterBenchmark("BM_TmxReader", BM_TmxReader)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_TiledMapReader", BM_TiledMapReader)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_MapManagerFirstCall", BM_MapManagerFirstCall)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Layouts", BM_Layouts)->Unit(benchmark::kMicrosecond);
    const RatioGoal goals[] = {
        {"30 maps, TMX reader", "BM_TmxReader", "BM_TiledMapReader", 10},
        {"30 maps + item objects", "BM_MapManagerFirstCall", "BM_TiledMapReader", 10},
    };
    const int rc = runAndReport(argc, argv, goals);
    MapManager::resetForTesting();
    return rc;
}
