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

// 32-bit FNV-1a of n bytes at `at`, written little-endian right after them.
void seal(std::string& b, std::size_t at, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = at; i < at + n; ++i) h = (h ^ static_cast<std::uint8_t>(b[i])) * 16777619u;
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
    if ((in.flags & kPad) != 0 && b.size() < kFileBytes) b.resize(kFileBytes, '\0');
    if ((in.flags & kSealHeader) != 0 && b.size() >= kHeaderChecked + 4) seal(b, 0, kHeaderChecked);
    for (std::size_t at = kHeaderBytes; at + kCopyBytes <= b.size(); at += kCopyBytes) {
        const bool first = (at - kHeaderBytes) / kCopyBytes % 2 == 0;
        if ((in.flags & (first ? kSealFirst : kSealSecond)) == 0) continue;
        if (!allZero(std::string_view(b).substr(at, kCopyBytes))) seal(b, at, kCopyChecked);
    }
    return in;
}

}  // namespace fuzz
