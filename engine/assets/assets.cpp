/*
 * Resolves a picture name to a sprite frame, and a frame to a sprite, through services of the
 * running stage. findPicture asks the frame cache first and the texture cache second, so a
 * registered frame hides an image file of the same name. makeSprite builds on it and turns its
 * error into a log line plus null.
 */
#include "engine/assets/assets.h"

#include "engine/assets/detail/error_text.h"
#include "engine/assets/detail/live_stage.h"
#include "engine/assets/frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/log.h"

namespace eng {
namespace {

// The search path as a stage service, so it lives and dies with the stage.
struct AssetFiles final : Service {
    FileSystem fs;
};

}  // namespace

FileSystem& files() { return detail::liveStage("files()").get<AssetFiles>().fs; }

Result<SpriteFrame> findPicture(std::string_view name) {
    if (name.empty()) return makeError("IMG", {}, "empty picture name");
    if (const SpriteFrame* frame = frameCache().find(name)) return *frame;
    auto texture = textureCache().load(name);
    if (!texture) {
        // The name goes in once here, so the texture error loses its own leading copy when it has
        // one.
        return makeError("IMG", name,
                         "not a sprite frame and " +
                             detail::withoutSubject(texture.error().message, "IMG", name));
    }
    const Ptr<Texture>& t = texture.value();
    return SpriteFrame{t,
                       Rect(0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())),
                       {},
                       t->size()};
}

Ptr<Sprite> makeSprite(std::string_view picture) {
    auto frame = findPicture(picture);
    if (!frame) {
        log::error("IMG", frame.error().message);
        return nullptr;
    }
    return Sprite::create(std::move(frame.value()));
}

}  // namespace eng
