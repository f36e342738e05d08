#include "engine/assets/file_system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTag = "FS";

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

void FileSystem::addRoot(fs::path root) {
    roots_.push_back(std::move(root));
}

void FileSystem::setRoots(std::vector<fs::path> roots) {
    roots_ = std::move(roots);
}

std::optional<std::string> FileSystem::normalize(std::string_view relPath) {
    if (relPath.empty() || isAbsoluteName(relPath)) return std::nullopt;
    if (relPath.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= relPath.size()) {
        size_t end = relPath.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relPath.size();
        std::string_view seg = relPath.substr(start, end - start);
        if (seg == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = end + 1;
    }
    if (parts.empty()) return std::nullopt;
    std::string out;
    for (std::string_view seg : parts) {
        if (!out.empty()) out.push_back('/');
        out.append(seg);
    }
    // "a/../C:x" folds to "C:x": a drive path once more, and no name this function may give.
    if (isAbsoluteName(out)) return std::nullopt;
    return out;
}

std::optional<std::string> FileSystem::siblingPath(std::string_view baseFile,
                                                   std::string_view target) {
    if (target.empty() || isAbsoluteName(target)) return std::nullopt;
    size_t slash = baseFile.find_last_of("/\\");
    if (slash == std::string_view::npos) return normalize(target);
    std::string joined(baseFile.substr(0, slash + 1));
    joined.append(target);
    return normalize(joined);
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
    for (const fs::path& root : roots_) {
        fs::path candidate = root / *norm;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return makeError(kTag, relPath, "not found in " + rootList());
}

std::optional<fs::path> FileSystem::resolve(std::string_view relPath) const {
    auto found = locate(relPath);
    if (!found) return std::nullopt;
    return std::move(found).value();
}

Result<std::vector<std::byte>> FileSystem::readBytes(std::string_view relPath) const {
    auto found = locate(relPath);
    if (!found) return found.error();
    std::ifstream in(found.value(), std::ios::binary);
    if (!in) return makeError(kTag, relPath, std::string("cannot open: ") + std::strerror(errno));
    std::vector<std::byte> bytes;
    char buf[64 * 1024];
    while (in) {
        in.read(buf, sizeof buf);
        auto got = static_cast<size_t>(in.gcount());
        const auto* first = reinterpret_cast<const std::byte*>(buf);
        bytes.insert(bytes.end(), first, first + got);
    }
    if (in.bad()) return makeError(kTag, relPath, "read failed");
    log::debug(kTag, log::format("%s: %zu bytes", found.value().string().c_str(), bytes.size()));
    return bytes;
}

Result<std::string> FileSystem::readText(std::string_view relPath) const {
    auto bytes = readBytes(relPath);
    if (!bytes) return bytes.error();
    const auto& b = bytes.value();
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

}  // namespace eng
