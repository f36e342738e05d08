// TileMap: a Tiled TMX map as the Tiled editor saves it (TMX 1.x), orthogonal and finite.
// Reads map and tile size, tile layers (also inside group layers), embedded and external
// (.tsx) tilesets, and typed custom properties. Layer data may be XML <tile> elements, CSV,
// base64, or base64 compressed with zlib, gzip or zstd. Object and image layers are skipped.
// Everything is checked while reading: a loaded map has layers of exactly columns x rows
// cells and every non-empty cell names a tile of one of its tilesets. Errors are
// "TMX: <file>: <fault>"; reading never throws.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/image_header.h"
#include "engine/core/result.h"
#include "engine/tilemap/properties.h"
#include "engine/tilemap/tile_layer.h"
#include "engine/tilemap/tileset.h"

namespace eng {

class FileSystem;

// Returns the text of an external tileset, given its asset path (already made relative to
// the map's folder and checked to stay inside the asset root).
using TsxLoader = std::function<Result<std::string>(std::string_view assetPath)>;
// Returns the size of a tileset's picture, given its asset path, or nullopt when it cannot
// tell; asked only for a tileset that says neither its tile count nor its picture's size.
using ImageSizeProbe = std::function<std::optional<ImageSize>(std::string_view assetPath)>;

class TileMap final {
public:
    // Reads relPath and its external tilesets through the file system; a tileset that says
    // neither its tile count nor its picture's size counts the tiles of the picture on disk,
    // as the Tiled editor does.
    static Result<TileMap> load(const FileSystem& fs, std::string_view relPath);
    // Parses TMX text; `name` is the map's asset path (anchors .tsx paths, names errors).
    // Without a loader, a map with an external tileset is an error; without a probe, a
    // tileset that says neither its tile count nor its picture's size has no tiles.
    static Result<TileMap> parse(std::string_view xml, std::string_view name,
                                 const TsxLoader& loadTsx = {},
                                 const ImageSizeProbe& imageSize = {});

    const std::string& name() const { return name_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int tileWidth() const { return tileWidth_; }
    int tileHeight() const { return tileHeight_; }

    // Tile layers in file order (group layers flattened).
    const std::vector<TileLayer>& layers() const { return layers_; }
    // First tile layer with that name; null when none.
    const TileLayer* layer(std::string_view name) const;

    // Tilesets in ascending firstGid order.
    const std::vector<Tileset>& tilesets() const { return tilesets_; }
    // Tileset a gid belongs to (flags ignored); null for 0 or an id no tileset holds.
    const Tileset* tilesetFor(std::uint32_t gid) const;
    // Custom properties of the tile a gid names (flags ignored); null when it has none.
    const Properties* properties(std::uint32_t gid) const;

    const Properties& mapProperties() const { return properties_; }

private:
    friend class TmxReader;
    TileMap() = default;

    std::string name_;
    int columns_ = 0, rows_ = 0;
    int tileWidth_ = 0, tileHeight_ = 0;
    std::vector<TileLayer> layers_;
    std::vector<Tileset> tilesets_;
    Properties properties_;
};

}  // namespace eng
