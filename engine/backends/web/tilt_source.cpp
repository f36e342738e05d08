#include "engine/backends/web/tilt_source.h"

namespace eng {

void TiltSource::motion(const Vec3& g, double now) {
    last_ = g;
    lastTime_ = now;
}

bool TiltSource::sensorActive(double now) const {
    return last_.has_value() && now - lastTime_ <= options_.staleSeconds;
}

Vec3 TiltSource::sample(double now, double keyTilt, bool keysActive) const {
    if (!keysActive && sensorActive(now)) return *last_;
    // A phone held level and upright, tipped sideways by the keys (the desktop's sample).
    return {keyTilt, 0.0, -1.0};
}

}  // namespace eng
