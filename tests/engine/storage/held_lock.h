// A file locked (flock) the way another process of ours holds the store's side file: the lock
// belongs to this open file, so the store's own open of the same file finds it taken.
#pragma once

#include <filesystem>

namespace test {

class HeldLock {
public:
    explicit HeldLock(const std::filesystem::path& file);  // created empty when missing
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace test
