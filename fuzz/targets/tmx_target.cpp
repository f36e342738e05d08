// TMX maps with external tilesets: the input is the map, then (after each kPartSeparator)
// the text of the next .tsx the reader asks for. A tileset that gives no tile count asks for
// its picture's size: the first later part that reads as a picture header answers.
#include <optional>
#include <span>
#include <vector>

#include "engine/assets/file_system.h"
#include "engine/assets/image_header.h"
#include "engine/tilemap/tile_map.h"
#include "fuzz/targets/checks.h"

namespace fuzz {
namespace {

constexpr std::string_view kMapName = "map/fuzz.tmx";

// A path passes only if normalize accepts it and gives it back unchanged, so one that would merely
// be rewritten fails like one that is refused.
bool isAssetPath(std::string_view p) {
    auto n = eng::FileSystem::normalize(p);
    return n && *n == p;
}

// Checks a map that parsed without error. Findings go into the caller's Checker, which also holds
// those made by the loader and the probe during the parse.
void checkMap(const eng::TileMap& map, Checker& c) {
    c.expect(map.name() == kMapName, "map name differs from the name it was read as");
    c.expect(map.columns() > 0 && map.rows() > 0, "map without cells");
    c.expect(map.tileWidth() > 0 && map.tileHeight() > 0, "tiles without size");

    const auto& sets = map.tilesets();
    for (size_t i = 0; i < sets.size(); ++i) {
        const eng::Tileset& ts = sets[i];
        c.expect(ts.firstGid > 0, "tileset with firstgid 0");
        if (i + 1 < sets.size()) {
            // A tileset owns the ids from firstGid up to firstGid + gidSpan, the end excluded:
            // with firstGid 1 and a span of 4 the next may start at 5 but not at 4. The sum is 64
            // bits wide so that a firstGid near the 32-bit limit cannot wrap round and pass.
            c.expect(std::uint64_t{ts.firstGid} + ts.gidSpan() <= sets[i + 1].firstGid,
                     "tilesets overlap or are out of order");
        }
        c.expect(ts.source.empty() || isAssetPath(ts.source), "tileset source is no asset path");
        c.expect(ts.image.path.empty() || isAssetPath(ts.image.path),
                 "tileset image path is no asset path");
        for (const auto& [id, tile] : ts.tiles) {
            c.expect(tile.image.path.empty() || isAssetPath(tile.image.path),
                     "tile image path is no asset path");
        }
    }

    for (const eng::TileLayer& layer : map.layers()) {
        c.expect(layer.columns() == map.columns() && layer.rows() == map.rows(),
                 "layer size differs from the map's");
        c.expect(layer.cells().size() ==
                     static_cast<size_t>(layer.columns()) * static_cast<size_t>(layer.rows()),
                 "layer cell count differs from its size");
        // Compares names, not addresses: if two layers share a name, the lookup may return the
        // other one.
        const eng::TileLayer* byName = map.layer(layer.name());
        c.expect(byName != nullptr && byName->name() == layer.name(), "layer not found by name");
        for (std::uint32_t raw : layer.cells()) {
            // A cell with nothing but flag bits set counts as empty.
            if ((raw & ~eng::TileFlags::kAll) == 0) continue;
            const eng::Tileset* ts = map.tilesetFor(raw);
            const std::uint32_t gid = raw & ~eng::TileFlags::kAll;
            // hasTile takes the id within the tileset: gid 7 in a set whose firstGid is 5 is its
            // tile 2. The null test has to come first, as the subtraction reads ts.
            c.expect(ts != nullptr && ts->hasTile(gid - ts->firstGid),
                     "a cell names a tile of no tileset");
            (void)map.properties(raw);
            // Once the checker has failed, the walk ends at the next filled cell instead of going
            // through the rest of the grid and the later layers.
            if (c.failed()) return;
        }
        // Reading outside the grid is promised to give empty cells.
        c.expect(layer.rawAt(-1, 0) == 0 && layer.rawAt(layer.columns(), 0) == 0 &&
                     layer.rawAt(0, layer.rows()) == 0,
                 "a cell outside the grid is not empty");
    }
}

}  // namespace

Verdict tmx(Input input) {
    std::vector<std::string_view> parts = splitParts(asText(input), kPartSeparator);
    // Part 0 is the map itself, so the replies start at 1.
    size_t nextTsx = 1;
    Checker c;
    // Replies go out in order of request, whatever the path: with two parts after the map, the
    // first two requests get them and a third gets "not found".
    eng::TsxLoader loader = [&](std::string_view path) -> eng::Result<std::string> {
        c.expect(isAssetPath(path), "the reader asked for a .tsx outside the asset root");
        if (nextTsx >= parts.size()) return eng::makeError("FS", path, "not found");
        return std::string(parts[nextTsx++]);
    };
    // Searches from part 1 each time and leaves nextTsx alone, so a part can serve both as a
    // tileset and as a picture, and repeated probes within one run agree.
    eng::ImageSizeProbe probe = [&](std::string_view path) -> std::optional<eng::ImageSize> {
        c.expect(isAssetPath(path), "the reader asked for a picture outside the asset root");
        for (size_t i = 1; i < parts.size(); ++i) {
            auto size = eng::imageSizeFromHeader(
                std::as_bytes(std::span(parts[i].data(), parts[i].size())));
            if (size) return size;
        }
        return std::nullopt;
    };
    auto map = eng::TileMap::parse(parts[0], kMapName, loader, probe);
    if (map) {
        checkMap(map.value(), c);
    } else {
        // Refusing the input is a valid outcome. What is checked then is the error itself, against
        // the "TMX" domain and the map's name.
        c.add(checkError(map.error(), {"TMX"}, kMapName));
    }
    return c.take();
}

}  // namespace fuzz
