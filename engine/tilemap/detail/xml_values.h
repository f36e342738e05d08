// Strict reading of numbers from TMX attributes and text: the whole text must be a number
// in range, unlike pugixml's lenient as_int(). Errors carry only the fault.
#pragma once

#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "engine/core/result.h"

namespace eng::tmx {

std::optional<std::int64_t> parseInt(std::string_view text);
std::optional<double> parseReal(std::string_view text);

// Integer attribute in [lo, hi]; absent -> fallback, or an error when there is none.
Result<int> intAttribute(const pugi::xml_node& n, const char* name, int lo, int hi,
                         std::optional<int> fallback = std::nullopt);
// Real attribute; absent -> fallback.
Result<double> realAttribute(const pugi::xml_node& n, const char* name, double fallback);

}  // namespace eng::tmx
