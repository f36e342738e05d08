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

// Largest files read whole, by kind: generous for what the game ships (its largest text file
// is under 64 KiB, its largest picture under 1 MiB) while a hostile file cannot take the
// memory of the machine.
inline constexpr std::size_t kMaxTextAssetBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxBinaryAssetBytes = std::size_t{64} << 20;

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
    // or the path is unsafe. A name that exists but is no regular file is passed over.
    std::optional<std::filesystem::path> resolve(std::string_view relPath) const;

    // Whole file contents, refused before reading when the file is larger than maxBytes.
    // Errors: "FS: <relPath>: not found in <roots>", "is a named pipe, not a regular file"
    // (or a folder, a device, ...) and "is a loop of symbolic links" for a name that exists
    // only as such, unsafe path, too large, read failure.
    Result<std::vector<std::byte>> readBytes(std::string_view relPath,
                                             std::size_t maxBytes = kMaxBinaryAssetBytes) const;
    Result<std::string> readText(std::string_view relPath,
                                 std::size_t maxBytes = kMaxTextAssetBytes) const;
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
    // The file's first `limit` bytes when `cut`, else the whole file if it holds at most
    // `limit` bytes.
    template <class Buffer>
    Result<Buffer> readWhole(std::string_view relPath, std::size_t limit, bool cut) const;
    Error notFound(std::string_view relPath, std::string_view oddity) const;
    std::string rootList() const;

    std::vector<std::filesystem::path> roots_;
};

}  // namespace eng
