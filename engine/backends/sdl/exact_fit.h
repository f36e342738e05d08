// Exact fit of the design area onto a drawable: each axis stretched on its own, nothing
// cropped, no border. The SDL renderer's logical space is the design area with y pointing
// down (SDL's convention); design coordinates have y up. These are the conversions, and the
// window size that suits a display.
#pragma once

#include "engine/core/math.h"

namespace eng {

// Output pixels per design point on each axis ({1, 1} for an empty size).
Vec2 exactFitScale(Size output, Size design);

// Design point (y up) to the renderer's logical space (y down), and back.
constexpr Vec2 designToLogical(Vec2 p, Size design) { return {p.x, design.height - p.y}; }
constexpr Vec2 logicalToDesign(Vec2 p, Size design) { return {p.x, design.height - p.y}; }

// The largest window of the design's aspect ratio whose height is `fraction` of the usable
// display height and that fits the usable width too (whole points, at least 1 x 1).
Size fitToDisplay(Size usable, Size design, double fraction = 0.85);

}  // namespace eng
