// The store's side file (prefs.sqlite3-sets) as docs/formats.md lays it out, written and read
// here on its own, so that tests hold the store to the documented bytes: images to leave
// beside a store, and the newest copies found in a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct SideCopy {
    std::string key;
    int kind = 0;  // 0 integer, 1 boolean
    int value = 0;
    std::uint64_t seq = 0;
};

// The largest valid sequence number (the store's mark is a signed 64-bit integer).
inline constexpr std::uint64_t kMaxSeq = 0x7fff'ffff'ffff'ffff;

class SideFileImage {
public:
    static constexpr std::size_t kSize = 16384;
    static constexpr int kSlots = 127;

    SideFileImage();  // the header and every slot blank

    // Slot's copy `which` (0 or 1) holds c, checksum and all.
    SideFileImage& put(int slot, int which, const SideCopy& c);
    // Flips a byte inside the copy, as a write cut short leaves it.
    SideFileImage& tear(int slot, int which);
    // Recomputes the copy's checksum over whatever its bytes now say.
    SideFileImage& reseal(int slot, int which);
    // Recomputes the header's checksum likewise.
    SideFileImage& resealHeader();
    std::string& bytes() { return bytes_; }
    void writeTo(const std::filesystem::path& file) const;

    static std::size_t copyAt(int slot, int which);

private:
    std::string bytes_;
};

// The newest valid copy of each slot in the file's bytes (empty when the header is not ours).
std::vector<SideCopy> readSideFile(const std::filesystem::path& file);
std::optional<SideCopy> sideValue(const std::filesystem::path& file, const std::string& key);

}  // namespace test
