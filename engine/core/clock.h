// Time sources. The stage advances in fixed frame steps; where the steps come from is the
// back end's business: a RealClock paces a window, a VirtualClock lets tests and headless runs
// execute many frames in microseconds. WallClock is what random helpers read as "the time of
// day"; it is injectable so recorded sessions replay exactly.
#pragma once

#include <cstdint>

namespace eng {

// Monotonic seconds.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class RealClock final : public Clock {
public:
    double now() const override;
};

class VirtualClock final : public Clock {
public:
    double now() const override { return t_; }
    void advance(double seconds) { t_ += seconds; }

private:
    double t_ = 0;
};

// Seconds and microseconds since the epoch, like gettimeofday.
struct WallTime {
    std::int64_t seconds = 0;
    std::int64_t microseconds = 0;
};

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual WallTime now() = 0;
};

class SystemWallClock final : public WallClock {
public:
    WallTime now() override;
};

}  // namespace eng
