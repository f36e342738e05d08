// FileSystem: the asset search path. Assets are named by paths relative to an asset root
// ("common/item.plist", "map/map7.tmx"); a FileSystem holds an ordered list of root folders
// and finds a name in the first root that has it. Names are checked before any disk access:
// absolute paths and ".." segments that climb out of the root are refused, so a path read
// from a data file can never reach outside the asset folders.
// Not thread-safe for mutation; const members may be called from any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"

namespace eng {

class FileSystem final {
public:
    // Starts with defaultRoots().
    FileSystem();
    explicit FileSystem(std::vector<std::filesystem::path> roots);

    // The single default root: $UPDRAFT_ASSETS when it names a folder, else "../../assets" or
    // "assets" next to the executable, else the source tree's "assets" (which may not exist).
    static std::vector<std::filesystem::path> defaultRoots();

    // Appends a root, searched after the existing ones.
    void addRoot(std::filesystem::path root);
    void setRoots(std::vector<std::filesystem::path> roots);
    const std::vector<std::filesystem::path>& roots() const { return roots_; }

    // The file of the first root that holds relPath as a regular file; nullopt when none does
    // or the path is unsafe.
    std::optional<std::filesystem::path> resolve(std::string_view relPath) const;

    // Whole file contents. Errors: "FS: <relPath>: not found in <roots>", unsafe path,
    // read failure.
    Result<std::vector<std::byte>> readBytes(std::string_view relPath) const;
    Result<std::string> readText(std::string_view relPath) const;
    // The first maxBytes of the file (all of it when shorter), with readBytes()'s errors.
    Result<std::vector<std::byte>> readHead(std::string_view relPath, std::size_t maxBytes) const;

    // Lexically normalised form of a relative asset path ("a/./b//c" -> "a/b/c",
    // "a/../b" -> "b"), or nullopt when it is empty, absolute, contains a NUL, or climbs out
    // of the root. Backslashes count as separators so Windows-written paths are checked too.
    static std::optional<std::string> normalize(std::string_view relPath);

    // The asset path of `target` written relative to the folder of the asset `baseFile`
    // ("map/map7.tmx" + "../tiles/items.tsx" -> "tiles/items.tsx"), normalised; nullopt when
    // target is absolute or the result would leave the root.
    static std::optional<std::string> siblingPath(std::string_view baseFile,
                                                  std::string_view target);

private:
    Result<std::filesystem::path> locate(std::string_view relPath) const;
    template <class Buffer>
    Result<Buffer> readWhole(std::string_view relPath,
                             std::size_t limit = static_cast<std::size_t>(-1)) const;
    std::string rootList() const;

    std::vector<std::filesystem::path> roots_;
};

}  // namespace eng
