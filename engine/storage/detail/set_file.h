// SetFile: the store's side file (prefs.sqlite3-sets, layout in set_layout.h), held by one
// process at a time (flock) and mapped shared, so that plain stores into the mapping outlive
// the process: the kernel's page cache keeps them and writes them out. The whole file is
// allocated when it is made (posix_fallocate), so a store into the mapping can never meet a
// full disk (which would be a SIGBUS). Used only by engine/storage.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/storage/detail/set_layout.h"

namespace eng::detail {

class SetFile final {
public:
    enum class Outcome {
        Opened,       // locked and mapped: file is set
        Busy,         // another process holds it
        Missing,      // there is none and none was to be made
        Unavailable,  // it cannot be made, opened, locked or mapped here (reason says why)
    };
    struct Opened {
        std::unique_ptr<SetFile> file;
        Outcome outcome = Outcome::Unavailable;
        std::string reason;
        // For the player: a foreign file was moved aside (empty when nothing was wrong).
        std::string warning;
    };

    // The side file of a store file.
    static std::filesystem::path pathFor(const std::filesystem::path& store);
    // Opens, locks and maps path; creates it (mode 0600) when missing and create is set. A file
    // that is not ours is moved aside (path.broken-<UTC timestamp>) and replaced.
    static Opened open(const std::filesystem::path& path, bool create);

    // A file as it is, read without a lock and changing nothing: for a store opened read-only
    // or a side file that another process holds. Nothing when it is missing; reason is set
    // when something is there that is not ours.
    struct AsIs {
        std::optional<sets::Contents> contents;
        std::string reason;
    };
    static AsIs read(const std::filesystem::path& path);

    // Unmaps and closes (the lock goes with it); the file stays.
    ~SetFile();
    SetFile(const SetFile&) = delete;
    SetFile& operator=(const SetFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The mapped file.
    sets::Bytes bytes() const { return {map_, sets::kFileBytes}; }
    // Slot's copy `which` (0 or 1), in the mapping.
    sets::CopyBytes copy(std::size_t slot, int which) {
        return sets::CopyBytes(map_ + sets::copyOffset(slot, which), sets::kCopyBytes);
    }
    // Blanks every slot (the header stays).
    void clear();
    // Waits until the mapped bytes are on the disk. False when that failed.
    bool sync();
    // Deletes the file (while still holding it, so nobody takes it over half-way).
    void remove();

private:
    struct Key {};

public:
    SetFile(Key, std::filesystem::path path, int fd, std::byte* map);

private:
    std::filesystem::path path_;
    int fd_;
    std::byte* map_;
};

}  // namespace eng::detail
