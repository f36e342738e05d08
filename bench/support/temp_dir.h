// TempDir: a fresh folder under the system's temporary folder, removed with everything in it
// when the object goes. The benchmarks keep the real on-disk settings store there.
#pragma once

#include <filesystem>

namespace bench {

class TempDir final {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when no folder could be made.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace bench
