/*
 * Holds an exclusive flock on a file from construction to destruction.
 */
#include "tests/engine/storage/held_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace test {

HeldLock::HeldLock(const std::filesystem::path& file)
    : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    // LOCK_NB fails at once if the lock is taken, leaving held_ false.
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

HeldLock::~HeldLock() {
    // Closing drops the lock; the file stays.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace test
