#include "engine/storage/detail/set_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "engine/storage/detail/aside_name.h"

namespace eng::detail {
namespace {

namespace fs = std::filesystem;

// A file longer than this is not read to see whether it is blank: it is no file of ours.
constexpr off_t kMaxInspected = 1 << 20;

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string sysError(const char* doing) { return std::string(doing) + ": " + std::strerror(errno); }

// Reads up to max bytes from the start of fd.
bool readAll(int fd, off_t max, std::vector<std::byte>& out) {
    out.resize(static_cast<std::size_t>(max));
    std::size_t have = 0;
    while (have < out.size()) {
        const ssize_t n =
            ::pread(fd, out.data() + have, out.size() - have, static_cast<off_t>(have));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    out.resize(have);
    return true;
}

// The file's bytes and what they are. false when it cannot be read.
bool inspect(int fd, const struct stat& st, sets::Header& header, std::string& reason) {
    if (!S_ISREG(st.st_mode)) {
        header = sets::Header::Foreign;
        reason = "not a regular file";
        return true;
    }
    if (st.st_size > kMaxInspected) {
        header = sets::Header::Foreign;
        reason = "size " + std::to_string(st.st_size) + " bytes";
        return true;
    }
    std::vector<std::byte> bytes;
    if (!readAll(fd, st.st_size, bytes)) return false;
    header = sets::readHeader(bytes, reason);
    return true;
}

bool writeHeaderTo(int fd) {
    std::array<std::byte, sets::kHeaderBytes> head{};
    sets::writeHeader(head);
    // One write: a kill leaves the header whole or not there (a blank file, made again).
    return ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
}

SetFile::Opened outcome(SetFile::Outcome o, std::string reason, std::string warning) {
    SetFile::Opened out;
    out.outcome = o;
    out.reason = std::move(reason);
    out.warning = std::move(warning);
    return out;
}

// Moves a foreign file aside and says so. Empty when that failed (reason set).
std::string moveAside(const fs::path& path, const std::string& why, std::string& reason) {
    const fs::path target = asideName(path);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        reason = path.string() + ": " + why + "; cannot move it aside: " + ec.message();
        return {};
    }
    return path.string() + ": " + why + "; moved aside to " + target.filename().string() +
           ", starting a fresh one";
}

}  // namespace

fs::path SetFile::pathFor(const fs::path& store) { return store.string() + "-sets"; }

SetFile::Opened SetFile::open(const fs::path& path, bool create) {
    std::string warning;
    // A few turns: a foreign file moved aside, or the file replaced by another process between
    // opening and locking it, is met again under the same name.
    for (int turn = 0; turn < 3; ++turn) {
        const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
        Fd fd(::open(path.c_str(), flags, 0600));
        if (fd.get() < 0 && errno == ENOENT) return outcome(Outcome::Missing, {}, warning);
        const bool notAFile = fd.get() < 0 && (errno == EISDIR || errno == ELOOP);
        if (fd.get() < 0 && !notAFile)
            return outcome(Outcome::Unavailable, sysError("cannot open"), warning);
        if (!notAFile && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                return outcome(Outcome::Busy, "held by another process", warning);
            return outcome(Outcome::Unavailable, sysError("cannot lock"), warning);
        }
        struct stat st {};
        struct stat named {};
        if (!notAFile && ::fstat(fd.get(), &st) != 0)
            return outcome(Outcome::Unavailable, sysError("cannot inspect"), warning);
        // Deleted or replaced since it was opened (its holder closing): take the one there now.
        if (!notAFile && (::lstat(path.c_str(), &named) != 0 || named.st_ino != st.st_ino ||
                          named.st_dev != st.st_dev))
            continue;

        sets::Header header = sets::Header::Foreign;
        std::string why = "not a regular file";
        if (!notAFile && !inspect(fd.get(), st, header, why))
            return outcome(Outcome::Unavailable, sysError("cannot read"), warning);
        if (header == sets::Header::Foreign) {
            std::string reason;
            warning = moveAside(path, why, reason);
            if (warning.empty()) return outcome(Outcome::Unavailable, reason, reason);
            if (!create) return outcome(Outcome::Missing, {}, warning);
            continue;
        }
        // A blank file longer than ours would keep its length once in use, and the next open
        // would take it for a foreign file and move it aside with the values it holds.
        if (header == sets::Header::Blank && st.st_size > static_cast<off_t>(sets::kFileBytes) &&
            ::ftruncate(fd.get(), static_cast<off_t>(sets::kFileBytes)) != 0)
            return outcome(Outcome::Unavailable, sysError("cannot shorten"), warning);
        if (const int e = ::posix_fallocate(fd.get(), 0, sets::kFileBytes); e != 0) {
            // A file that never held anything goes again rather than lie about in the folder.
            if (header == sets::Header::Blank) ::unlink(path.c_str());
            return outcome(Outcome::Unavailable,
                           std::string("cannot allocate: ") + std::strerror(e), warning);
        }
        if (header == sets::Header::Blank) {
            ::fchmod(fd.get(), 0600);  // exact, whatever the umask
            if (!writeHeaderTo(fd.get()))
                return outcome(Outcome::Unavailable, sysError("cannot write"), warning);
        }
        void* map =
            ::mmap(nullptr, sets::kFileBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
        if (map == MAP_FAILED)
            return outcome(Outcome::Unavailable, sysError("cannot map"), warning);
        Opened out = outcome(Outcome::Opened, {}, warning);
        out.file =
            std::make_unique<SetFile>(Key{}, path, fd.release(), static_cast<std::byte*>(map));
        return out;
    }
    return outcome(Outcome::Unavailable, "replaced again and again while being opened", warning);
}

SetFile::AsIs SetFile::read(const fs::path& path) {
    AsIs out;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) {
        if (errno != ENOENT) out.reason = sysError("cannot open");
        return out;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        out.reason = sysError("cannot inspect");
        return out;
    }
    sets::Header header = sets::Header::Foreign;
    if (!inspect(fd.get(), st, header, out.reason)) {
        out.reason = sysError("cannot read");
        return out;
    }
    if (header == sets::Header::Blank) {
        out.contents.emplace();
    } else if (header == sets::Header::Ours) {
        std::vector<std::byte> bytes;
        if (!readAll(fd.get(), sets::kFileBytes, bytes)) {
            out.reason = sysError("cannot read");
            return out;
        }
        out.contents = sets::readSlots(bytes);
    }
    return out;
}

SetFile::SetFile(Key, fs::path path, int fd, std::byte* map)
    : path_(std::move(path)), fd_(fd), map_(map) {}

SetFile::~SetFile() {
    ::munmap(map_, sets::kFileBytes);
    ::close(fd_);
}

void SetFile::clear() {
    std::fill(map_ + sets::kHeaderBytes, map_ + sets::kFileBytes, std::byte{0});
}

bool SetFile::sync() { return ::msync(map_, sets::kFileBytes, MS_SYNC) == 0; }

void SetFile::remove() { ::unlink(path_.c_str()); }

}  // namespace eng::detail
