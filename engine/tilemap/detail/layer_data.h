// Decodes the <data> element of a tile layer into its cells (raw gids, flags included), in
// any encoding Tiled writes: XML <tile> elements, CSV, base64, base64 + zlib / gzip / zstd.
// The result has exactly `cells` entries or is an error carrying only the fault.
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <vector>

#include "engine/core/result.h"

namespace eng::tmx {

// Node is pugi::xml_node or FastNode.
template <class Node>
Result<std::vector<std::uint32_t>> decodeLayerData(const Node& data, size_t cells);

}  // namespace eng::tmx
