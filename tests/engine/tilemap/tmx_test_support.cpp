/*
 * Turns lists of cell values into the contents of a TMX layer's data element. For the binary forms
 * the calls are chained: littleEndian lays the cells out as bytes, a compressor may pack them, and
 * base64 makes the result text. The csv and xmlTiles builders go from cells to text directly. The
 * functions share no changing state, and a failed compression throws, so a test does not go on
 * with damaged input.
 */
#include "tests/engine/tilemap/tmx_test_support.h"

#include <zlib.h>
#include <stdexcept>
#ifdef UPDRAFT_HAVE_ZSTD
#include <zstd.h>
#endif

namespace eng::tmxtest {

// Packs three bytes into 24 bits and writes them as four 6-bit characters. The single cell 1,
// stored as bytes 1, 0, 0, 0, becomes "AQAAAA==".
std::string base64(std::string_view bytes) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Plain char may be signed; without the cast, a byte of 0x80 or more would set the higher
        // bits too.
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 |
                          static_cast<unsigned char>(bytes[i + 1]) << 8 |
                          static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out.push_back(alphabet[(v >> s) & 63]);
    }
    // One byte left over gives two characters and "==", two bytes give three and "=".
    if (size_t rest = bytes.size() - i; rest > 0) {
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? alphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string littleEndian(const std::vector<std::uint32_t>& cells) {
    std::string out;
    for (std::uint32_t c : cells) {
        // Shifting puts the lowest byte first whatever the host's byte order.
        for (int s = 0; s < 32; s += 8) out.push_back(static_cast<char>((c >> s) & 0xFF));
    }
    return out;
}

namespace {
std::string deflateWith(std::string_view raw, int windowBits) {
    // Zeroed allocator fields make zlib use its default allocation.
    z_stream zs{};
    if (deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib");
    // Needs room for the whole result, because deflate is called just once.
    std::string out(deflateBound(&zs, static_cast<uLong>(raw.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    // Comes before the check of rc so that the stream is also freed when this throws.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("zlib");
    return out;
}
}  // namespace

std::string zlibCompress(std::string_view raw) { return deflateWith(raw, 15); }
// Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
std::string gzipCompress(std::string_view raw) { return deflateWith(raw, 15 + 16); }

std::string zstdCompress(std::string_view raw) {
#ifndef UPDRAFT_HAVE_ZSTD
    // A valid zstd frame header is enough to exercise the "no zstd support" error.
    (void)raw;
    return std::string("\x28\xb5\x2f\xfd", 4);
#else
    std::string out(ZSTD_compressBound(raw.size()), '\0');
    size_t n = ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), 3);
    // The return value is either a size or an error code, so it is tested before being used as a
    // length.
    if (ZSTD_isError(n)) throw std::runtime_error("zstd");
    out.resize(n);
    return out;
#endif
}

// The column count must not be 0, as it is a divisor. Cells 1, 2, 3, 4 in two columns give the
// lines "1,2," and "3,4".
std::string csv(const std::vector<std::uint32_t>& cells, int columns) {
    // Tiled's layout: one row per line, each line but the last ending with a comma.
    std::string out = "\n";
    for (size_t i = 0; i < cells.size(); ++i) {
        out += std::to_string(cells[i]);
        if (i + 1 < cells.size()) out += ',';
        if ((i + 1) % static_cast<size_t>(columns) == 0) out += '\n';
    }
    return out;
}

std::string xmlTiles(const std::vector<std::uint32_t>& cells) {
    std::string out;
    for (std::uint32_t c : cells)
        out += c == 0 ? "<tile/>" : "<tile gid=\"" + std::to_string(c) + "\"/>";
    return out;
}

}  // namespace eng::tmxtest
