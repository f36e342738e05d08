// Builds a sprite sheet from named pictures: trims each picture's fully transparent border,
// packs the trimmed parts with transparent padding (rect_packer.h) and copies them into one
// texture, recording for every frame its rectangle, trim offset and untrimmed size. Frames
// come out sorted by name; the result depends only on the names and pixels, not on the
// order they were given in.
#pragma once

#include <string>
#include <vector>

#include "engine/core/result.h"
#include "tools/common/image.h"
#include "tools/common/rect_packer.h"
#include "tools/common/sprite_sheet_writer.h"

namespace tools {

struct NamedImage {
    std::string name;
    Image image;
};

struct SpriteSheet {
    Image texture;
    std::vector<SheetFrame> frames;  // sorted by name
};

// Errors: an empty or duplicate name, a picture of no pixels, a frame or a set of frames that
// does not fit `options.maxSize`; the message names the frame.
eng::Result<SpriteSheet> buildSpriteSheet(std::vector<NamedImage> images,
                                          const AtlasOptions& options);

}  // namespace tools
