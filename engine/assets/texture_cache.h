// TextureCache: PNG files decoded once (SDL_image) into shared textures, by asset path.
// Stage service; textures live while the cache or a sprite holds them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/result.h"
#include "engine/scene/stage.h"
#include "engine/scene/texture.h"

namespace eng {

// Pixels the cache may hold in all (RGBA bytes): about twenty times what the game loads, so
// that a folder of hostile pictures cannot take the machine's memory.
inline constexpr std::size_t kTextureBudgetBytes = std::size_t{256} << 20;

class TextureCache final : public Service {
public:
    // Decodes the file on first use. Errors: "IMG: <path>: not found ..." / "not a PNG" /
    // decode failures / absurd sizes / a picture that would take the cache past its budget
    // (checked from the file's header, before decoding).
    Result<Ptr<Texture>> load(std::string_view path);
    bool contains(std::string_view path) const;
    // Another budget (a platform with little memory); pictures already held stay.
    void setBudgetBytes(std::size_t bytes) { budget_ = bytes; }
    void remove(std::string_view path);
    void clear();

private:
    std::unordered_map<std::string, Ptr<Texture>> textures_;
    std::size_t bytes_ = 0;  // pixel bytes of the textures held
    std::size_t budget_ = kTextureBudgetBytes;
};

TextureCache& textureCache();

}  // namespace eng
