// TiltSource: picks each frame's accelerometer sample on the web, where a player may steer by
// tilting a phone or, without a sensor (a desktop browser, a refused permission), with the keys
// and gamepad of the desktop (their TiltRamp value).
//
// Rule: the latest motion sample is used while motion samples keep coming (one within
// staleSeconds of now); the keys' tilt is used when no sensor speaks, and also while a key or
// stick asks for a tilt (a player pressing one means it). Pure: the caller passes the time.
#pragma once

#include <optional>

#include "engine/core/math.h"

namespace eng {

struct TiltSourceOptions {
    double staleSeconds = 0.5;  // browsers send devicemotion at 16-60 Hz; a gap this long = gone
};

class TiltSource final {
public:
    explicit TiltSource(TiltSourceOptions options = {}) : options_(options) {}

    // A mapped motion sample (see mapMotion) taken at `now` seconds.
    void motion(const Vec3& g, double now);
    // This frame's sample, given the keys' tilt (x in g) and whether keys or a stick are
    // asking for it now.
    Vec3 sample(double now, double keyTilt, bool keysActive) const;
    // True while motion samples keep coming.
    bool sensorActive(double now) const;
    // Forgets the sensor (the page was hidden: its last sample is stale when it comes back).
    void reset() { last_.reset(); }

private:
    TiltSourceOptions options_;
    std::optional<Vec3> last_;
    double lastTime_ = 0;
};

}  // namespace eng
