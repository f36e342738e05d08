// A disk that fills up, for the settings store's tests: an SQLite VFS over the system's own
// that gives every file growth out of one budget of bytes, answers SQLITE_FULL (errno ENOSPC)
// when a write, a truncation upwards or the -shm index would need more than is left, and takes
// bytes back when files shrink or go. While it lives it is SQLite's default VFS, so
// Prefs::open uses it without knowing.
#pragma once

#include <cstdint>

namespace test {

class FullDiskVfs {
public:
    explicit FullDiskVfs(std::int64_t freeBytes);
    ~FullDiskVfs();
    FullDiskVfs(const FullDiskVfs&) = delete;
    FullDiskVfs& operator=(const FullDiskVfs&) = delete;

    void setFree(std::int64_t bytes);
    std::int64_t freeBytes() const;
    // Writes refused for lack of room so far.
    int refusals() const;
};

}  // namespace test
