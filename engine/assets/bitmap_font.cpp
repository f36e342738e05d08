/*
 * Builds a drawable font from a .fnt path and shares it with later callers. The path is
 * normalized, the description parsed, its page texture loaded and measured, and only then is the
 * font stored in the map. Each failure returns before that store, so a failed path is tried afresh
 * on the next call.
 */
#include "engine/assets/bitmap_font.h"

#include "engine/assets/assets.h"
#include "engine/assets/detail/error_text.h"
#include "engine/assets/detail/live_stage.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/log.h"

namespace eng {
namespace {
constexpr std::string_view kTag = "FONT";
}  // namespace

Result<Ptr<BitmapFont>> FontCache::load(std::string_view fntPath) {
    auto key = FileSystem::normalize(fntPath);
    if (!key)
        return makeError(kTag, fntPath,
                         "not a valid asset path (empty, absolute or leaving the asset root)");
    if (auto it = fonts_.find(*key); it != fonts_.end()) return it->second;
    auto data = BMFontData::load(files(), *key);
    // A message that starts with FS and the key becomes a FONT one; parse errors already carry
    // FONT and pass through unchanged.
    if (!data) return detail::retagged(data.error(), "FS", kTag, *key);
    auto page = textureCache().load(data->pagePath);
    if (!page) return makeError(kTag, fntPath, "page: " + page.error().message);
    // Glyph rectangles were checked against the declared page size; a smaller picture would
    // put them outside it.
    if (page.value()->width() < data->scaleW || page.value()->height() < data->scaleH) {
        return makeError(kTag, fntPath,
                         log::format("page %s is %dx%d, smaller than the %dx%d the font declares",
                                     data->pagePath.c_str(), page.value()->width(),
                                     page.value()->height(), data->scaleW, data->scaleH));
    }
    auto font = make<BitmapFont>(std::move(data.value()), page.value());
    fonts_.emplace(*key, font);
    return font;
}

FontCache& fontCache() { return detail::liveStage("fontCache()").get<FontCache>(); }

}  // namespace eng
