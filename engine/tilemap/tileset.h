// Tileset: one tileset of a Tiled map, embedded in the .tmx or read from an external .tsx.
// A map's global tile id (gid) belongs to the tileset with the greatest firstGid <= gid; its
// local id is gid - firstGid. Image paths are kept as written and, when they stay inside the
// asset root, also as an asset path.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/tilemap/properties.h"

namespace eng {

struct TilesetImage {
    std::string source;         // as written, relative to the file that names it
    std::string path;           // asset path; empty when it leaves the asset root
    int width = 0, height = 0;  // 0 when the file does not say
};

struct TilesetTile {
    std::string type;  // Tiled's "class" (written "type" before Tiled 1.9)
    Properties properties;
    TilesetImage image;  // image-collection tilesets only
};

struct Tileset {
    std::uint32_t firstGid = 0;
    std::string name;
    std::string source;  // asset path of the external .tsx; empty when embedded
    int tileWidth = 0, tileHeight = 0;
    int spacing = 0, margin = 0;
    int tileCount = 0, columns = 0;
    TilesetImage image;  // empty source for an image collection
    Properties properties;
    std::map<std::uint32_t, TilesetTile> tiles;  // local id -> per-tile data, when any

    bool isCollection() const { return image.source.empty(); }
    // Whether a local id names a tile of this set.
    bool hasTile(std::uint32_t localId) const;
    // Number of gids the set occupies from firstGid on.
    std::uint32_t gidSpan() const;
    // Per-tile properties; null when the tile has none.
    const Properties* tileProperties(std::uint32_t localId) const;
};

}  // namespace eng
