#include "engine/assets/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/core/log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTag = "FS";
constexpr std::string_view kLinkLoop = "is a loop of symbolic links";

// What a name that exists is when it is not a regular file.
std::string notARegularFile(mode_t mode) {
    const char* what = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a named pipe"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "a special file";
    return std::string("is ") + what + ", not a regular file";
}

Error tooLarge(std::string_view relPath, std::uint64_t size, std::size_t limit) {
    return makeError(kTag, relPath,
                     "is " + std::to_string(size) + " bytes, above the limit of " +
                         std::to_string(limit) + " bytes for this kind of file");
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

std::optional<fs::path> executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe.parent_path();
}

bool isAbsoluteName(std::string_view p) {
    if (!p.empty() && (p.front() == '/' || p.front() == '\\')) return true;
    // "C:..." is a drive path on Windows; no asset name starts like that.
    return p.size() >= 2 && p[1] == ':' &&
           ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

}  // namespace

FileSystem::FileSystem() : roots_(defaultRoots()) {}

FileSystem::FileSystem(std::vector<fs::path> roots) : roots_(std::move(roots)) {}

std::vector<fs::path> FileSystem::defaultRoots() {
    if (const char* env = std::getenv("UPDRAFT_ASSETS"); env != nullptr && *env != '\0') {
        if (isDirectory(env)) return {fs::path(env)};
        log::warn(kTag, std::string("UPDRAFT_ASSETS=") + env + " is not a folder; ignored");
    }
    if (auto dir = executableDir()) {
        for (const char* rel : {"../../assets", "assets"}) {
            fs::path candidate = (*dir / rel).lexically_normal();
            if (isDirectory(candidate)) return {candidate};
        }
    }
#ifdef UPDRAFT_SOURCE_DIR
    return {fs::path(UPDRAFT_SOURCE_DIR) / "assets"};
#else
    return {fs::path("assets")};
#endif
}

void FileSystem::addRoot(fs::path root) { roots_.push_back(std::move(root)); }

void FileSystem::setRoots(std::vector<fs::path> roots) { roots_ = std::move(roots); }

namespace {

// Calls step(segment) for each segment of `part` between '/' or '\\' separators (empty ones
// included), stopping when it returns false; false then.
template <class Step>
bool eachSegment(std::string_view part, Step&& step) {
    size_t start = 0;
    while (start <= part.size()) {
        size_t end = start;
        while (end < part.size() && part[end] != '/' && part[end] != '\\') ++end;
        if (!step(part.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

// Appends the segments of `part` to `out` ("a/b" form), folding "." and "..". False when a
// ".." climbs above the start.
bool appendSegments(std::string_view part, std::string& out) {
    return eachSegment(part, [&out](std::string_view seg) {
        if (seg == "..") {
            if (out.empty()) return false;
            size_t slash = out.rfind('/');
            out.resize(slash == std::string::npos ? 0 : slash);
        } else if (!seg.empty() && seg != ".") {
            if (!out.empty()) out.push_back('/');
            out.append(seg);
        }
        return true;
    });
}

// Number of segments head + tail keeps after folding, or -1 when a ".." climbs above the
// start: the common refusal of an image outside the root costs no allocation.
int foldedDepth(std::string_view head, std::string_view tail) {
    int depth = 0;
    const auto fold = [&depth](std::string_view seg) {
        if (seg == "..") {
            if (depth == 0) return false;
            --depth;
        } else if (!seg.empty() && seg != ".") {
            ++depth;
        }
        return true;
    };
    for (std::string_view part : {head, tail}) {
        if (!eachSegment(part, fold)) return -1;
    }
    return depth;
}

// normalize() of the concatenation head + tail, where head is empty or ends with a separator
// (so no segment spans the two).
std::optional<std::string> normalizeJoined(std::string_view head, std::string_view tail) {
    // The joined name starts like head (a head of one character is a lone separator).
    std::string_view first = head.empty() ? tail : head;
    if (first.empty() || isAbsoluteName(first)) return std::nullopt;
    if (foldedDepth(head, tail) <= 0) return std::nullopt;
    if (head.find('\0') != std::string_view::npos || tail.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string out;
    if (!appendSegments(head, out) || !appendSegments(tail, out)) return std::nullopt;
    if (out.empty()) return std::nullopt;
    // "a/../C:x" folds to "C:x": a drive path once more, and no name this function may give.
    if (isAbsoluteName(out)) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> FileSystem::normalize(std::string_view relPath) {
    return normalizeJoined({}, relPath);
}

std::optional<std::string> FileSystem::siblingPath(std::string_view baseFile,
                                                   std::string_view target) {
    if (target.empty() || isAbsoluteName(target)) return std::nullopt;
    size_t dirLength = baseFile.size();  // up to and with the last separator
    while (dirLength > 0 && baseFile[dirLength - 1] != '/' && baseFile[dirLength - 1] != '\\')
        --dirLength;
    if (dirLength == 0) return normalize(target);
    return normalizeJoined(baseFile.substr(0, dirLength), target);
}

Error FileSystem::notFound(std::string_view relPath, std::string_view oddity) const {
    if (!oddity.empty()) return makeError(kTag, relPath, oddity);
    return makeError(kTag, relPath, "not found in " + rootList());
}

std::string FileSystem::rootList() const {
    std::string s = "[";
    for (size_t i = 0; i < roots_.size(); ++i) {
        if (i > 0) s.append(", ");
        s.append(roots_[i].string());
    }
    return s.append("]");
}

Result<fs::path> FileSystem::locate(std::string_view relPath) const {
    auto norm = normalize(relPath);
    if (!norm) {
        return makeError(kTag, relPath,
                         "unsafe asset path (must be relative and stay inside the asset root)");
    }
    std::string oddity;  // why the first name that exists but is no file was passed over
    for (const fs::path& root : roots_) {
        fs::path candidate = root / *norm;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0) {
            if (S_ISREG(st.st_mode)) return candidate;
            if (oddity.empty()) oddity = notARegularFile(st.st_mode);
        } else if (errno == ELOOP && oddity.empty()) {
            oddity = kLinkLoop;
        }
    }
    return notFound(relPath, oddity);
}

std::optional<fs::path> FileSystem::resolve(std::string_view relPath) const {
    auto found = locate(relPath);
    if (!found) return std::nullopt;
    return std::move(found).value();
}

namespace {

// Reads an open regular file of `size` bytes (as fstat saw it) into `out`, which holds bytes
// or chars, up to `limit` bytes; less when it shrank meanwhile. False on a read error.
template <class Buffer>
bool readAll(int fd, std::size_t size, std::size_t limit, Buffer& out) {
    size = std::min(size, limit);
    out.resize(size);
    std::size_t got = 0;
    while (true) {
        // The file's size is known: no extra read to see the end. A file that reports no size
        // (as some special files do) is read to its end.
        if (got == size && size > 0) break;
        if (got == limit) break;
        if (got == out.size()) out.resize(std::min(out.size() + 4096, limit));
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// One open + fstat + read per file: the first root holding a regular file under the name wins,
// as locate() decides, without a separate stat per root.
template <class Buffer>
Result<Buffer> FileSystem::readWhole(std::string_view relPath, std::size_t limit, bool cut) const {
    auto norm = normalize(relPath);
    if (!norm) {
        return makeError(kTag, relPath,
                         "unsafe asset path (must be relative and stay inside the asset root)");
    }
    std::string path;
    std::string oddity;  // why the first name that exists but is no file was passed over
    for (const fs::path& root : roots_) {
        const std::string& base = root.native();
        path.assign(base);
        if (!path.empty() && path.back() != '/') path.push_back('/');
        path.append(*norm);
        // Non-blocking, so a FIFO under an asset name cannot stall the open; reads of regular
        // files ignore the flag.
        Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
        if (f.fd < 0) {
            const int err = errno;
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                return makeError(kTag, relPath, std::string("cannot open: ") + std::strerror(err));
            if (err == ELOOP && oddity.empty()) oddity = kLinkLoop;
            continue;
        }
        struct stat st {};
        if (::fstat(f.fd, &st) != 0) continue;
        if (!S_ISREG(st.st_mode)) {
            if (oddity.empty()) oddity = notARegularFile(st.st_mode);
            continue;
        }
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (!cut && size > limit) return tooLarge(relPath, size, limit);
        Buffer out;
        if (!readAll(f.fd, static_cast<std::size_t>(std::min<std::uint64_t>(size, limit)),
                     cut ? limit : limit + 1, out))
            return makeError(kTag, relPath, "read failed");
        // A file that grew past the limit while it was read.
        if (!cut && out.size() > limit) return tooLarge(relPath, out.size(), limit);
        if (log::debugEnabled())
            log::debug(kTag, log::format("%s: %zu bytes", path.c_str(), out.size()));
        return out;
    }
    return notFound(relPath, oddity);
}

Result<std::vector<std::byte>> FileSystem::readBytes(std::string_view relPath,
                                                     std::size_t maxBytes) const {
    return readWhole<std::vector<std::byte>>(relPath, maxBytes, false);
}

Result<std::string> FileSystem::readText(std::string_view relPath, std::size_t maxBytes) const {
    return readWhole<std::string>(relPath, maxBytes, false);
}

Result<std::vector<std::byte>> FileSystem::readHead(std::string_view relPath,
                                                    std::size_t maxBytes) const {
    return readWhole<std::vector<std::byte>>(relPath, maxBytes, true);
}

}  // namespace eng
