// TextureCache: PNG files decoded once (SDL_image) into shared textures, by asset path.
// Stage service; textures live while the cache or a sprite holds them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/result.h"
#include "engine/scene/stage.h"
#include "engine/scene/texture.h"

namespace eng {

class TextureCache final : public Service {
public:
    // Decodes the file on first use. Errors: "IMG: <path>: not found ..." / "not a PNG" /
    // decode failures / absurd sizes.
    Result<Ptr<Texture>> load(std::string_view path);
    bool contains(std::string_view path) const;
    void remove(std::string_view path);
    void clear();

private:
    std::unordered_map<std::string, Ptr<Texture>> textures_;
};

TextureCache& textureCache();

}  // namespace eng
