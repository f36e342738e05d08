/*
 * Builds a Tileset from its XML element: the name and grid numbers, the shared image, the
 * properties, the listed tiles, and last the tile count and columns. That order is needed because
 * the fallbacks for the last two are worked out from the values read before them. The first error
 * ends the reading and is wrapped with the tileset's name and, inside a tile, its local id.
 */
#include "engine/tilemap/detail/tileset_reader.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/assets/file_system.h"
#include "engine/tilemap/detail/fast_xml.h"
#include "engine/tilemap/detail/property_reader.h"
#include "engine/tilemap/detail/xml_values.h"

namespace eng::tmx {
namespace {

// Bounds the sizes, spacing and margin so that the sums in the column and row formulas stay far
// inside an int.
constexpr int kMaxPixels = 1 << 20;

// A width or height of 0 in the result means the file didn't give it. An empty path means the
// source could not be resolved, and pictureSize then doesn't probe.
template <class Node>
Result<TilesetImage> readImage(const Node& n, std::string_view baseFile) {
    TilesetImage img;
    img.source = n.attribute("source").value();
    if (img.source.empty())
        return Error{"<image> lacks 'source' (embedded image data is not supported)"};
    // The image is only informative for the game, so a path outside the root is no error.
    if (auto path = FileSystem::siblingPath(baseFile, img.source)) img.path = std::move(*path);
    auto w = intAttribute(n, "width", 0, kMaxPixels, 0);
    if (!w) return w.error();
    auto h = intAttribute(n, "height", 0, kMaxPixels, 0);
    if (!h) return h.error();
    img.width = w.value();
    img.height = h.value();
    return img;
}

// The picture's size as the file says it or, when it says neither that nor the tile count
// (older Tiled versions), as the picture's own header says it.
template <class Node>
ImageSize pictureSize(const Node& node, const TilesetImage& image, const ImageSizeProbe& probe) {
    ImageSize size{image.width, image.height};
    // With tilecount present the picture is not probed, since no count has to be derived. If the
    // size and the columns attribute are both missing then, columns ends up 0.
    if ((size.width > 0 && size.height > 0) || node.attribute("tilecount") || !probe ||
        image.path.empty())
        return size;
    if (auto probed = probe(image.path)) {
        // Only a missing side is filled in; a side the file gives is kept. The cap holds a probed
        // size to the same limit as a written one.
        if (size.width <= 0) size.width = std::min(probed->width, kMaxPixels);
        if (size.height <= 0) size.height = std::min(probed->height, kMaxPixels);
    }
    return size;
}

}  // namespace

template <class Node>
Result<Tileset> readTileset(const Node& node, std::string_view baseFile,
                            const ImageSizeProbe& imageSize) {
    Tileset ts;
    ts.name = node.attribute("name").value();
    // Captures `ts` by reference, so the name has to be set before the first fault is made.
    auto fault = [&](std::string_view what) {
        return Error{"tileset '" + ts.name + "': " + std::string(what)};
    };
    // There is no fallback, so a missing tile size is an error. The lower bound of 1 also keeps
    // the divisors below from being zero.
    auto tw = intAttribute(node, "tilewidth", 1, kMaxPixels);
    if (!tw) return fault(tw.error().message);
    auto th = intAttribute(node, "tileheight", 1, kMaxPixels);
    if (!th) return fault(th.error().message);
    auto spacing = intAttribute(node, "spacing", 0, kMaxPixels, 0);
    if (!spacing) return fault(spacing.error().message);
    auto margin = intAttribute(node, "margin", 0, kMaxPixels, 0);
    if (!margin) return fault(margin.error().message);
    ts.tileWidth = tw.value();
    ts.tileHeight = th.value();
    ts.spacing = spacing.value();
    ts.margin = margin.value();

    if (Node img = node.child("image")) {
        auto image = readImage(img, baseFile);
        if (!image) return fault(image.error().message);
        ts.image = std::move(image).value();
    }
    auto props = readProperties(node);
    if (!props) return fault(props.error().message);
    ts.properties = std::move(props).value();

    for (Node t : node.children("tile")) {
        auto id = intAttribute(t, "id", 0, kMaxTilesetTiles - 1);
        if (!id) return fault(id.error().message);
        auto localId = static_cast<std::uint32_t>(id.value());
        auto tileFault = [&](std::string_view what) {
            return fault("tile " + std::to_string(localId) + ": " + std::string(what));
        };
        TilesetTile tile;
        auto classAttr = t.attribute("class");
        // A class attribute that is present but empty still wins over type.
        tile.type = classAttr ? classAttr.value() : t.attribute("type").value();
        auto tileProps = readProperties(t);
        if (!tileProps) return tileFault(tileProps.error().message);
        tile.properties = std::move(tileProps).value();
        if (Node img = t.child("image")) {
            auto image = readImage(img, baseFile);
            if (!image) return tileFault(image.error().message);
            tile.image = std::move(image).value();
        }
        // Tiled lists tiles by ascending id: then the new one goes last, with no search.
        if (ts.tiles.empty() || ts.tiles.rbegin()->first < localId) {
            ts.tiles.emplace_hint(ts.tiles.end(), localId, std::move(tile));
        } else if (!ts.tiles.emplace(localId, std::move(tile)).second) {
            // emplace keeps the first entry for an id. The message uses only localId, because
            // `tile` may already have been moved from.
            return tileFault("listed twice");
        }
    }

    // Tiled always writes tilecount; older files may not, so derive it from the image.
    int derivedColumns = 0, derivedCount = 0;
    const ImageSize picture =
        ts.isCollection() ? ImageSize{} : pictureSize(node, ts.image, imageSize);
    if (!ts.isCollection() && picture.width > 0 && picture.height > 0) {
        // The last column has no spacing after it, so one spacing is added back before dividing.
        // With 32-pixel tiles, spacing 1 and margin 2, a picture 267 wide gives (267 - 4 + 1) / 33
        // = 8 columns.
        derivedColumns = (picture.width - 2 * ts.margin + ts.spacing) / (ts.tileWidth + ts.spacing);
        int rows = (picture.height - 2 * ts.margin + ts.spacing) / (ts.tileHeight + ts.spacing);
        // Margins wider than the picture can make the quotient negative.
        derivedColumns = derivedColumns > 0 ? derivedColumns : 0;
        // Columns and rows can each reach 1 << 20, so the product is taken in long long and capped
        // before it is narrowed.
        derivedCount = rows > 0
                           ? static_cast<int>(std::min<long long>(
                                 static_cast<long long>(derivedColumns) * rows, kMaxTilesetTiles))
                           : 0;
    } else if (ts.isCollection() && !ts.tiles.empty()) {
        derivedCount = static_cast<int>(ts.tiles.size());
    }
    // Attributes in the file win over the derived values. intAttribute doesn't range-check a
    // fallback, but these already fit: the count is capped above or is a number of distinct ids
    // below kMaxTilesetTiles.
    auto count = intAttribute(node, "tilecount", 0, kMaxTilesetTiles, derivedCount);
    if (!count) return fault(count.error().message);
    auto columns = intAttribute(node, "columns", 0, kMaxTilesetTiles, derivedColumns);
    if (!columns) return fault(columns.error().message);
    ts.tileCount = count.value();
    ts.columns = columns.value();
    // This also refuses a written tilecount of 0; a collection may be empty.
    if (!ts.isCollection() && ts.tileCount == 0) return fault("has no tiles");
    return ts;
}

template Result<Tileset> readTileset(const pugi::xml_node&, std::string_view,
                                     const ImageSizeProbe&);
template Result<Tileset> readTileset(const FastNode&, std::string_view, const ImageSizeProbe&);

}  // namespace eng::tmx
