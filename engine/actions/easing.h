// Easing curves: functions of normalised time t in [0, 1] with f(0) = 0 and f(1) = 1.
#pragma once

namespace eng::easing {

float linear(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
// Overshoots past 1 before settling (overshoot constant 1.70158).
float backOut(float t);
// 2^(-10 t) * sin((t - p/4) * 2 pi / p) + 1, exact 0 and 1 at the ends.
float elasticOut(float t, float period);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);

}  // namespace eng::easing
