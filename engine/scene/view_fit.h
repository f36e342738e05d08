// How a design area lands on a target of some pixel size: pure maths shared by every back end
// (the desktop window, the browser canvas, offscreen pictures), so what is drawn and where a
// click lands agree everywhere.
//
// Promises:
//  - exactFit() stretches the design area over the whole target, each axis on its own.
//  - screenFit() is the rule for screens and windows: exact fit while the target's shape is
//    within kStretchLimit of the design's (a phone in portrait), otherwise the largest
//    rectangle of the design's shape, in whole pixels, centred (letterbox; the rest is bars).
//  - pixelToDesign() is the exact inverse of designToPixel() for the same fit.
//  - Empty or negative sizes never divide by zero: the fit is the identity on an empty rect.
// Pixel space has its origin top-left, y down; design space has y up.
#pragma once

#include "engine/core/math.h"

namespace eng {

// The largest stretch accepted before letterboxing: the ratio of the target's aspect to the
// design's, either way. 1.25 keeps every phone in portrait (9:16 to 9:20, with or without a
// browser's bars) stretched like the phone app, and letterboxes tablets, squares and landscape.
inline constexpr float kStretchLimit = 1.25f;

struct ViewFit {
    float left = 0, top = 0;      // pixel offset of the design area's top-left corner
    float width = 0, height = 0;  // pixel size the design area covers
    Vec2 scale{1, 1};             // pixels per design point on each axis
    bool letterboxed = false;
    constexpr bool operator==(const ViewFit&) const = default;
};

ViewFit exactFit(Size target, Size design);
ViewFit screenFit(Size target, Size design);

// A design point (y up) to target pixels, and back.
Vec2 designToPixel(const ViewFit& fit, Vec2 designPoint, Size design);
Vec2 pixelToDesign(const ViewFit& fit, Vec2 pixel, Size design);

// Design point (y up) to a logical space of the design's size with y down, and back.
constexpr Vec2 designToLogical(Vec2 p, Size design) { return {p.x, design.height - p.y}; }
constexpr Vec2 logicalToDesign(Vec2 p, Size design) { return {p.x, design.height - p.y}; }

// The largest window of the design's aspect ratio whose height is `fraction` of the usable
// display height and that fits the usable width too (whole points, at least 1 x 1).
Size fitToDisplay(Size usable, Size design, double fraction = 0.85);

}  // namespace eng
