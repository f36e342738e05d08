/*
 * Turns a <data> element into one 32-bit gid per cell. decodeLayerData reads the encoding
 * attribute and hands over to one of three decoders: child <tile> elements, CSV text, or base64
 * with optional decompression. A decoder returns either a filled vector or an Error, so a partly
 * read layer does not get out. They share countFault for a wrong number of tiles.
 */
#include "engine/tilemap/detail/layer_data.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "engine/tilemap/detail/base64.h"
#include "engine/tilemap/detail/decompress.h"
#include "engine/tilemap/detail/fast_xml.h"

namespace eng::tmx {
namespace {

// `more` is for callers that stop at the first surplus tile and so don't know the real total: with
// 100 cells it gives "data has more than 100 tiles, expected 100".
Error countFault(size_t got, size_t cells, bool more = false) {
    return Error{"data has " + std::string(more ? "more than " : "") + std::to_string(got) +
                 " tiles, expected " + std::to_string(cells)};
}

// Reading into an unsigned 32-bit value refuses a minus sign and anything above 4294967295, and
// the end check refuses a tail such as "12x".
std::optional<std::uint32_t> parseGid(std::string_view t) {
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    return v;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

template <class Node>
Result<std::vector<std::uint32_t>> fromTiles(const Node& data, size_t cells) {
    std::vector<std::uint32_t> out;
    for (Node t : data.children("tile")) {
        // Tested before the push, so `out` never grows past `cells` however many elements follow.
        if (out.size() == cells) return countFault(cells, cells, true);
        // A missing gid differs from an empty one: gid="" is present and fails in parseGid.
        auto gid = t.attribute("gid");
        if (!gid) {
            out.push_back(0);  // Tiled writes a bare <tile/> for an empty cell
            continue;
        }
        auto v = parseGid(gid.value());
        if (!v)
            return Error{"bad gid '" + std::string(gid.value()) + "' in <tile> " +
                         std::to_string(out.size())};
        out.push_back(*v);
    }
    if (out.size() != cells) return countFault(out.size(), cells);
    return out;
}

Result<std::vector<std::uint32_t>> fromCsv(std::string_view text, size_t cells) {
    std::vector<std::uint32_t> out;
    text = trim(text);
    // Tolerate one trailing comma; hand-edited files often end with one.
    if (!text.empty() && text.back() == ',') text.remove_suffix(1);
    if (text.empty()) return countFault(0, cells);
    // Every value takes a digit and a comma but the last: a bound a hostile header cannot lift.
    out.reserve(std::min(cells, text.size() / 2 + 1));
    size_t pos = 0;
    const size_t size = text.size();
    // The test is <= so that an empty last token is still seen. "1,2" has size 3 and pos goes 0,
    // 2, 4, which ends the loop; "1," left over from "1,," reaches pos 2 and is refused as an
    // empty value.
    while (pos <= size) {
        // The usual token, digits between blanks, read in one pass; anything else takes the
        // general path below, which gives the same value or the error.
        size_t p = pos;
        while (p < size && isSpace(text[p])) ++p;
        const size_t digits = p;
        std::uint64_t value = 0;
        // Ten digits are enough for 4294967295 and can't overflow 64 bits. A longer run, such as
        // one padded with zeros, is left to parseGid.
        while (p < size && p - digits < 10 && text[p] >= '0' && text[p] <= '9')
            value = value * 10 + static_cast<std::uint64_t>(text[p++] - '0');
        if (p > digits && value <= 0xFFFFFFFFu) {
            while (p < size && isSpace(text[p])) ++p;
            // A token like "12 3" fails here, and since pos has not moved, the general path reads
            // it again from its start and quotes it whole in the error.
            if (p == size || text[p] == ',') {
                if (out.size() == cells) return countFault(cells, cells, true);
                out.push_back(static_cast<std::uint32_t>(value));
                pos = p + 1;
                continue;
            }
        }
        size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) comma = text.size();
        if (out.size() == cells) return countFault(cells, cells, true);
        std::string_view token = trim(text.substr(pos, comma - pos));
        auto v = parseGid(token);
        if (!v)
            return Error{"bad CSV value '" + std::string(token) + "' at tile " +
                         std::to_string(out.size())};
        out.push_back(*v);
        pos = comma + 1;
    }
    if (out.size() != cells) return countFault(out.size(), cells);
    return out;
}

// Builds the words by shifts, so the result doesn't depend on the host's byte order: bytes 01 00
// 00 80 give 0x80000001. Up to three bytes left over at the end would be dropped.
std::vector<std::uint32_t> littleEndianWords(const std::vector<std::byte>& bytes) {
    std::vector<std::uint32_t> out(bytes.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        const std::byte* b = &bytes[i * 4];
        out[i] = std::to_integer<std::uint32_t>(b[0]) | std::to_integer<std::uint32_t>(b[1]) << 8 |
                 std::to_integer<std::uint32_t>(b[2]) << 16 |
                 std::to_integer<std::uint32_t>(b[3]) << 24;
    }
    return out;
}

Result<std::vector<std::uint32_t>> fromBase64(std::string_view text, std::string_view compression,
                                              size_t cells) {
    auto bytes = decodeBase64(text);
    if (!bytes) return bytes.error();
    size_t expected = cells * 4;
    if (compression.empty()) {
        if (bytes->size() != expected) {
            // For 3 cells, 10 bytes are reported as broken tiles, while 8 bytes are whole tiles
            // and give "data has 2 tiles, expected 3".
            if (bytes->size() % 4 != 0) {
                return Error{"base64 data is " + std::to_string(bytes->size()) +
                             " bytes, not whole 4-byte tiles"};
            }
            return countFault(bytes->size() / 4, cells);
        }
        return littleEndianWords(bytes.value());
    }
    Compression c{};
    if (compression == "zlib") {
        c = Compression::Zlib;
    } else if (compression == "gzip") {
        c = Compression::Gzip;
    } else if (compression == "zstd") {
        c = Compression::Zstd;
    } else {
        return Error{"unknown compression '" + std::string(compression) + "'"};
    }
    // The length of `raw` is not compared with `expected` here, so the exact cell count rests on
    // decompress keeping to the size it is given.
    auto raw = decompress(c, bytes.value(), expected);
    if (!raw) return raw.error();
    return littleEndianWords(raw.value());
}

}  // namespace

template <class Node>
Result<std::vector<std::uint32_t>> decodeLayerData(const Node& data, size_t cells) {
    // Comes before the encoding is looked at, so that a chunked layer is named as such and not
    // reported as a wrong tile count.
    if (data.child("chunk")) return Error{"chunked data (an infinite map) is not supported"};
    // An absent attribute reads as "", so a missing encoding and an empty one both mean <tile>
    // elements.
    std::string_view encoding = data.attribute("encoding").value();
    std::string_view compression = data.attribute("compression").value();
    if (!compression.empty() && encoding != "base64") {
        return Error{"compression '" + std::string(compression) + "' needs base64 encoding"};
    }
    if (encoding.empty()) return fromTiles(data, cells);
    if (encoding == "csv") return fromCsv(data.child_value(), cells);
    if (encoding == "base64") return fromBase64(data.child_value(), compression, cells);
    return Error{"unknown encoding '" + std::string(encoding) + "'"};
}

// The template body is visible only in this file, so a node type needs its instantiation here to
// link.
template Result<std::vector<std::uint32_t>> decodeLayerData(const pugi::xml_node&, size_t);
template Result<std::vector<std::uint32_t>> decodeLayerData(const FastNode&, size_t);

}  // namespace eng::tmx
