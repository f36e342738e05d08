/*
 * Gathers the picture sizes in two steps, the items from the sprite sheet and then the hero from
 * the armature file. The first failure ends the load with an error, so a caller gets either a full
 * set of positive sizes or none.
 */
#include "tools/mapcheck/item_sizes.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/file_system.h"
#include "engine/assets/sprite_sheet_data.h"

namespace tools::mapcheck {
namespace {

constexpr std::string_view kTag = "MAPCHECK";
constexpr std::string_view kItemSheet = "common/item.plist";
constexpr std::string_view kHeroFile = "common/hero.ExportJson";
constexpr std::string_view kHeroArmature = "hero";

eng::Result<eng::Size> heroSize(const eng::FileSystem& fs) {
    auto text = fs.readText(kHeroFile);
    if (!text) return text.error();
    // With exceptions turned off, a syntax error gives a discarded value, which is tested next.
    const auto doc = nlohmann::json::parse(text.value(), nullptr, false);
    if (doc.is_discarded()) return eng::makeError(kTag, kHeroFile, "not valid JSON");
    const auto armatures = doc.find("armatures");
    if (armatures == doc.end() || !armatures->is_object() || !armatures->contains(kHeroArmature))
        return eng::makeError(kTag, kHeroFile, "no armature named 'hero'");
    // The const operator[] cannot add a key and needs it to exist, which the contains test above
    // ensures.
    const auto& hero = (*armatures)[std::string(kHeroArmature)];
    const auto size = hero.find("size");
    if (size == hero.end() || !size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
        !(*size)[1].is_number())
        return eng::makeError(kTag, kHeroFile, "armature 'hero' has no 'size' [width, height]");
    const float w = (*size)[0].get<float>();
    const float h = (*size)[1].get<float>();
    // Tested after the conversion to float, so a number too small for a float, which becomes 0, is
    // refused too.
    if (!(w > 0 && h > 0))
        return eng::makeError(kTag, kHeroFile, "armature 'hero' size is not positive");
    return eng::Size{w, h};
}

}  // namespace

// The pointer leads into `items`, so it is valid only as long as this object.
const eng::Size* ItemSizes::find(std::string_view name) const {
    for (std::size_t i = 0; i < kItemNames.size(); ++i)
        if (kItemNames[i] == name) return &items[i];
    return nullptr;
}

eng::Result<ItemSizes> ItemSizes::load(const eng::FileSystem& fs) {
    auto sheet = eng::SpriteSheetData::load(fs, kItemSheet);
    if (!sheet) return sheet.error();
    ItemSizes sizes;
    // One index serves names and sizes, which find relies on. A name without a picture fails the
    // load even if no map uses it.
    for (std::size_t i = 0; i < kItemNames.size(); ++i) {
        const std::string frame = std::string(kItemNames[i]) + ".png";
        const eng::FrameData* data = sheet->find(frame);
        if (data == nullptr) return eng::makeError(kTag, kItemSheet, "no frame '" + frame + "'");
        if (!(data->sourceSize.width > 0 && data->sourceSize.height > 0))
            return eng::makeError(kTag, kItemSheet, "frame '" + frame + "' has no size");
        sizes.items[i] = data->sourceSize;
    }
    auto hero = heroSize(fs);
    if (!hero) return hero.error();
    sizes.hero = hero.value();
    return sizes;
}

}  // namespace tools::mapcheck
