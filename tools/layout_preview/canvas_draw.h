// Drawing helpers of the layout preview: scaled, tinted pictures and flat rectangles composited
// onto a tools::Image, in image pixels (top-left origin, y down).
#pragma once

#include "tools/common/image.h"

namespace tools::preview {

struct Tint {
    float r = 1, g = 1, b = 1, a = 1;  // multipliers 0..1
};

// Draws `src` stretched to the rectangle (x, y, w, h) with bilinear sampling.
void drawPicture(Image& dst, const Image& src, float x, float y, float w, float h, Tint tint = {});
// Fills the rectangle with a straight-alpha colour, blended over what is there.
void fillRect(Image& dst, float x, float y, float w, float h, Rgba color);

}  // namespace tools::preview
