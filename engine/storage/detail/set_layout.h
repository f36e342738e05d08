// The byte layout of the store's side file (prefs.sqlite3-sets; docs/formats.md, "Settings
// store"): a header, then fixed slots, each holding one key's latest value in two copies that
// are written in turn. Every copy carries its own checksum and a sequence number, so a write
// torn by a kill or a power cut leaves the copy before it readable, and the newest valid copy
// wins. Pure functions over bytes, little-endian on every machine. Used only by engine/storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/detail/prefs_db.h"

namespace eng::detail::sets {

constexpr std::uint32_t kFormat = 1;
constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kCopyBytes = 64;
constexpr std::size_t kSlotBytes = 2 * kCopyBytes;
constexpr std::size_t kSlots = 127;
// Four pages; a slot's two copies never straddle a 512-byte sector.
constexpr std::size_t kFileBytes = kHeaderBytes + kSlots * kSlotBytes;
constexpr std::size_t kMaxKeyBytes = 44;
// The largest valid sequence number: the store keeps its mark of them (prefs_sets.applied) as
// a signed 64-bit integer. A copy numbered above it is damaged.
constexpr std::uint64_t kMaxSeq = 0x7fff'ffff'ffff'ffff;
// A session whose numbers would start above this starts them over at 1 (Prefs does it once the
// store has every value): only a damaged or hostile file or mark gets here, and numbering on
// from it could pass kMaxSeq, or wrap to 0, which reads as blank.
constexpr std::uint64_t kRestartAbove = kMaxSeq / 2;

static_assert(kFileBytes == 16384);

using Bytes = std::span<const std::byte>;
using CopyBytes = std::span<std::byte, kCopyBytes>;

// One key's value as a slot copy holds it.
struct SlotValue {
    std::string key;
    PrefKind kind = PrefKind::Int;
    int value = 0;
    std::uint64_t seq = 0;  // 1 to kMaxSeq; later sets have larger numbers
};

// Writes this format's header into the first kHeaderBytes of out.
void writeHeader(std::span<std::byte, kHeaderBytes> out);

enum class Header {
    Ours,     // this format
    Blank,    // all zero: a file whose creation was cut short
    Foreign,  // anything else (reason says what)
};
// Judges a whole file's bytes: its size and header.
Header readHeader(Bytes file, std::string& reason);

// Encodes one copy. key.size() <= kMaxKeyBytes. No allocation, no system call.
void writeCopy(CopyBytes out, std::string_view key, PrefKind kind, int value, std::uint64_t seq);

enum class Copy { Blank, Valid, Invalid };
// Decodes one copy; out is set only for a valid one.
Copy readCopy(std::span<const std::byte, kCopyBytes> in, SlotValue& out);

// What a file (of this format) holds: the newest valid copy of every key.
struct Contents {
    std::vector<SlotValue> values;  // one per key, newest sequence number
    std::uint64_t maxSeq = 0;       // the largest sequence number of any valid copy
    int unreadable = 0;             // slots whose copies are neither blank nor valid
};
Contents readSlots(Bytes file);

// Where slot's copy `which` (0 or 1) starts in the file.
constexpr std::size_t copyOffset(std::size_t slot, int which) {
    return kHeaderBytes + slot * kSlotBytes + static_cast<std::size_t>(which) * kCopyBytes;
}

}  // namespace eng::detail::sets
