#include "engine/backends/sdl/tilt_ramp.h"

#include <algorithm>
#include <cmath>

namespace eng {

TiltRamp::TiltRamp(TiltRampOptions options) : options_(options) {
    options_.rampSeconds = std::max(options_.rampSeconds, 1e-6);
    options_.stickDeadZone = std::clamp(options_.stickDeadZone, 0.0, 0.99);
}

void TiltRamp::setStick(double x) {
    if (!std::isfinite(x)) x = 0;
    x = std::clamp(x, -1.0, 1.0);
    const double dz = options_.stickDeadZone;
    const double mag = std::abs(x);
    // Rescaled past the dead zone so the smallest push outside it is a small tilt, not a jump.
    stick_ = mag <= dz ? 0.0 : std::copysign((mag - dz) / (1.0 - dz), x);
}

void TiltRamp::reset() {
    left_ = right_ = false;
    stick_ = 0;
    value_ = 0;
}

double TiltRamp::target() const {
    const double keys = (right_ ? 1.0 : 0.0) - (left_ ? 1.0 : 0.0);
    // Keys win over the stick: a player pressing one means it.
    const double amount = keys != 0 ? keys : stick_;
    return amount * options_.fullTilt;
}

void TiltRamp::step(double dt) {
    if (!(dt > 0)) return;
    const double maxStep = options_.fullTilt / options_.rampSeconds * dt;
    const double diff = target() - value_;
    // The slack lets a whole number of steps land exactly on the target despite rounding.
    value_ = std::abs(diff) <= maxStep + 1e-12 ? target() : value_ + std::copysign(maxStep, diff);
}

}  // namespace eng
