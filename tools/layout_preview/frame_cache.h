// FrameCache of the layout preview: pictures by name, either frames of the sprite sheets added
// to it (rebuilt at their untrimmed size) or PNG files under the asset root, the same lookup
// order the game uses (docs/formats.md, "Picture references").
#pragma once

#include <map>
#include <string>

#include "engine/core/result.h"
#include "tools/common/image.h"

namespace tools::preview {

class FrameCache final {
public:
    explicit FrameCache(std::string assetRoot) : root_(std::move(assetRoot)) {}

    // Registers every frame of the sheet at `plistPath` (relative to the asset root).
    eng::Result<void> addSheet(const std::string& plistPath);
    // The picture named `name`; errors name the picture.
    eng::Result<const Image*> picture(const std::string& name);

    const std::string& root() const { return root_; }

private:
    std::string root_;
    std::map<std::string, Image> pictures_;
};

}  // namespace tools::preview
