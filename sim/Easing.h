// Easing (bot): the sine easings of the world's moves, as the motion model computes them: in
// single precision, from float polynomials (+ and * only, so every platform gets the same bits),
// within three float steps of the exact value, and never decreasing. The game's own tweens ease
// in double; the model's offsets are floats either way. Pure functions.
#pragma once

namespace sim {

// sin(t pi / 2) and 1 - cos(t pi / 2) for t clamped to [0, 1]; exactly 0 at 0 and 1 at 1.
float sineOut(double t);
float sineIn(double t);

}  // namespace sim
