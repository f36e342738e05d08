/*
 * Loads PNG files into shared textures and keeps a running total of their pixel bytes against a
 * budget. Paths are normalized into keys first, so spellings that normalize alike share one
 * texture. load() tries the map, then reads the file, weighs the size in its header and only then
 * decodes; failures leave the map and the total unchanged.
 */
#include "engine/assets/texture_cache.h"

#include "engine/assets/assets.h"
#include "engine/assets/detail/error_text.h"
#include "engine/assets/detail/live_stage.h"
#include "engine/assets/detail/png_decoder.h"
#include "engine/assets/image_header.h"
#include "engine/core/log.h"

namespace eng {
namespace {
constexpr std::string_view kTag = "IMG";

std::size_t pixelBytes(const Texture& t) { return t.pixels().size(); }
}  // namespace

Result<Ptr<Texture>> TextureCache::load(std::string_view path) {
    auto key = FileSystem::normalize(path);
    if (!key)
        return makeError(kTag, path,
                         "not a valid asset path (empty, absolute or leaving the asset root)");
    if (auto it = textures_.find(*key); it != textures_.end()) return it->second;
    auto bytes = files().readBytes(*key);
    if (!bytes)
        return makeError(kTag, path, detail::withoutSubject(bytes.error().message, "FS", *key));
    // A header that gives no size skips the budget test and leaves the verdict to the decoder.
    if (auto size = imageSizeFromHeader(bytes.value())) {
        // Four bytes a pixel, in 64 bits: sides of at most 2^30 need at most 2^62 bytes, so the
        // product can't overflow.
        const std::uint64_t need = std::uint64_t{4} * static_cast<std::uint64_t>(size->width) *
                                   static_cast<std::uint64_t>(size->height);
        if (bytes_ + need > budget_) {
            return makeError(kTag, *key,
                             log::format("a %dx%d picture would take the loaded pictures past "
                                         "their budget of %zu bytes",
                                         size->width, size->height, budget_));
        }
    }
    auto texture = detail::decodePng(bytes.value(), *key);
    if (!texture) return texture.error();
    // Counts the decoded pixels, the same measure remove() subtracts, so the total stays balanced.
    bytes_ += pixelBytes(*texture.value());
    textures_.emplace(*key, texture.value());
    return texture;
}

bool TextureCache::contains(std::string_view path) const {
    auto key = FileSystem::normalize(path);
    return key && textures_.contains(*key);
}

void TextureCache::remove(std::string_view path) {
    auto key = FileSystem::normalize(path);
    if (!key) return;
    if (auto it = textures_.find(*key); it != textures_.end()) {
        bytes_ -= pixelBytes(*it->second);
        textures_.erase(it);
    }
}

void TextureCache::clear() {
    textures_.clear();
    bytes_ = 0;
}

TextureCache& textureCache() { return detail::liveStage("textureCache()").get<TextureCache>(); }

}  // namespace eng
