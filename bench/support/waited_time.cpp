/*
 * Adds a thread's CPU time to its run-queue time; the growth of that sum, taken from the growth of
 * steady wall time, is what leaves the waiting. One descriptor, opened at construction, serves
 * each reading.
 */
#include "bench/support/waited_time.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace bench {

SchedClock::SchedClock() : fd_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}

SchedClock::~SchedClock() {
    if (fd_ >= 0) ::close(fd_);
}

std::uint64_t SchedClock::scheduledNs() const {
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    std::uint64_t queued = 0;
    char buf[96];
    // Offset 0 rereads the file from its start; without a descriptor the queued part stays 0.
    const ssize_t n = fd_ >= 0 ? ::pread(fd_, buf, sizeof buf - 1, 0) : -1;
    if (n > 0) {
        buf[n] = '\0';
        char* end = nullptr;
        std::strtoull(buf, &end, 10);  // time on the CPU: the clock above has it
        queued = std::strtoull(end, nullptr, 10);
    }
    return static_cast<std::uint64_t>(cpu.tv_sec) * 1'000'000'000ull +
           static_cast<std::uint64_t>(cpu.tv_nsec) + queued;
}

double WaitWatch::wallNs() const {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - wall0_)
        .count();
}

double WaitWatch::waitedNs() const {
    const double wall = wallNs();
    // With 10 ms of wall time and 4 ms scheduled, 6 ms were waited.
    return wall - static_cast<double>(clock_.scheduledNs() - sched0_);
}

}  // namespace bench
