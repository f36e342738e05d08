#include <cstdlib>
#include <utility>

#include "engine/armature/armature.h"
#include "engine/armature/armature_data.h"
#include "engine/assets/assets.h"
#include "engine/assets/frame_cache.h"
#include "engine/core/log.h"

namespace eng {
namespace {
constexpr std::string_view kTag = "ARMATURE";
}  // namespace

ArmatureCache::ArmatureCache() = default;
ArmatureCache::~ArmatureCache() = default;

Result<void> ArmatureCache::addFile(std::string_view path) {
    auto text = files().readText(path);
    if (!text) return text.error();
    auto parsed = ArmatureFile::parse(text.value(), path);
    if (!parsed) return parsed.error();
    ArmatureFile& file = parsed.value();

    for (const std::string& atlas : file.atlases) {
        // A sheet already registered is not decoded again (the menu reloads before each game).
        if (frameCache().hasSheet(atlas)) continue;
        if (auto added = frameCache().addSheet(atlas); !added) {
            return makeError(kTag, path, "atlas '" + atlas + "': " + added.error().message);
        }
    }
    // Every picture is bound now, so a missing frame is reported at load, not as a blank bone.
    for (ArmatureData& data : file.armatures) {
        data.pictures.reserve(data.pictureNames.size());
        for (std::size_t i = 0; i < data.pictureNames.size(); ++i) {
            auto pic = findPicture(data.pictureNames[i]);
            if (!pic) {
                return makeError(kTag, path,
                                 data.pictureUses[i] + ": picture '" + data.pictureNames[i] +
                                     "' not found (" + pic.error().message + ")");
            }
            data.pictures.push_back(std::move(pic.value()));
        }
    }
    // Only a fully bound file replaces what is registered.
    for (ArmatureData& data : file.armatures) {
        log::debug(kTag, std::string(path) + ": armature '" + data.name + "'");
        std::string name = data.name;
        armatures_[std::move(name)] = std::make_shared<const ArmatureData>(std::move(data));
    }
    return {};
}

const ArmatureData* ArmatureCache::find(std::string_view armatureName) const {
    auto it = armatures_.find(std::string(armatureName));
    return it == armatures_.end() ? nullptr : it->second.get();
}

std::shared_ptr<const ArmatureData> ArmatureCache::share(std::string_view armatureName) const {
    auto it = armatures_.find(std::string(armatureName));
    return it == armatures_.end() ? nullptr : it->second;
}

ArmatureCache& armatureCache() {
    Stage* stage = Stage::current();
    if (stage == nullptr) {
        // A programming error: stop with a message instead of crashing somewhere later.
        log::error(kTag, "armatureCache() needs a live Stage");
        std::abort();
    }
    return stage->get<ArmatureCache>();
}

}  // namespace eng
