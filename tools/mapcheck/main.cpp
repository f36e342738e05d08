// updraft-mapcheck: proves that every level segment, and every seam between two segments the
// game can chain, can be climbed by a player steering at most --max-tilt, reacting after
// --reaction seconds. Prints one line per segment, the failing seams, and a summary; exits
// non-zero on any fault. See docs/mapcheck.md.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/file_system.h"
#include "engine/core/log.h"
#include "tools/mapcheck/checker.h"
#include "tools/mapcheck/item_sizes.h"
#include "tools/mapcheck/segment.h"

namespace {

namespace fs = std::filesystem;
using namespace tools::mapcheck;

constexpr int kGameMaps = 30;

// A map named on the command line: an asset path ("map/map7.tmx"), or a file on disk, read
// through the asset root when it lies inside it and through its own folder otherwise.
struct MapSource {
    eng::FileSystem files;
    std::string path;
};

MapSource locate(const std::string& arg, const eng::FileSystem& assets) {
    std::error_code ec;
    if (!fs::is_regular_file(arg, ec)) return {assets, arg};
    const fs::path file = fs::weakly_canonical(arg, ec);
    for (const fs::path& root : assets.roots()) {
        const fs::path rel = file.lexically_relative(fs::weakly_canonical(root, ec));
        if (!rel.empty() && *rel.begin() != "..") return {assets, rel.generic_string()};
    }
    return {eng::FileSystem({file.parent_path()}), file.filename().string()};
}

int run(int argc, char** argv) {
    CLI::App app{"Checks that the level maps can be climbed."};
    CheckOptions options;
    std::string assetDir;
    std::vector<std::string> maps;
    app.add_option("--max-tilt", options.maxTilt,
                   "largest tilt the player uses, in g (default 0.6)")
        ->check(CLI::Range(0.04, 1.2));
    app.add_option("--reaction", options.reaction,
                   "seconds before the player reacts to a jump (default 0.15)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--assets", assetDir, "asset folder (default: the game's)");
    app.add_option("--threads", options.threads, "worker threads (default: one per core)");
    app.add_option("--max-states", options.maxStates, "give up a climb after this many states")
        ->check(CLI::PositiveNumber);
    app.add_option("maps", maps, "map files (default: map/map0.tmx .. map/map29.tmx)");
    CLI11_PARSE(app, argc, argv);

    eng::FileSystem assets;
    if (!assetDir.empty()) assets = eng::FileSystem({fs::path(assetDir)});
    auto sizes = ItemSizes::load(assets);
    if (!sizes) {
        std::fprintf(stderr, "MAPCHECK: %s\n", sizes.error().message.c_str());
        return 2;
    }
    if (maps.empty())
        for (int i = 0; i < kGameMaps; ++i) maps.push_back(eng::log::format("map/map%d.tmx", i));

    std::vector<Segment> segments;
    std::vector<bool> broken;
    bool faults = false;
    for (const std::string& arg : maps) {
        const MapSource src = locate(arg, assets);
        const std::string label = fs::path(src.path).stem().string();
        SegmentRead read = readSegment(src.files, src.path, label, *sizes);
        for (const std::string& p : read.problems) std::fprintf(stderr, "%s\n", p.c_str());
        faults = faults || !read.problems.empty();
        Segment seg = read.segment ? std::move(*read.segment) : Segment{label, src.path, 0, {}};
        segments.push_back(std::move(seg));
        broken.push_back(!read.problems.empty());
    }

    const Report report = checkAll(segments, broken, *sizes, options);
    for (const SegmentLine& line : report.segments)
        std::printf("%s\n", formatSegment(line).c_str());
    for (const SeamLine& line : report.seams)
        if (!line.verdict.ok) std::printf("%s\n", formatSeam(line).c_str());
    std::printf("seams: %d/%zu ok\n", report.seamsOk, report.seams.size());
    for (const StartLine& line : report.starts)
        if (!line.verdict.ok) std::printf("%s\n", formatStart(line).c_str());
    std::printf("starts: %d/%zu ok\n", report.startsOk, report.starts.size());
    std::printf("%s\n", formatSummary(report).c_str());
    return report.ok() && !faults ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "MAPCHECK: %s\n", e.what());
        return 2;
    }
}
