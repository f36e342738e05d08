// Reads the <properties> child of a TMX element into Properties. Errors carry only the
// fault ("property 'speed': bad int 'fast'").
#pragma once

#include <pugixml.hpp>

#include "engine/core/result.h"
#include "engine/tilemap/properties.h"

namespace eng::tmx {

// An element without <properties> yields an empty list. Node is pugi::xml_node or FastNode.
template <class Node>
Result<Properties> readProperties(const Node& owner);

}  // namespace eng::tmx
