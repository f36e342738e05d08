// Motion mapping: a browser's `devicemotion` reading (acceleration including gravity) turned
// into the accelerometer sample the game reads, the way the phone app's engine delivers it:
// in g, along the axes of the screen as the player holds it, right tilt = positive x, a phone
// lying face up = z of -1.
//
// Browsers disagree on signs. The W3C's Device Orientation spec (Chrome and Firefox on
// Android) reports a phone lying face up as z = +9.81 m/s^2 and its right edge tipped down as
// a negative x; Safari on iOS has reported the opposite signs on all three axes. The reading's
// axes are the device's own (portrait, whatever the screen does); the screen's rotation from
// that portrait is applied here, in steps of 90 degrees. A stored player setting flips the
// result for a device whose signs disagree with its browser's family.
// Pure: no browser, no clock.
#pragma once

#include <optional>

#include "engine/core/math.h"

namespace eng {

// The sign convention a browser reports devicemotion in.
enum class MotionSigns {
    W3C,       // Chrome, Firefox, Samsung Internet, ...: face up = z of +9.81
    Inverted,  // Safari on iOS: face up = z of -9.81
};

// The convention of the browser family: Inverted for iOS (every browser there is Safari's
// engine), W3C for the rest.
MotionSigns motionSignsFor(bool appleMobile);

// accelerationIncludingGravity as reported, m/s^2, on the device's portrait axes.
struct MotionReading {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct MotionMapping {
    MotionSigns signs = MotionSigns::W3C;
    bool flipped = false;  // the player's setting: the device disagrees with its browser family
};

// The game's accelerometer sample (g, screen axes) for a reading taken while the screen is
// turned screenAngle degrees (screen.orientation.angle: 0 portrait, 90 turned counter-
// clockwise, 180, 270 or -90; other values snap to the nearest quarter turn). A reading with a
// non-finite value gives nothing.
std::optional<Vec3> mapMotion(const MotionReading& reading, double screenAngle,
                              const MotionMapping& mapping);

}  // namespace eng
