/*
 * Loads emitter definitions by path, resolves the texture name of each to a picture, and shares
 * one immutable copy among callers. emitterCache() fetches the cache from the current Stage.
 */
#include <cstdlib>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/particles/emitter_def.h"
#include "engine/particles/particle_system.h"

namespace eng {
namespace {
constexpr std::string_view kTag = "PARTICLE";
}  // namespace

EmitterCache::EmitterCache() = default;
EmitterCache::~EmitterCache() = default;

// The key is the path as given, so two spellings load twice. Only a complete definition is stored:
// after a failed read, parse or picture lookup, the next call tries again.
Result<std::shared_ptr<const EmitterDef>> EmitterCache::load(std::string_view path) {
    std::string key(path);
    if (auto it = defs_.find(key); it != defs_.end()) return it->second;
    auto text = files().readText(path);
    if (!text) return text.error();
    auto def = EmitterDef::parse(text.value(), path);
    if (!def) return def.error();
    auto pic = findPicture(def->texture);
    if (!pic) {
        return makeError(kTag, path,
                         "texture '" + def->texture + "' not found (" + pic.error().message + ")");
    }
    // Filled in now, because the shared definition is const.
    def->picture = std::move(pic.value());
    auto shared = std::make_shared<const EmitterDef>(std::move(def.value()));
    defs_.emplace(std::move(key), shared);
    return shared;
}

EmitterCache& emitterCache() {
    Stage* stage = Stage::current();
    if (stage == nullptr) {
        // A programming error: stop with a message instead of crashing somewhere later.
        log::error(kTag, "emitterCache() needs a live Stage");
        std::abort();
    }
    return stage->get<EmitterCache>();
}

}  // namespace eng
