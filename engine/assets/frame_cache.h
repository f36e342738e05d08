// FrameCache: sprite frames by name, registered from sprite-sheet .plist files (the format is
// in docs/formats.md). Adding a sheet that is already registered is accepted: its frames are
// replaced by identical ones. Stage service.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/result.h"
#include "engine/scene/stage.h"
#include "engine/scene/texture.h"

namespace eng {

class FrameCache final : public Service {
public:
    // Reads the sheet and its texture (relative to the plist's folder). Errors name the file
    // and the fault; on error no frame of the sheet is registered.
    Result<void> addSheet(std::string_view plistPath);
    const SpriteFrame* find(std::string_view frameName) const;
    // True when the sheet was added (and not cleared since); lets loaders skip re-reading it.
    bool hasSheet(std::string_view plistPath) const;
    std::size_t size() const { return frames_.size(); }
    void clear() {
        frames_.clear();
        sheets_.clear();
    }

private:
    std::unordered_map<std::string, SpriteFrame> frames_;
    std::unordered_set<std::string> sheets_;  // normalised plist paths
};

FrameCache& frameCache();

}  // namespace eng
