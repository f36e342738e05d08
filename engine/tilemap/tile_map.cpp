/*
 * Turns TMX text into a checked TileMap and answers lookups on the result. load() wraps the file
 * system into a tileset loader and a picture-size probe and hands both to parse(), which runs one
 * TmxReader. The reader fills a single TileMap in a fixed order: header and cell count, tilesets,
 * their sorting and range check, layers, then the ids in the cells. Each step relies on what the
 * earlier ones stored. The first fault ends a reading.
 */
#include "engine/tilemap/tile_map.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <pugixml.hpp>
#include <tuple>
#include <type_traits>

#include "engine/assets/file_system.h"
#include "engine/core/log.h"
#include "engine/tilemap/detail/fast_xml.h"
#include "engine/tilemap/detail/layer_data.h"
#include "engine/tilemap/detail/property_reader.h"
#include "engine/tilemap/detail/tileset_reader.h"
#include "engine/tilemap/detail/xml_values.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "TMX";
// Far above any level; bounds what a hostile header can make us allocate.
constexpr int kMaxSide = 1 << 16;
// Cells a map may hold, per layer and in all layers together (4 Mi cells: 16 MiB), a
// thousand times a long level.
constexpr size_t kMaxCells = size_t{1} << 22;
// Equal to the limit for one layer, so a map of the largest size can hold just one: at 2048 x 2048
// the first layer uses all 4194304 cells and a second is refused.
constexpr size_t kMaxTotalCells = size_t{1} << 22;
// Bounds the recursion of layers(). The map element is depth 0, so 32 groups inside each other
// pass and a 33rd is refused.
constexpr int kMaxGroupDepth = 32;
// A map's width and height in pixels: float holds every whole number up to 2^24 exactly, so
// positions worked out from a map (items, segment heights) stay exact and never overflow.
constexpr long long kMaxPixelExtent = 1LL << 24;
// The low 28 bits, 268435455. That also fits an int, so tileset() can use it as the upper bound of
// an int attribute.
constexpr std::uint32_t kMaxGid = ~TileFlags::kAll;

// Line number, from 1, of a byte offset: one more than the newlines before it. A negative offset
// gives 0, and one past the end is cut to the text's length so that the count stays inside the
// buffer.
int lineOf(std::string_view text, std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    auto end = std::min(static_cast<size_t>(offset), text.size());
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

// On success the result points at the caller's own doc, which must outlive every node taken from
// it. load_buffer() works on a copy, so the text itself is not changed.
Result<pugi::xml_document*> parseXml(pugi::xml_document& doc, std::string_view text) {
    pugi::xml_parse_result pr = doc.load_buffer(text.data(), text.size(), pugi::parse_default);
    if (!pr) {
        return Error{"not XML (line " + std::to_string(lineOf(text, pr.offset)) + ": " +
                     pr.description() + ")"};
    }
    return &doc;
}

}  // namespace

// Serves a single parse, since run() moves the map out. The name is kept as a view and the loader
// and probe as references, so all three must outlive the reader. It stands outside the unnamed
// namespace because TileMap's friend declaration means eng::TmxReader; a class of that name in the
// unnamed namespace would be another type.
class TmxReader {
public:
    TmxReader(std::string_view name, const TsxLoader& loadTsx, const ImageSizeProbe& imageSize)
        : name_(name), loadTsx_(loadTsx), imageSize_(imageSize) {}

    Result<TileMap> run(std::string_view xml) {
        // Plain maps are read through FastXml; anything it does not take, any fault and any
        // external tileset are read again from the start through pugixml, which is then the
        // one to word the error. Both give the same map for what FastXml takes.
        {
            tmx::FastXml fast;
            if (fast.parse(xml)) {
                if (read(fast.root())) return std::move(map_);
                // A fast reading that failed halfway may have left tilesets, layers and a cell
                // total behind. Without this reset the second reading would append to them and
                // count cells twice.
                map_ = TileMap();
                cells_ = totalCells_ = 0;
            }
        }
        auto r = read(xml);
        // The steps below return the bare fault; the tag and the map's name are put in front here,
        // once.
        if (!r) return makeError(kTag, name_, r.error().message);
        return std::move(map_);
    }

private:
    // Holds doc for the whole walk, because the nodes and the string views taken from their
    // attributes point into it.
    Result<void> read(std::string_view xml) {
        pugi::xml_document doc;
        if (auto parsed = parseXml(doc, xml); !parsed) return parsed.error();
        return read(doc.document_element());
    }

    // One template for both node types, so the fast and the pugixml reading go through the same
    // checks in the same order. A fault returns at once and leaves map_ partly filled.
    template <class Node>
    Result<void> read(const Node& root) {
        if (!root || std::string_view(root.name()) != "map") return Error{"no <map> root element"};

        std::string_view orientation = root.attribute("orientation").value();
        // An empty value, which is also what pugixml gives for a missing attribute, is taken as
        // orthogonal.
        if (!orientation.empty() && orientation != "orthogonal") {
            return Error{"orientation '" + std::string(orientation) +
                         "' is not supported (orthogonal maps only)"};
        }
        if (std::string_view(root.attribute("infinite").value()) == "1") {
            return Error{
                "infinite maps are not supported (turn off 'Infinite' in the map properties)"};
        }
        auto cols = tmx::intAttribute(root, "width", 1, kMaxSide);
        if (!cols) return cols.error();
        auto rows = tmx::intAttribute(root, "height", 1, kMaxSide);
        if (!rows) return rows.error();
        auto tw = tmx::intAttribute(root, "tilewidth", 1, kMaxSide);
        if (!tw) return tw.error();
        auto th = tmx::intAttribute(root, "tileheight", 1, kMaxSide);
        if (!th) return th.error();
        map_.name_ = name_;
        map_.columns_ = cols.value();
        map_.rows_ = rows.value();
        map_.tileWidth_ = tw.value();
        map_.tileHeight_ = th.value();
        for (auto [what, tiles, size] : {std::tuple{"wide", map_.columns_, map_.tileWidth_},
                                         std::tuple{"high", map_.rows_, map_.tileHeight_}}) {
            // Multiplied in 64 bits, as both factors may be 65536 and their product would overflow
            // an int. A row of 65536 tiles of 256 px is exactly 2^24 px and passes; with 257 px it
            // fails.
            const long long pixels = static_cast<long long>(tiles) * size;
            if (pixels > kMaxPixelExtent) {
                return Error{"map of " + std::to_string(tiles) + " tiles of " +
                             std::to_string(size) + " px is " + std::to_string(pixels) + " px " +
                             what + ", above the limit of " + std::to_string(kMaxPixelExtent) +
                             " px"};
            }
        }
        // In 64 bits: with a 32-bit size_t (WebAssembly) 65536 x 65536 would wrap to 0.
        const std::uint64_t cells =
            static_cast<std::uint64_t>(map_.columns_) * static_cast<std::uint64_t>(map_.rows_);
        // Needed besides the limit on each side: 4096 x 1024 is exactly the 4194304 cells allowed,
        // while 65536 x 65536 respects both sides and has 2^32.
        if (cells > kMaxCells) {
            return Error{"map of " + std::to_string(map_.columns_) + "x" +
                         std::to_string(map_.rows_) + " tiles is too large (more than " +
                         std::to_string(kMaxCells) + " tiles)"};
        }
        cells_ = static_cast<size_t>(cells);
        auto props = tmx::readProperties(root);
        if (!props) return Error{"map: " + props.error().message};
        map_.properties_ = std::move(props).value();

        for (Node ts : root.children("tileset")) {
            if (auto r = tileset(ts); !r) return r;
        }
        // Must come before checkGids(), whose lookups are binary searches over sorted tilesets.
        if (auto r = checkTilesets(); !r) return r;
        if (auto r = layers(root, 0); !r) return r;
        return checkGids();
    }

    // An embedded tileset is read with the map as its file, an external one with its own .tsx
    // path, which anchors its picture paths. The firstgid is taken from the map's node in both
    // cases and starts at 1, because 0 marks an empty cell.
    template <class Node>
    Result<void> tileset(const Node& node) {
        auto firstGid = tmx::intAttribute(node, "firstgid", 1, static_cast<int>(kMaxGid));
        if (!firstGid) return firstGid.error();
        std::string_view source = node.attribute("source").value();
        if (source.empty()) {
            auto ts = tmx::readTileset(node, name_, imageSize_);
            if (!ts) return ts.error();
            ts->firstGid = static_cast<std::uint32_t>(firstGid.value());
            map_.tilesets_.push_back(std::move(ts).value());
            return {};
        }
        // The loader is asked once per tileset, by the pugixml reading.
        if constexpr (std::is_same_v<Node, tmx::FastNode>) return Error{"external tileset"};
        auto path = FileSystem::siblingPath(name_, source);
        if (!path)
            return Error{"tileset source '" + std::string(source) + "' leaves the asset root"};
        auto fault = [&](std::string_view what) {
            return Error{"tileset " + *path + ": " + std::string(what)};
        };
        // Calling an empty std::function would throw, so a missing loader is turned into an error
        // first.
        if (!loadTsx_) return fault("external tileset, but no way to read it was given");
        auto text = loadTsx_(*path);
        if (!text) return fault(text.error().message);
        pugi::xml_document doc;
        if (auto parsed = parseXml(doc, text.value()); !parsed)
            return fault(parsed.error().message);
        pugi::xml_node root = doc.document_element();
        if (!root || std::string_view(root.name()) != "tileset")
            return fault("no <tileset> root element");
        auto ts = tmx::readTileset(root, *path, imageSize_);
        if (!ts) return fault(ts.error().message);
        ts->firstGid = static_cast<std::uint32_t>(firstGid.value());
        ts->source = *path;
        map_.tilesets_.push_back(std::move(ts).value());
        return {};
    }

    // Comparing neighbours is enough: once sorted by firstGid, a set that stops before the next
    // one starts cannot reach a later one either.
    Result<void> checkTilesets() {
        auto& sets = map_.tilesets_;
        std::stable_sort(sets.begin(), sets.end(), [](const Tileset& a, const Tileset& b) {
            return a.firstGid < b.firstGid;
        });
        for (size_t i = 0; i < sets.size(); ++i) {
            // One past the last gid, in 64 bits so that the sum cannot wrap. A set at 1 with 100
            // gids ends at 101: a next set at 101 fits, one at 100 overlaps. As firstGid is at
            // least 1, end - 1 holds even for an empty set.
            std::uint64_t end = std::uint64_t{sets[i].firstGid} + sets[i].gidSpan();
            if (end - 1 > kMaxGid)
                return Error{"tileset '" + sets[i].name + "': gids run past the largest tile id"};
            if (i + 1 < sets.size() && end > sets[i + 1].firstGid) {
                return Error{"tilesets '" + sets[i].name + "' and '" + sets[i + 1].name +
                             "' overlap (firstgid " + std::to_string(sets[i].firstGid) + " + " +
                             std::to_string(sets[i].gidSpan()) + " tiles > " +
                             std::to_string(sets[i + 1].firstGid) + ")"};
            }
        }
        return {};
    }

    // Goes through the children in file order and enters a group where it stands, which gives the
    // flattened order of layers_. The group's own attributes are not read.
    template <class Node>
    Result<void> layers(const Node& parent, int depth) {
        if (depth > kMaxGroupDepth) return Error{"group layers nested too deeply"};
        for (Node n : parent.children()) {
            std::string_view tag = n.name();
            if (tag == "layer") {
                if (auto r = layer(n); !r) return r;
            } else if (tag == "group") {
                if (auto r = layers(n, depth + 1); !r) return r;
            }
            // objectgroup, imagelayer, editorsettings...: nothing the game reads.
        }
        return {};
    }

    template <class Node>
    Result<void> layer(const Node& n) {
        std::string name = n.attribute("name").value();
        auto fault = [&](std::string_view what) {
            return Error{"layer '" + name + "': " + std::string(what)};
        };
        auto id = tmx::intAttribute(n, "id", 0, std::numeric_limits<int>::max(), 0);
        if (!id) return fault(id.error().message);
        // A missing width or height falls back to the map's, so the comparison below refuses only
        // a layer that states another size.
        auto w = tmx::intAttribute(n, "width", 1, kMaxSide, map_.columns_);
        if (!w) return fault(w.error().message);
        auto h = tmx::intAttribute(n, "height", 1, kMaxSide, map_.rows_);
        if (!h) return fault(h.error().message);
        if (w.value() != map_.columns_ || h.value() != map_.rows_) {
            return fault("is " + std::to_string(w.value()) + "x" + std::to_string(h.value()) +
                         " tiles, the map " + std::to_string(map_.columns_) + "x" +
                         std::to_string(map_.rows_));
        }
        auto opacity = tmx::realAttribute(n, "opacity", 1.0);
        if (!opacity) return fault(opacity.error().message);
        auto props = tmx::readProperties(n);
        if (!props) return fault(props.error().message);
        Node data = n.child("data");
        if (!data) return fault("has no <data>");
        // Counted before decoding, so a layer over the limit is refused before its cells are
        // unpacked. In a 1024 x 1024 map four layers reach the limit exactly and the fifth fails.
        totalCells_ += cells_;
        if (totalCells_ > kMaxTotalCells)
            return fault("too many tiles in all layers together (more than " +
                         std::to_string(kMaxTotalCells) + ")");
        auto cells = tmx::decodeLayerData(data, cells_);
        if (!cells) return fault(cells.error().message);

        // fault() reads name by reference, so name may be moved away only here, after the last
        // check that can fail.
        TileLayer layer(std::move(name), id.value(), map_.columns_, map_.rows_,
                        std::move(cells).value());
        // Only a value of "0" hides the layer; a missing attribute leaves it visible.
        layer.visible = std::string_view(n.attribute("visible").value()) != "0";
        layer.opacity = static_cast<float>(opacity.value());
        layer.properties = std::move(props).value();
        map_.layers_.push_back(std::move(layer));
        return {};
    }

    Result<void> checkGids() const {
        // Neighbouring cells often repeat an id: the last one found good needs no new lookup.
        std::uint32_t lastGood = 0;
        for (const TileLayer& l : map_.layers_) {
            const std::span<const std::uint32_t> cells = l.cells();
            for (size_t i = 0; i < cells.size(); ++i) {
                const std::uint32_t gid = cells[i] & ~TileFlags::kAll;
                if (gid == 0 || gid == lastGood) continue;
                const Tileset* ts = map_.tilesetFor(gid);
                // An owner alone is not proof, since a collection's span may have holes. With
                // firstGid 101 and pictures for local ids 0, 1 and 5, gid 104 lies in the span but
                // is local id 3, which names no tile.
                if (ts == nullptr || !ts->hasTile(gid - ts->firstGid)) {
                    const auto columns = static_cast<size_t>(l.columns());
                    return Error{"layer '" + l.name() + "': tile id " + std::to_string(gid) +
                                 " at column " + std::to_string(i % columns) + ", row " +
                                 std::to_string(i / columns) + " belongs to no tileset"};
                }
                lastGood = gid;
            }
        }
        return {};
    }

    std::string_view name_;
    const TsxLoader& loadTsx_;
    const ImageSizeProbe& imageSize_;
    TileMap map_;
    // Cells of one layer, columns x rows; set by read() before any layer is decoded.
    size_t cells_ = 0;
    // Running sum over the layers met so far, those inside groups included.
    size_t totalCells_ = 0;
};

Result<TileMap> TileMap::parse(std::string_view xml, std::string_view name,
                               const TsxLoader& loadTsx, const ImageSizeProbe& imageSize) {
    return TmxReader(name, loadTsx, imageSize).run(xml);
}

Result<TileMap> TileMap::load(const FileSystem& fs, std::string_view relPath) {
    auto text = fs.readText(relPath);
    if (!text) return text.error();
    TsxLoader loader = [&fs](std::string_view path) { return fs.readText(path); };
    // The lambdas hold fs by reference, which is enough as they are used only during parse(). An
    // unreadable picture gives nullopt here, not an error.
    ImageSizeProbe imageSize = [&fs](std::string_view path) -> std::optional<ImageSize> {
        auto head = fs.readHead(path, kImageHeaderBytes);
        if (!head) return std::nullopt;
        return imageSizeFromHeader(head.value());
    };
    auto map = parse(text.value(), relPath, loader, imageSize);
    if (map && log::debugEnabled()) {
        log::debug(kTag,
                   log::format("%.*s: %dx%d tiles, %zu layers, %zu tilesets",
                               static_cast<int>(relPath.size()), relPath.data(), map->columns(),
                               map->rows(), map->layers().size(), map->tilesets().size()));
    }
    return map;
}

// The pointer leads into layers_, so it must not be used after the map is destroyed or assigned
// to.
const TileLayer* TileMap::layer(std::string_view name) const {
    for (const TileLayer& l : layers_) {
        if (l.name() == name) return &l;
    }
    return nullptr;
}

const Tileset* TileMap::tilesetFor(std::uint32_t gid) const {
    gid &= ~TileFlags::kAll;
    if (gid == 0) return nullptr;
    // Tilesets are sorted by firstGid: the owner is the last one starting at or below gid.
    auto it = std::upper_bound(tilesets_.begin(), tilesets_.end(), gid,
                               [](std::uint32_t g, const Tileset& ts) { return g < ts.firstGid; });
    if (it == tilesets_.begin()) return nullptr;
    const Tileset& ts = *std::prev(it);
    // The subtraction cannot wrap, as ts starts at or below gid. With sets at 1 (100 gids) and
    // 201, gid 150 finds the first, but 149 is past its span: null.
    return gid - ts.firstGid < ts.gidSpan() ? &ts : nullptr;
}

// tilesetFor() clears the flags in its own copy only, so they are cleared again before the local
// id is worked out.
const Properties* TileMap::properties(std::uint32_t gid) const {
    const Tileset* ts = tilesetFor(gid);
    if (ts == nullptr) return nullptr;
    return ts->tileProperties((gid & ~TileFlags::kAll) - ts->firstGid);
}

}  // namespace eng
