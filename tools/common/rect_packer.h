// Rectangle packing for texture atlases. packRects places rectangles into one bin of a given
// size (MaxRects, best short side fit) or says they do not fit; packAtlas picks the smallest
// power-of-two bin that holds them all with `padding` transparent pixels between any two
// rectangles and between a rectangle and the bin's border. Both are deterministic: the same
// sizes in the same order always give the same placement.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "tools/common/image.h"

namespace tools {

struct PixelSize {
    int w = 0, h = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

// Positions (top-left corners) in input order, or nullopt when the sizes do not fit the bin.
// Rectangles touch each other; padding is the caller's business (packAtlas adds it).
std::optional<std::vector<PixelRect>> packRects(std::span<const PixelSize> sizes, PixelSize bin);

struct AtlasLayout {
    PixelSize size;                // the chosen bin
    std::vector<PixelRect> rects;  // in input order, each exactly the requested size
};

struct AtlasOptions {
    int padding = 2;
    int maxSize = 2048;  // largest allowed width and height
};

// Errors name the first rectangle that cannot fit on its own ("ATLAS: rect 3 (300x20) ...")
// or say that all together do not fit the largest bin.
eng::Result<AtlasLayout> packAtlas(std::span<const PixelSize> sizes, const AtlasOptions& options);

}  // namespace tools
