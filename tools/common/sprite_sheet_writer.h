// Writes the sprite-sheet property list of docs/formats.md: one `frames` entry per frame with
// its rectangle in the texture, trim offset and untrimmed size, and the texture's name and
// size in `metadata`. The text depends only on the arguments, so output is reproducible.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tools/common/image.h"
#include "tools/common/rect_packer.h"

namespace tools {

struct SheetFrame {
    std::string name;                 // e.g. "smallmoney.png"
    PixelRect rect;                   // inside the texture, top-left origin
    double offsetX = 0, offsetY = 0;  // centre of the trimmed rect minus centre of the source, y up
    int sourceWidth = 0, sourceHeight = 0;
};

// Frames are written in the order given.
std::string writeSpriteSheetPlist(std::span<const SheetFrame> frames, std::string_view textureName,
                                  PixelSize textureSize);

// Characters that XML text may not hold literally (& < > ") are escaped.
std::string xmlEscape(std::string_view text);

}  // namespace tools
