/*
 * Encodes the cells of a map layer as the text of a Tiled data element: CSV, or base64 over
 * little-endian bytes that may first be packed with zlib or gzip. encodeLayer picks the path and
 * chains the helpers in the order bytes, compression, base64. A failed compression comes out as an
 * empty string.
 */
#include "tests/tools/tiled_roundtrip/layer_encoding.h"

#include <zlib.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace tiledtest {
namespace {

// windowBits for deflateInit2: 15 is the zlib wrapper, +16 asks for a gzip header instead.
constexpr int kZlibWindow = 15;
constexpr int kGzipWindow = 15 + 16;
constexpr int kMemLevel = 8;

// columns must be above zero, as it is the divisor that places the line breaks.
std::string csv(std::span<const std::uint32_t> cells, int columns) {
    // Tiled's own layout: one map row per line, a comma after every cell but the last.
    std::string out = "\n";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        out += std::to_string(cells[i]);
        if (i + 1 < cells.size()) out += ',';
        if ((i + 1) % static_cast<std::size_t>(columns) == 0) out += '\n';
    }
    return out;
}

// Shifting fixes the byte order whatever the host's own is: cell 258 becomes 2, 1, 0, 0.
std::vector<unsigned char> littleEndian(std::span<const std::uint32_t> cells) {
    std::vector<unsigned char> bytes;
    bytes.reserve(cells.size() * 4);
    for (std::uint32_t c : cells) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(c >> shift));
    }
    return bytes;
}

std::vector<unsigned char> deflate(const std::vector<unsigned char>& in, int windowBits) {
    // Zeroed allocator fields make zlib use its own memory functions.
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, kMemLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound covers the whole output, so a single call with Z_FINISH can end the stream and
    // no loop is needed.
    std::vector<unsigned char> out(deflateBound(&z, static_cast<uLong>(in.size())) + 32);
    z.next_in = const_cast<Bytef*>(in.data());  // zlib's API is not const-correct; it only reads
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // The :: is needed to reach zlib's function, because the plain name means this one.
    const int rc = ::deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return {};
    return out;
}

// Three bytes become four characters, with = for missing bytes. Cell 1 is the bytes 1, 0, 0, 0:
// the first three give AQAA and the last gives AA==.
std::string base64(const std::vector<unsigned char>& in) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < in.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, in.size() - i);
        std::uint32_t v = std::uint32_t{in[i]} << 16;
        if (n > 1) v |= std::uint32_t{in[i + 1]} << 8;
        if (n > 2) v |= in[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[v & 63] : '=';
    }
    return out;
}

}  // namespace

std::string encodeLayer(std::span<const std::uint32_t> cells, int columns,
                        const LayerEncoding& how) {
    const std::string_view compression = how.compression;
    if (std::string_view(how.encoding) == "csv") return csv(cells, columns);
    // CSV has returned by now, so compression counts for base64 only. A name other than gzip gets
    // the zlib wrapper.
    if (compression.empty()) return base64(littleEndian(cells));
    const auto packed =
        deflate(littleEndian(cells), compression == "gzip" ? kGzipWindow : kZlibWindow);
    // Even empty input packs to a few header bytes, so an empty result can only mean failure.
    if (packed.empty()) return {};
    return base64(packed);
}

}  // namespace tiledtest
