#include "engine/assets/texture_cache.h"

#include "engine/assets/assets.h"
#include "engine/assets/detail/error_text.h"
#include "engine/assets/detail/live_stage.h"
#include "engine/assets/detail/png_decoder.h"

namespace eng {
namespace {
constexpr std::string_view kTag = "IMG";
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
    auto texture = detail::decodePng(bytes.value(), *key);
    if (!texture) return texture.error();
    textures_.emplace(*key, texture.value());
    return texture;
}

bool TextureCache::contains(std::string_view path) const {
    auto key = FileSystem::normalize(path);
    return key && textures_.contains(*key);
}

void TextureCache::remove(std::string_view path) {
    if (auto key = FileSystem::normalize(path)) textures_.erase(*key);
}

void TextureCache::clear() { textures_.clear(); }

TextureCache& textureCache() { return detail::liveStage("textureCache()").get<TextureCache>(); }

}  // namespace eng
