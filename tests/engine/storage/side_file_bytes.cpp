/*
 * Builds and reads side file images byte by byte, so tests can plant or inspect one without Prefs.
 * An image starts with a sealed header and empty slots; copies are then put in, torn or resealed
 * before it is written out. Reading keeps the newest valid copy in each slot, then the newest slot
 * for a key.
 */
#include "tests/engine/storage/side_file_bytes.h"

#include <fstream>
#include <iterator>

namespace test {
namespace {

// Lowest byte first on any host: 0x01020304 is stored as 04 03 02 01.
void put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
std::uint32_t get32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the higher
    // bits.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}
// FNV-1a, 32 bits.
std::uint32_t fnv(const std::string& b, std::size_t at, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = at; i < at + n; ++i)
        h = (h ^ static_cast<unsigned char>(b[i])) * 16777619u;
    return h;
}

}  // namespace

SideFileImage::SideFileImage() : bytes_(kSize, '\0') {
    bytes_.replace(0, 8, "UPDRSETS");
    put32(bytes_, 8, 1);     // format
    put32(bytes_, 12, 127);  // slots
    put32(bytes_, 16, 64);   // bytes per copy
    resealHeader();
}

SideFileImage& SideFileImage::resealHeader() {
    // Covers bytes 0 to 19, so it must be redone after a change to them.
    put32(bytes_, 20, fnv(bytes_, 0, 20));
    return *this;
}

std::size_t SideFileImage::copyAt(int slot, int which) {
    // A 128-byte header, then two 64-byte copies per slot. Slot 2, copy 1 starts at 128 + 256 + 64
    // = 448.
    return 128 + static_cast<std::size_t>(slot) * 128 + static_cast<std::size_t>(which) * 64;
}

// The key starts at offset 16 and the checksum at 60, so a key may have at most 44 bytes.
SideFileImage& SideFileImage::put(int slot, int which, const SideCopy& c) {
    const std::size_t at = copyAt(slot, which);
    bytes_.replace(at, 64, 64, '\0');
    put32(bytes_, at, static_cast<std::uint32_t>(c.seq));
    put32(bytes_, at + 4, static_cast<std::uint32_t>(c.seq >> 32));
    put32(bytes_, at + 8, static_cast<std::uint32_t>(c.value));
    bytes_[at + 12] = static_cast<char>(c.kind);
    bytes_[at + 13] = static_cast<char>(c.key.size());
    bytes_.replace(at + 16, c.key.size(), c.key);
    return reseal(slot, which);
}

SideFileImage& SideFileImage::tear(int slot, int which) {
    // Changes the value's second byte without resealing, so the checksum no longer matches.
    bytes_[copyAt(slot, which) + 9] ^= 0x5a;
    return *this;
}

SideFileImage& SideFileImage::reseal(int slot, int which) {
    const std::size_t at = copyAt(slot, which);
    put32(bytes_, at + 60, fnv(bytes_, at, 60));
    return *this;
}

void SideFileImage::writeTo(const std::filesystem::path& file) const {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes_;
}

std::vector<SideCopy> readSideFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(in), {}};
    std::vector<SideCopy> out;
    // A missing file reads as no bytes and gives an empty list.
    if (b.size() != SideFileImage::kSize || b.compare(0, 8, "UPDRSETS") != 0) return out;
    for (int slot = 0; slot < SideFileImage::kSlots; ++slot) {
        std::optional<SideCopy> best;
        for (int which = 0; which < 2; ++which) {
            const std::size_t at = SideFileImage::copyAt(slot, which);
            const std::uint64_t seq = get32(b, at) | static_cast<std::uint64_t>(get32(b, at + 4))
                                                         << 32;
            const auto len = static_cast<std::size_t>(static_cast<unsigned char>(b[at + 13]));
            const auto kind = static_cast<unsigned char>(b[at + 12]);
            // An unused copy is all zeros and drops out by its sequence number.
            if (seq == 0 || seq > kMaxSeq || kind > 1 || len > 44 ||
                get32(b, at + 60) != fnv(b, at, 60))
                continue;
            // On equal numbers the second copy wins.
            if (best && best->seq > seq) continue;
            best = SideCopy{b.substr(at + 16, len), kind, static_cast<int>(get32(b, at + 8)), seq};
        }
        if (best) out.push_back(*best);
    }
    return out;
}

std::optional<SideCopy> sideValue(const std::filesystem::path& file, const std::string& key) {
    std::optional<SideCopy> found;
    for (SideCopy& c : readSideFile(file)) {
        // A key may appear in several slots; the highest sequence number counts.
        if (c.key == key && (!found || c.seq > found->seq)) found = std::move(c);
    }
    return found;
}

}  // namespace test
