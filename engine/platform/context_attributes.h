// ContextAttributes: the drawing-context format an application asks for, in bits per channel.
// Back ends request it when they create the drawing surface and may get more, never less
// unless the device cannot give it (they then log what they got).
#pragma once

namespace eng {

struct ContextAttributes {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;
    bool operator==(const ContextAttributes&) const = default;
};

}  // namespace eng
