// Base64 decoding of Tiled layer data. Whitespace (Tiled indents the text) is skipped;
// padding may be present or absent; any other foreign character is an error.
// Errors carry only the fault; the caller adds the file and layer.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/result.h"

namespace eng::tmx {

Result<std::vector<std::byte>> decodeBase64(std::string_view text);

}  // namespace eng::tmx
