// The settings store's side file (prefs.sqlite3-sets) as a prefs input carries it: a flags
// byte, then the file's bytes. Checksums are what random mutation almost never gets right, so
// the flags can seal the header or either copy of every slot after mutation, and a short input
// can stand for a whole 16 KiB file padded with zeros: the fuzzer then reaches past the checks
// into what valid-looking copies hold (keys, kinds, sequence numbers), and torn copies stay
// wherever a flag leaves them unsealed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

struct SideFileInput {
    // Flag bits of the first byte.
    static constexpr std::uint8_t kPad = 1;            // zeros up to the file's 16384 bytes
    static constexpr std::uint8_t kSealHeader = 2;     // the header's checksum made right
    static constexpr std::uint8_t kSealFirst = 4;      // every slot's copy 0 (if not all zero)
    static constexpr std::uint8_t kSealSecond = 8;     // every slot's copy 1 (if not all zero)
    static constexpr std::uint8_t kQuietMoments = 16;  // the first open has no store thread

    std::string bytes;  // the file as written next to the store
    std::uint8_t flags = 0;

    // section: what follows the side file's marker in the input.
    static SideFileInput decode(std::string_view section);
};

// A key's latest value in a side file's bytes, read on its own as docs/formats.md lays the
// slots out: its valid copy with the largest sequence number, whatever the file's size and
// header. Nothing when it has none.
struct SideValue {
    int kind = 0;  // 0 integer, 1 boolean
    int value = 0;
};
std::optional<SideValue> newestCopy(std::string_view file, std::string_view key);

}  // namespace fuzz
