/*
 * Builds a side file from fuzz input and reads values back out of one, both over the same layout:
 * a header, then slots of two fixed-size copies, each ending in its checksum. Decoding pads first
 * and seals afterwards, as the flags ask. The reader trusts no header and judges each copy by
 * itself.
 */
#include "fuzz/targets/side_file_input.h"

#include <algorithm>
#include <cstddef>

namespace fuzz {
namespace {

// docs/formats.md, "The side file".
constexpr std::size_t kFileBytes = 16384;
constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kHeaderChecked = 20;
constexpr std::size_t kCopyBytes = 64;
constexpr std::size_t kCopyChecked = 60;

// Fills the file exactly: 128 + 127 * 2 * 64 = 16384.
constexpr std::size_t kSlots = 127;
// The key field runs from byte 16 to byte 60, where the copy's checksum starts.
constexpr std::size_t kMaxKeyBytes = 44;
constexpr std::size_t kKeyAt = 16;
constexpr std::uint64_t kMaxSeq = 0x7fff'ffff'ffff'ffff;

// 32-bit FNV-1a of n bytes at `at`.
std::uint32_t checksum(std::string_view b, std::size_t at, std::size_t n) {
    std::uint32_t h = 2166136261u;
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise spread its
    // sign over the upper bits.
    for (std::size_t i = at; i < at + n; ++i) h = (h ^ static_cast<std::uint8_t>(b[i])) * 16777619u;
    return h;
}

// Little-endian, n bytes at `at`.
std::uint64_t number(std::string_view b, std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint64_t{static_cast<std::uint8_t>(b[at + i])} << (8 * i);
    return v;
}

// The checksum of n bytes at `at`, written right after them.
void seal(std::string& b, std::size_t at, std::size_t n) {
    // The caller makes sure that n + 4 bytes exist from `at` on.
    const std::uint32_t h = checksum(b, at, n);
    for (int i = 0; i < 4; ++i) b[at + n + i] = static_cast<char>(h >> (8 * i));
}

bool allZero(std::string_view b) {
    return std::all_of(b.begin(), b.end(), [](char c) { return c == '\0'; });
}

}  // namespace

SideFileInput SideFileInput::decode(std::string_view section) {
    SideFileInput in;
    if (section.empty()) return in;
    in.flags = static_cast<std::uint8_t>(section.front());
    in.bytes = std::string(section.substr(1));
    std::string& b = in.bytes;
    // Comes before sealing, so the checksums cover the padding. Longer input is not cut.
    if ((in.flags & kPad) != 0 && b.size() < kFileBytes) b.resize(kFileBytes, '\0');
    if ((in.flags & kSealHeader) != 0 && b.size() >= kHeaderChecked + 4) seal(b, 0, kHeaderChecked);
    for (std::size_t at = kHeaderBytes; at + kCopyBytes <= b.size(); at += kCopyBytes) {
        // Offset 128 is a slot's first copy, 192 its second, 256 the next slot's first.
        const bool first = (at - kHeaderBytes) / kCopyBytes % 2 == 0;
        if ((in.flags & (first ? kSealFirst : kSealSecond)) == 0) continue;
        // An all-zero copy stays zero instead of gaining a checksum.
        if (!allZero(std::string_view(b).substr(at, kCopyBytes))) seal(b, at, kCopyChecked);
    }
    return in;
}

std::optional<SideValue> newestCopy(std::string_view file, std::string_view key) {
    std::optional<SideValue> found;
    std::uint64_t newest = 0;
    // Whatever the file's size: a store that wrote its sets into a file the next open refuses
    // is what this is to find out.
    const std::size_t end = std::min(file.size(), kHeaderBytes + kSlots * 2 * kCopyBytes);
    for (std::size_t at = kHeaderBytes; at + kCopyBytes <= end; at += kCopyBytes) {
        const std::string_view copy = file.substr(at, kCopyBytes);
        const std::uint64_t seq = number(copy, 0, 8);
        const auto kind = static_cast<int>(number(copy, 12, 1));
        const auto length = static_cast<std::size_t>(number(copy, 13, 1));
        const bool valid = number(copy, kCopyChecked, 4) == checksum(copy, 0, kCopyChecked) &&
                           seq != 0 && seq <= kMaxSeq && kind <= 1 && length <= kMaxKeyBytes &&
                           number(copy, 14, 2) == 0 &&
                           allZero(copy.substr(kKeyAt + length, kMaxKeyBytes - length));
        // On equal sequence numbers the copy nearer the start wins.
        if (!valid || copy.substr(kKeyAt, length) != key || seq <= newest) continue;
        newest = seq;
        // Going through 32 bits brings negative values back: 0xffffffff becomes -1.
        found = SideValue{kind, static_cast<int>(static_cast<std::uint32_t>(number(copy, 8, 4)))};
    }
    return found;
}

}  // namespace fuzz
