// TiltRamp: turns held steering keys and a gamepad stick into an accelerometer x value (units
// of g), the way a player tilting a phone would produce it: a held key eases the tilt towards
// its full value instead of jumping there, and releasing it eases back to level.
//
// Pure: no SDL, no clock; the owner calls step(dt) once per frame and sends value() as that
// frame's sample. Positive x steers right.
#pragma once

namespace eng {

struct TiltRampOptions {
    double fullTilt = 0.6;        // g reached by a held key and by a stick pushed all the way
    double rampSeconds = 0.15;    // time from level to full tilt (and back)
    double stickDeadZone = 0.15;  // fraction of the stick's travel that counts as centred
};

class TiltRamp final {
public:
    explicit TiltRamp(TiltRampOptions options = {});

    // Steering keys held or released (either key of a side counts: arrow or letter).
    void setLeftHeld(bool held) { left_ = held; }
    void setRightHeld(bool held) { right_ = held; }
    // Stick deflection in [-1, 1]; values inside the dead zone count as centred.
    void setStick(double x);
    // Level, nothing held (focus lost: the keys' releases may never arrive).
    void reset();

    // The tilt the current input asks for.
    double target() const;
    // Moves the tilt towards target() by at most the ramp rate over dt seconds.
    void step(double dt);
    double value() const { return value_; }

private:
    TiltRampOptions options_;
    bool left_ = false;
    bool right_ = false;
    double stick_ = 0;
    double value_ = 0;
};

}  // namespace eng
