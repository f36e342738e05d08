/*
 * Registers the frames of a sprite sheet under their names and looks them up again. Adding a sheet
 * normalises its path, loads the description and then the picture, and checks each frame against
 * the real picture size. The shared maps change only after all of that has succeeded. Lookups
 * touch no files.
 */
#include "engine/assets/frame_cache.h"

#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/detail/error_text.h"
#include "engine/assets/detail/live_stage.h"
#include "engine/assets/sprite_sheet_data.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/log.h"

namespace eng {
namespace {
constexpr std::string_view kTag = "SHEET";
}  // namespace

Result<void> FrameCache::addSheet(std::string_view plistPath) {
    auto key = FileSystem::normalize(plistPath);
    if (!key)
        return makeError(kTag, plistPath,
                         "not a valid asset path (empty, absolute or leaving the asset root)");
    auto sheet = SpriteSheetData::load(files(), *key);
    if (!sheet) return detail::retagged(sheet.error(), "FS", kTag, *key);
    auto texture = textureCache().load(sheet->texturePath);
    if (!texture) return makeError(kTag, plistPath, "texture: " + texture.error().message);

    // The reader checked the rectangles against the size the sheet states; the picture
    // itself may be smaller (or the sheet may not state one).
    const Ptr<Texture>& tex = texture.value();
    // Frames are gathered here first, so a bad rectangle late in the sheet returns an error with
    // `frames_` still untouched.
    std::vector<std::pair<std::string, SpriteFrame>> ready;
    ready.reserve(sheet->frames.size());
    for (const FrameData& f : sheet->frames) {
        // The far edge may equal the picture size: on a 64 pixel wide picture maxX 64 passes and
        // 65 fails.
        if (f.rect.maxX() > static_cast<float>(tex->width()) ||
            f.rect.maxY() > static_cast<float>(tex->height())) {
            return makeError(
                kTag, plistPath,
                log::format("frame '%s': rect x=%g y=%g %gx%g lies outside the %dx%d picture %s",
                            f.name.c_str(), f.rect.minX(), f.rect.minY(), f.rect.size.width,
                            f.rect.size.height, tex->width(), tex->height(),
                            sheet->texturePath.c_str()));
        }
        ready.emplace_back(f.name, SpriteFrame{tex, f.rect, f.offset, f.sourceSize});
    }
    // Names are shared by all sheets: a frame of the same name from another sheet is replaced
    // without an error.
    for (auto& [name, frame] : ready) frames_.insert_or_assign(std::move(name), std::move(frame));
    sheets_.insert(*key);
    log::debug(kTag, log::format("%s: %zu frames", key->c_str(), sheet->frames.size()));
    return {};
}

// The pointer leads into the map. It survives later insertions, though re-adding the name changes
// the frame behind it, and clear() leaves it dangling.
const SpriteFrame* FrameCache::find(std::string_view frameName) const {
    auto it = frames_.find(std::string(frameName));
    return it == frames_.end() ? nullptr : &it->second;
}

// Normalising as addSheet() does makes "a/./b.plist" match "a/b.plist"; an invalid path gives
// false.
bool FrameCache::hasSheet(std::string_view plistPath) const {
    auto key = FileSystem::normalize(plistPath);
    return key && sheets_.contains(*key);
}

FrameCache& frameCache() { return detail::liveStage("frameCache()").get<FrameCache>(); }

}  // namespace eng
