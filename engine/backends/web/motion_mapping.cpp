#include "engine/backends/web/motion_mapping.h"

#include <cmath>

namespace eng {
namespace {

// Standard gravity: browsers report m/s^2, the game reads g.
constexpr double kGravity = 9.80665;

// 0..3 quarter turns counter-clockwise; screen angles are multiples of 90 in practice, and
// whole steps keep the axes exact (no cos(90) rounding leaking into the other axis).
int quarterTurns(double angle) {
    if (!std::isfinite(angle)) return 0;
    const long turns = std::lround(angle / 90.0);
    return static_cast<int>(((turns % 4) + 4) % 4);
}

}  // namespace

MotionSigns motionSignsFor(bool appleMobile) {
    return appleMobile ? MotionSigns::Inverted : MotionSigns::W3C;
}

std::optional<Vec3> mapMotion(const MotionReading& reading, double screenAngle,
                              const MotionMapping& mapping) {
    if (!std::isfinite(reading.x) || !std::isfinite(reading.y) || !std::isfinite(reading.z))
        return std::nullopt;
    // W3C reports the reaction to gravity (face up = +z, right edge down = -x); the game's
    // accelerometer has the opposite sign on every axis, so the W3C convention is negated.
    double sign = mapping.signs == MotionSigns::W3C ? -1.0 : 1.0;
    if (mapping.flipped) sign = -sign;
    const double dx = sign * reading.x / kGravity;
    const double dy = sign * reading.y / kGravity;
    const double dz = sign * reading.z / kGravity;
    // Device axes to screen axes: with the screen turned a quarter counter-clockwise, the
    // screen's right is the device's bottom and the screen's top is the device's right.
    switch (quarterTurns(screenAngle)) {
        case 1: return Vec3{-dy, dx, dz};
        case 2: return Vec3{-dx, -dy, dz};
        case 3: return Vec3{dy, -dx, dz};
        default: return Vec3{dx, dy, dz};
    }
}

}  // namespace eng
