// Reads the <properties> child of a TMX element into Properties. Errors carry only the
// fault ("property 'speed': bad int 'fast'").
#pragma once

#include <pugixml.hpp>

#include "engine/core/result.h"
#include "engine/tilemap/properties.h"

namespace eng::tmx {

// An element without <properties> yields an empty list.
Result<Properties> readProperties(const pugi::xml_node& owner);

}  // namespace eng::tmx
