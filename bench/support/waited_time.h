// The time a thread spends waiting (for a sync, a lock, I/O): wall time minus what it spent on
// the CPU and queued for it (/proc/thread-self/schedstat), so that a loaded machine's
// preemption, which delays a thread without it waiting for anything, is not counted.
#pragma once

#include <chrono>
#include <cstdint>

namespace bench {

// The clock of one thread: make it on the thread it measures.
class SchedClock {
public:
    SchedClock();
    ~SchedClock();
    SchedClock(const SchedClock&) = delete;
    SchedClock& operator=(const SchedClock&) = delete;
    // Nanoseconds this thread has spent on the CPU and waiting in the run queue. No allocation.
    std::uint64_t scheduledNs() const;

private:
    int fd_;
};

// Times one stretch of the thread: its wall time and the part of it spent waiting.
class WaitWatch {
public:
    explicit WaitWatch(const SchedClock& clock)
        : clock_(clock), wall0_(std::chrono::steady_clock::now()), sched0_(clock.scheduledNs()) {}
    // Nanoseconds since construction, and of them the ones neither on the CPU nor queued.
    double wallNs() const;
    double waitedNs() const;

private:
    const SchedClock& clock_;
    std::chrono::steady_clock::time_point wall0_;
    std::uint64_t sched0_;
};

}  // namespace bench
