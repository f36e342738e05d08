#include "engine/tilemap/tileset.h"

namespace eng {

bool Tileset::hasTile(std::uint32_t localId) const {
    if (!isCollection()) return localId < static_cast<std::uint32_t>(tileCount);
    auto it = tiles.find(localId);
    return it != tiles.end() && !it->second.image.source.empty();
}

std::uint32_t Tileset::gidSpan() const {
    if (!isCollection() || tiles.empty()) return static_cast<std::uint32_t>(tileCount);
    // Collections may have gaps in their ids (deleted images); the span runs to the last id.
    std::uint32_t span = tiles.rbegin()->first + 1;
    return span > static_cast<std::uint32_t>(tileCount) ? span
                                                        : static_cast<std::uint32_t>(tileCount);
}

const Properties* Tileset::tileProperties(std::uint32_t localId) const {
    auto it = tiles.find(localId);
    if (it == tiles.end() || it->second.properties.empty()) return nullptr;
    return &it->second.properties;
}

}  // namespace eng
