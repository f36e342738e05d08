/*
 * Turns a layout path into a new widget tree. load() takes the parsed description from the cache
 * or reads and parses the file, registers the listed sheets, then builds; a failing step returns
 * at once with an error naming the path as the caller wrote it.
 */
#include "engine/ui/layout_loader.h"

#include <cstdlib>

#include "engine/assets/assets.h"
#include "engine/assets/frame_cache.h"
#include "engine/core/log.h"
#include "engine/ui/detail/layout_builder.h"
#include "engine/ui/detail/layout_parser.h"

namespace eng {
namespace {
constexpr std::string_view kTag = "LAYOUT";
}  // namespace

LayoutLoader::LayoutLoader() = default;
LayoutLoader::~LayoutLoader() = default;

Result<Ptr<Widget>> LayoutLoader::load(std::string_view path) {
    // The normalized path is the cache key, so different spellings of one file share an entry.
    auto key = FileSystem::normalize(path);
    if (!key)
        return makeError(kTag, path,
                         "not a valid asset path (empty, absolute or leaving the asset root)");

    std::shared_ptr<const detail::LayoutDesc> desc;
    if (auto it = cache_.find(*key); it != cache_.end()) {
        // This shared copy keeps the description alive through the build even if the cache is
        // cleared meanwhile.
        desc = it->second;
    } else {
        auto text = files().readText(*key);
        if (!text) {
            // "FS: <file>: <fault>" -> "LAYOUT: <file>: <fault>"
            std::string fault = text.error().message;
            if (const std::string prefix = "FS: " + *key + ": "; fault.starts_with(prefix))
                fault.erase(0, prefix.size());
            return makeError(kTag, path, fault);
        }
        auto parsed = detail::parseLayout(text.value(), path);
        if (!parsed) return parsed.error();
        desc = std::make_shared<const detail::LayoutDesc>(std::move(parsed.value()));
        // Reached only after a successful parse, so a failed file is read again on the next
        // load().
        cache_.emplace(*key, desc);
    }

    FrameCache& frames = frameCache();
    // Runs for cached layouts too, so a sheet that is no longer registered gets added again.
    for (const std::string& atlas : desc->atlases) {
        if (frames.hasSheet(atlas)) continue;
        if (auto added = frames.addSheet(atlas); !added) {
            return makeError(kTag, path, "atlas '" + atlas + "': " + added.error().message);
        }
    }
    return detail::buildLayout(*desc, path);
}

void LayoutLoader::releaseCache() { cache_.clear(); }

LayoutLoader& layoutLoader() {
    Stage* s = Stage::current();
    if (s == nullptr) {
        log::error(kTag, "layoutLoader() needs a live Stage");
        std::abort();
    }
    return s->get<LayoutLoader>();
}

}  // namespace eng
