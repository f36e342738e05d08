// Writes the cells of a tile layer as the text of a TMX <data> element, in the layer data
// encodings Tiled saves: CSV, and base64 of the little-endian 32-bit cells compressed with
// zlib or gzip. The test hands these to Tiled, which keeps the encoding a map was read with.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tiledtest {

struct LayerEncoding {
    const char* label;        // names the case and its folder
    const char* encoding;     // the <data> element's "encoding" attribute
    const char* compression;  // its "compression" attribute; empty for none
};

inline constexpr LayerEncoding kCsv{"csv", "csv", ""};
inline constexpr LayerEncoding kBase64Zlib{"base64_zlib", "base64", "zlib"};
inline constexpr LayerEncoding kBase64Gzip{"base64_gzip", "base64", "gzip"};

// The <data> text (CSV, or base64 of the raw, zlib or gzip bytes) of a layer `columns` wide holding
// `cells` row by row from the top. Empty on a compression failure (never expected for a few hundred
// cells).
std::string encodeLayer(std::span<const std::uint32_t> cells, int columns,
                        const LayerEncoding& how);

}  // namespace tiledtest
