// Entry points of the asset module on the running stage: the search path, and pictures by name.
// A picture name is first looked up as a sprite frame in the frame cache (frames registered by
// sheets), then as an image file under the asset roots ("common/help.png").
// All functions need a live Stage (they use its services) and run on the main thread.
#pragma once

#include <string_view>

#include "engine/assets/file_system.h"
#include "engine/core/result.h"
#include "engine/scene/sprite.h"
#include "engine/scene/texture.h"

namespace eng {

// The stage's asset search path (created with FileSystem's default roots on first use).
FileSystem& files();

// The picture of that name: a cached sheet frame, else the whole of an image file.
// Error: "IMG: <name>: not a sprite frame and <file error>".
Result<SpriteFrame> findPicture(std::string_view name);

// A sprite showing the named picture; on failure logs the error and returns null.
Ptr<Sprite> makeSprite(std::string_view picture);

}  // namespace eng
