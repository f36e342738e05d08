#include "engine/storage/detail/set_layout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace eng::detail::sets {
namespace {

constexpr std::array<char, 8> kMagic = {'U', 'P', 'D', 'R', 'S', 'E', 'T', 'S'};
constexpr std::size_t kHeaderChecked = 20;  // magic, format, slots, copy size
constexpr std::size_t kCopyChecked = 60;    // everything before the checksum
constexpr std::size_t kKeyAt = 16;

void put32(std::byte* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::byte>(v >> (8 * i));
}
void put64(std::byte* at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::byte>(v >> (8 * i));
}
std::uint32_t get32(const std::byte* at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return v;
}
std::uint64_t get64(const std::byte* at) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return v;
}

// FNV-1a, 32 bits: no table to bring into the cache, which a set on a cold cache would pay
// for more than for the hashing itself.
std::uint32_t checksum(const std::byte* at, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<std::uint32_t>(at[i])) * 16777619u;
    return h;
}

bool allZero(Bytes bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

}  // namespace

void writeHeader(std::span<std::byte, kHeaderBytes> out) {
    std::fill(out.begin(), out.end(), std::byte{0});
    std::memcpy(out.data(), kMagic.data(), kMagic.size());
    put32(out.data() + 8, kFormat);
    put32(out.data() + 12, static_cast<std::uint32_t>(kSlots));
    put32(out.data() + 16, static_cast<std::uint32_t>(kCopyBytes));
    put32(out.data() + 20, checksum(out.data(), kHeaderChecked));
}

Header readHeader(Bytes file, std::string& reason) {
    if (file.size() != kFileBytes) {
        if (allZero(file)) return Header::Blank;
        reason = "size " + std::to_string(file.size()) + " bytes instead of " +
                 std::to_string(kFileBytes);
        return Header::Foreign;
    }
    const Bytes head = file.first(kHeaderBytes);
    if (allZero(head)) return Header::Blank;
    if (std::memcmp(head.data(), kMagic.data(), kMagic.size()) != 0) {
        reason = "not a side file of this store (no magic)";
        return Header::Foreign;
    }
    if (get32(head.data() + 20) != checksum(head.data(), kHeaderChecked)) {
        reason = "a damaged header";
        return Header::Foreign;
    }
    const std::uint32_t format = get32(head.data() + 8);
    if (format != kFormat || get32(head.data() + 12) != kSlots ||
        get32(head.data() + 16) != kCopyBytes) {
        reason = "format " + std::to_string(format) + " (this program reads " +
                 std::to_string(kFormat) + ")";
        return Header::Foreign;
    }
    return Header::Ours;
}

void writeCopy(CopyBytes out, std::string_view key, PrefKind kind, int value, std::uint64_t seq) {
    std::array<std::byte, kCopyBytes> c{};
    put64(c.data(), seq);
    put32(c.data() + 8, static_cast<std::uint32_t>(value));
    c[12] = static_cast<std::byte>(kind);
    c[13] = static_cast<std::byte>(key.size());
    std::memcpy(c.data() + kKeyAt, key.data(), key.size());
    put32(c.data() + kCopyChecked, checksum(c.data(), kCopyChecked));
    // One copy of a finished image: the bytes in the file are only ever a whole old copy, a
    // whole new one, or (when torn) a mix the checksum refuses.
    std::memcpy(out.data(), c.data(), c.size());
}

Copy readCopy(std::span<const std::byte, kCopyBytes> in, SlotValue& out) {
    if (allZero(in)) return Copy::Blank;
    const std::byte* c = in.data();
    const std::uint64_t seq = get64(c);
    const auto kind = static_cast<unsigned>(c[12]);
    const auto keyLen = static_cast<std::size_t>(c[13]);
    const bool sound = get32(c + kCopyChecked) == checksum(c, kCopyChecked) && seq != 0 &&
                       seq <= kMaxSeq && kind <= 1 && keyLen <= kMaxKeyBytes &&
                       c[14] == std::byte{0} && c[15] == std::byte{0} &&
                       allZero(in.subspan(kKeyAt + keyLen, kMaxKeyBytes - keyLen));
    if (!sound) return Copy::Invalid;
    out.key.assign(reinterpret_cast<const char*>(c + kKeyAt), keyLen);
    out.kind = static_cast<PrefKind>(kind);
    out.value = static_cast<int>(get32(c + 8));
    out.seq = seq;
    return Copy::Valid;
}

Contents readSlots(Bytes file) {
    Contents out;
    if (file.size() != kFileBytes) return out;
    std::map<std::string, SlotValue, std::less<>> newest;
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        SlotValue best;
        int blank = 0;
        for (int which = 0; which < 2; ++which) {
            SlotValue v;
            const Copy c = readCopy(file.subspan(copyOffset(slot, which)).first<kCopyBytes>(), v);
            if (c == Copy::Blank) ++blank;
            if (c == Copy::Valid && v.seq > best.seq) best = std::move(v);
        }
        if (best.seq == 0) {
            // One torn copy beside a blank one is a first write cut short, not damage.
            if (blank == 0) ++out.unreadable;
            continue;
        }
        out.maxSeq = std::max(out.maxSeq, best.seq);
        // A key met in two slots (an earlier session's slot not yet blanked on disk when the
        // power went): the newer copy is the later value.
        auto [it, fresh] = newest.try_emplace(best.key, best);
        if (!fresh && best.seq > it->second.seq) it->second = best;
    }
    for (auto& [key, v] : newest) out.values.push_back(std::move(v));
    return out;
}

}  // namespace eng::detail::sets
