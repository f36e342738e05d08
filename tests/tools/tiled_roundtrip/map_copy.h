// A copy of a TMX map for Tiled to open from a scratch folder: every tile layer's data
// re-encoded in the asked encoding, and every tile image source made absolute so the copy
// finds its pictures wherever it is written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/result.h"
#include "tests/tools/tiled_roundtrip/layer_encoding.h"

namespace tiledtest {

// `xml` is the map text, `name` names it in errors, `mapFolder` is the folder it was read
// from (relative image sources are resolved against it). Errors: the map does not parse, or
// its layers cannot be matched with the XML's <layer> elements.
eng::Result<std::string> reencodedCopy(std::string_view xml, std::string_view name,
                                       const std::filesystem::path& mapFolder,
                                       const LayerEncoding& how);

}  // namespace tiledtest
