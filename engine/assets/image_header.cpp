/*
 * Finds the pixel size of a PNG, GIF, BMP or JPEG picture from its first bytes, without decoding
 * it. The leading signature picks the format's reader, which checks that enough bytes are there
 * before it reads at offsets. The sizes found pass through one shared range check. An unknown
 * format, a head that is too short and a size out of range all give nullopt.
 */
#include "engine/assets/image_header.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace eng {
namespace {

// Keeps both sides within int, so the casts in sized() cannot change the value.
constexpr std::uint32_t kMaxSide = 1u << 30;

// None of these byte readers checks bounds; each format function compares the size first.
std::uint32_t byteAt(std::span<const std::byte> b, std::size_t i) {
    return std::to_integer<std::uint32_t>(b[i]);
}
std::uint32_t be16(std::span<const std::byte> b, std::size_t i) {
    return byteAt(b, i) << 8 | byteAt(b, i + 1);
}
std::uint32_t be32(std::span<const std::byte> b, std::size_t i) {
    return be16(b, i) << 16 | be16(b, i + 2);
}
std::uint32_t le16(std::span<const std::byte> b, std::size_t i) {
    return byteAt(b, i) | byteAt(b, i + 1) << 8;
}
std::uint32_t le32(std::span<const std::byte> b, std::size_t i) {
    return le16(b, i) | le16(b, i + 2) << 16;
}

bool startsWith(std::span<const std::byte> b, std::string_view magic) {
    return b.size() >= magic.size() && std::memcmp(b.data(), magic.data(), magic.size()) == 0;
}

std::optional<ImageSize> sized(std::uint32_t w, std::uint32_t h) {
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
    return ImageSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<ImageSize> png(std::span<const std::byte> b) {
    // Signature, then the IHDR chunk: length, type, width, height (big-endian).
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    return sized(be32(b, 16), be32(b, 20));
}

std::optional<ImageSize> gif(std::span<const std::byte> b) {
    if (b.size() < 10) return std::nullopt;
    return sized(le16(b, 6), le16(b, 8));
}

std::optional<ImageSize> bmp(std::span<const std::byte> b) {
    // 26 bytes reach to the end of the four-byte height at offset 22.
    if (b.size() < 26) return std::nullopt;
    const std::uint32_t infoSize = le32(b, 14);
    if (infoSize == 12) return sized(le16(b, 18), le16(b, 20));  // OS/2 core header
    // A negative height means rows stored top-down.
    const auto h = static_cast<std::int32_t>(le32(b, 22));
    // Negating as unsigned avoids overflow for the lowest int32: it becomes 2147483648, which
    // sized() then refuses.
    const std::uint32_t height =
        h < 0 ? 0u - static_cast<std::uint32_t>(h) : static_cast<std::uint32_t>(h);
    return sized(le32(b, 18), height);
}

// Walks the markers to the first frame header (SOF0..SOF15 but DHT, JPG and DAC).
std::optional<ImageSize> jpeg(std::span<const std::byte> b) {
    // Starts behind the two-byte FF D8 that the caller has matched.
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (byteAt(b, i) != 0xFF) return std::nullopt;
        const std::uint32_t marker = byteAt(b, i + 1);
        if (marker == 0xFF) {  // fill byte
            // Moves one byte only, since this second FF may itself begin the marker: FF FF C0 is
            // read as FF C0.
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;  // markers without a length
            continue;
        }
        const std::uint32_t length = be16(b, i + 2);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2) return std::nullopt;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > b.size()) return std::nullopt;
            // Behind marker, length and one precision byte comes the height, then the width.
            return sized(be16(b, i + 7), be16(b, i + 5));
        }
        // A segment at 2 with length 16 leads to the next marker at 20. A jump past the end of the
        // head stops the loop, and the size stays unknown.
        i += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageSize> imageSizeFromHeader(std::span<const std::byte> head) {
    if (startsWith(head, "\x89PNG\r\n\x1a\n")) return png(head);
    if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a")) return gif(head);
    if (startsWith(head, "BM")) return bmp(head);
    if (startsWith(head, "\xFF\xD8")) return jpeg(head);
    return std::nullopt;
}

}  // namespace eng
