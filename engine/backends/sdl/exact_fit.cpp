/*
 * Computes per-axis stretch factors and a window size in the design's proportions, with a fixed
 * answer for empty sizes so that nothing divides by zero.
 */
#include "engine/backends/sdl/exact_fit.h"

#include <algorithm>
#include <cmath>

namespace eng {

Vec2 exactFitScale(Size output, Size design) {
    if (output.width <= 0 || output.height <= 0 || design.width <= 0 || design.height <= 0)
        return {1, 1};
    return {output.width / design.width, output.height / design.height};
}

Size fitToDisplay(Size usable, Size design, double fraction) {
    if (design.width <= 0 || design.height <= 0 || usable.width <= 0 || usable.height <= 0)
        return design;
    const double aspect = static_cast<double>(design.width) / design.height;
    double h = usable.height * fraction;
    double w = h * aspect;
    // Width takes over only when it is the tighter side: 540 x 960 on 1920 x 1080 stays at 918
    // high, 516.375 wide, floored to 516.
    if (w > usable.width * fraction) {
        w = usable.width * fraction;
        h = w / aspect;
    }
    return {static_cast<float>(std::max(1.0, std::floor(w))),
            static_cast<float>(std::max(1.0, std::floor(h)))};
}

}  // namespace eng
