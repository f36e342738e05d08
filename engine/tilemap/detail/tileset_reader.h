// Reads a <tileset> element (embedded in a map or the root of a .tsx) into a Tileset.
// `baseFile` is the asset path of the file holding the element; image sources are relative
// to its folder. firstGid and source are left for the caller. Errors carry only the fault.
#pragma once

#include <pugixml.hpp>
#include <string_view>

#include "engine/core/result.h"
#include "engine/tilemap/tile_map.h"
#include "engine/tilemap/tileset.h"

namespace eng::tmx {

// Upper bound on tiles in one tileset and on local ids, far above any real set.
inline constexpr int kMaxTilesetTiles = 1 << 24;

// Node is pugi::xml_node or FastNode. `imageSize` (may be empty) is asked for the picture's
// size when the element gives neither the tile count nor that size.
template <class Node>
Result<Tileset> readTileset(const Node& node, std::string_view baseFile,
                            const ImageSizeProbe& imageSize);

}  // namespace eng::tmx
