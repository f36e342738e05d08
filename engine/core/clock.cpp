/*
 * Reads the platform's clocks: steady time as fractional seconds for RealClock, gettimeofday's
 * seconds and microseconds for SystemWallClock.
 */
#include "engine/core/clock.h"

#include <sys/time.h>

#include <chrono>

namespace eng {

double RealClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

WallTime SystemWallClock::now() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return {tv.tv_sec, tv.tv_usec};
}

}  // namespace eng
