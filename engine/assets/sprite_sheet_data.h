// SpriteSheetData: the contents of a sprite-sheet .plist (see docs/formats.md), read and
// checked but not yet bound to a texture. Every frame has a rectangle in texture pixels
// (top-left origin of the PNG, y down), its trim offset (centre of the trimmed rect minus
// centre of the source, y up) and its untrimmed source size. Loading never throws; errors are
// "SHEET: <file>: <fault>" (or the plist reader's "PLIST: ..." for syntax faults).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"

namespace eng {

class FileSystem;
class PlistValue;

struct FrameData {
    std::string name;
    Rect rect;  // origin = top-left corner in texture pixels (not the engine's lower-left)
    Vec2 offset;
    Size sourceSize;
};

struct SpriteSheetData {
    std::string texturePath;        // asset path, resolved against the plist's folder
    Size textureSize;               // from metadata; 0 x 0 when the sheet does not say
    std::vector<FrameData> frames;  // in file order, names unique

    // Frame by name; null when absent.
    const FrameData* find(std::string_view name) const;

    // `name` is the plist's asset path: it anchors texturePath and names errors.
    static Result<SpriteSheetData> parse(std::string_view xml, std::string_view name);
    static Result<SpriteSheetData> fromPlist(const PlistValue& root, std::string_view name);
    static Result<SpriteSheetData> load(const FileSystem& fs, std::string_view relPath);
};

}  // namespace eng
