/*
 * Builds a complete PNG in memory and then puts it on disk in two steps. encodePng checks the
 * picture, compresses its rows and wraps the result in chunks behind the signature. writePng
 * stores those bytes under a temporary name and renames that file to the target, removing the
 * temporary one if a step fails.
 */
#include "engine/backends/headless/png_writer.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace eng {
namespace {

constexpr std::string_view kTag = "PNG";
constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Most significant byte first, as PNG requires whatever the machine's own order: 540 is written as
// 00 00 02 1C.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Length, type, data, then the CRC of type and data.
void putChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
              std::span<const std::uint8_t> data) {
    // The length counts the data alone, while the checksum below starts at typeAt and so covers
    // the type as well.
    putU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    putU32(out, static_cast<std::uint32_t>(crc));
}

// The last row needs only its pixels, not the padding up to the next one: width 2, height 3 and
// pitch 12 need 12 * 2 + 8 = 32 bytes, not 36. compressRows relies on this check for its reads.
bool consistent(const RgbaPicture& p) {
    if (p.width <= 0 || p.height <= 0 || p.pitch < p.width * 4) return false;
    const auto needed = static_cast<std::size_t>(p.pitch) * static_cast<std::size_t>(p.height - 1) +
                        static_cast<std::size_t>(p.width) * 4;
    return p.bytes.size() >= needed;
}

// Each row behind a filter byte of 0 (no filter), then zlib's deflate.
Result<std::vector<std::uint8_t>> compressRows(const RgbaPicture& p) {
    const std::size_t rowBytes = static_cast<std::size_t>(p.width) * 4;
    // One extra byte per row holds the filter type: a row 540 pixels wide takes 2161 bytes.
    // Padding between the source rows is left out.
    std::vector<std::uint8_t> raw((rowBytes + 1) * static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* row = raw.data() + (rowBytes + 1) * static_cast<std::size_t>(y);
        row[0] = 0;
        std::memcpy(row + 1, p.bytes.data() + static_cast<std::size_t>(y) * p.pitch, rowBytes);
    }
    // compressBound gives the worst case for this input. compress2 then overwrites size with the
    // length really used, and the resize below cuts the buffer to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        return makeError(kTag, "", "cannot compress the picture");
    }
    packed.resize(size);
    return packed;
}

}  // namespace

Result<std::vector<std::uint8_t>> encodePng(const RgbaPicture& picture) {
    if (!consistent(picture)) return makeError(kTag, "", "no pixels to write");
    auto idat = compressRows(picture);
    if (!idat) return idat.error();

    std::vector<std::uint8_t> header;
    putU32(header, static_cast<std::uint32_t>(picture.width));
    putU32(header, static_cast<std::uint32_t>(picture.height));
    // 8 bits per channel, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});

    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", idat.value());
    putChunk(out, "IEND", {});
    return out;
}

Result<void> writePng(const RgbaPicture& picture, const std::filesystem::path& file) {
    const std::string name = file.string();
    auto bytes = encodePng(picture);
    if (!bytes) return makeError(kTag, name, "no pixels to write");

    // Adding to the full name keeps the temporary file in the target's folder ("shot.png" becomes
    // "shot.png.part"), so the rename need not move data between file systems.
    std::filesystem::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(reinterpret_cast<const char*>(bytes->data()),
                      static_cast<std::streamsize>(bytes->size()));
            // Closing flushes what is still buffered, so a disk that fills up late shows in the
            // test below. That test also catches a file that never opened. The inner scope ends
            // before the rename, with the file already closed.
            out.close();
        }
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            return makeError(kTag, name, "cannot write");
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return makeError(kTag, name, "cannot write: " + ec.message());
    }
    return {};
}

}  // namespace eng
