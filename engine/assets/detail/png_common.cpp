/*
 * Decodes the plain kind of PNG, 8-bit RGB or RGBA without interlacing, into packed RGBA bytes in
 * row order. decodeCommonPng reads the header chunk, collects the IDAT spans without copying them,
 * then inflates and unfilters one row at a time, keeping just two rows of scratch. nullopt means
 * the picture is damaged or of another kind, with no distinction between the two. The spans point
 * into the caller's bytes, which must stay put for the whole call.
 */
#include "engine/assets/detail/png_common.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace eng::detail {
namespace {

constexpr std::size_t kSignatureSize = 8;
constexpr std::uint8_t kRgb = 2, kRgba = 6;

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

struct Chunk {
    std::string_view type;
    std::span<const std::uint8_t> data;
};

// The chunk at `at`, its CRC checked; `at` moves past it. Nothing for a cut or damaged one.
std::optional<Chunk> nextChunk(std::span<const std::uint8_t> file, std::size_t& at) {
    // Twelve bytes frame the data: length, type and CRC at four each. at must not exceed the file
    // size, or the subtraction would wrap.
    if (file.size() - at < 12) return std::nullopt;
    const std::uint32_t length = bigEndian32(file.data() + at);
    if (length > file.size() - at - 12) return std::nullopt;
    const std::uint8_t* typeAndData = file.data() + at + 4;
    // The CRC covers the type and the data but not the length field, hence length + 4.
    const auto crc = static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), typeAndData, static_cast<uInt>(length + 4)));
    if (crc != bigEndian32(typeAndData + 4 + length)) return std::nullopt;
    at += 12 + length;
    // at has already moved on, so the data start is counted back from it: a 13-byte chunk at 8
    // leaves at = 33, and 33 - 4 - 13 = 16 is 8 plus the length and type fields.
    return Chunk{std::string_view(reinterpret_cast<const char*>(typeAndData), 4),
                 file.subspan(at - 4 - length, length)};
}

// Picks whichever of left, above and upper left is nearest to a + b - c, ties going to a, then b.
// For 10, 20, 12 the estimate is 18 with distances 8, 2 and 6, so 20 is taken.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes one row's filter in place (`prior`: the row above, unfiltered, zeros for the first).
bool unfilter(std::uint8_t filter, std::span<std::uint8_t> row, std::span<const std::uint8_t> prior,
              std::size_t bpp) {
    const std::size_t n = row.size();
    switch (filter) {
        case 0: return true;
        case 1:
            for (std::size_t i = bpp; i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
            return true;
        case 2:
            for (std::size_t i = 0; i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
            return true;
        case 3:
            for (std::size_t i = 0; i < n; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                // The sum is formed in int, so 200 and 100 average to 150 before the result wraps
                // to a byte.
                row[i] = static_cast<std::uint8_t>(row[i] + ((left + prior[i]) >> 1));
            }
            return true;
        case 4:
            for (std::size_t i = 0; i < n; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int upLeft = i >= bpp ? prior[i - bpp] : 0;
                row[i] = static_cast<std::uint8_t>(row[i] + paeth(left, prior[i], upLeft));
            }
            return true;
        default: return false;
    }
}

// Ties inflateEnd to scope, so each early return of the decoder frees zlib's state; a copy would
// free it twice, hence no copying.
struct Inflater {
    z_stream z{};
    bool open = false;
    Inflater() { open = inflateInit(&z) == Z_OK; }
    ~Inflater() {
        if (open) inflateEnd(&z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decodeCommonPng(std::span<const std::byte> bytes) {
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    if (file.size() < kSignatureSize) return std::nullopt;
    std::size_t at = kSignatureSize;
    const std::optional<Chunk> header = nextChunk(file, at);
    if (!header || header->type != "IHDR" || header->data.size() != 13) return std::nullopt;
    const std::uint8_t* h = header->data.data();
    const std::uint32_t width = bigEndian32(h), height = bigEndian32(h + 4);
    const std::uint8_t depth = h[8], colour = h[9];
    if (width == 0 || height == 0 || depth != 8 || (colour != kRgb && colour != kRgba) ||
        h[10] != 0 || h[11] != 0 || h[12] != 0)
        return std::nullopt;
    // Every chunk up to the end: the picture data in order; a transparency or any other
    // critical chunk (upper-case first letter) that is not ours goes to SDL_image.
    std::vector<std::span<const std::uint8_t>> data;
    bool ended = false;
    while (!ended) {
        const std::optional<Chunk> c = nextChunk(file, at);
        if (!c) return std::nullopt;
        if (c->type == "IDAT")
            data.push_back(c->data);
        else if (c->type == "IEND")
            ended = true;
        else if (c->type == "tRNS" || (c->type[0] >= 'A' && c->type[0] <= 'Z' && c->type != "PLTE"))
            return std::nullopt;
    }
    if (data.empty()) return std::nullopt;

    const std::size_t bpp = colour == kRgba ? 4 : 3;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bpp;
    // Each slot holds a filter byte and a row. The parity of y picks the slot, so the row just
    // unfiltered becomes prior without a copy, and the zero fill serves as the row above the
    // first.
    std::vector<std::uint8_t> rows(2 * (rowBytes + 1), 0);  // this row and the one above
    // Filled row by row as appended, not zeroed first (the game's largest sheet is 8 MB).
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height * 4);
    std::vector<std::uint8_t> expanded(colour == kRgba ? 0 : static_cast<std::size_t>(width) * 4);
    Inflater in;
    if (!in.open) return std::nullopt;
    std::size_t next = 0;  // the next IDAT chunk to feed
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = rows.data() + (y % 2) * (rowBytes + 1);
        const std::uint8_t* prior = rows.data() + ((y + 1) % 2) * (rowBytes + 1) + 1;
        in.z.next_out = row;
        in.z.avail_out = static_cast<uInt>(rowBytes + 1);
        // One row may span several IDAT chunks and one chunk several rows, so input is refilled
        // only when used up.
        while (in.z.avail_out > 0) {
            if (in.z.avail_in == 0) {
                if (next == data.size()) return std::nullopt;  // the rows end early
                in.z.next_in = const_cast<Bytef*>(data[next].data());
                in.z.avail_in = static_cast<uInt>(data[next].size());
                ++next;
            }
            const int r = inflate(&in.z, Z_NO_FLUSH);
            // The stream may end exactly with the last row, but not while a row is still short.
            if (r == Z_STREAM_END && in.z.avail_out > 0) return std::nullopt;
            // Z_BUF_ERROR only says no progress was possible, as after an empty chunk; the next
            // round feeds more.
            if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) return std::nullopt;
        }
        const std::span<std::uint8_t> line(row + 1, rowBytes);
        if (!unfilter(row[0], line, std::span(prior, rowBytes), bpp)) return std::nullopt;
        if (colour == kRgba) {
            pixels.insert(pixels.end(), line.begin(), line.end());
            continue;
        }
        for (std::size_t x = 0; x < width; ++x) {
            expanded[4 * x] = line[3 * x];
            expanded[4 * x + 1] = line[3 * x + 1];
            expanded[4 * x + 2] = line[3 * x + 2];
            expanded[4 * x + 3] = 255;
        }
        pixels.insert(pixels.end(), expanded.begin(), expanded.end());
    }
    return pixels;
}

}  // namespace eng::detail
