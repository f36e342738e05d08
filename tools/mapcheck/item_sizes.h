// ItemSizes: the picture sizes that make the bodies the checker tests for overlap: every item
// name's untrimmed frame size from the item sprite sheet (common/item.plist) and the hero
// armature's content size (common/hero.ExportJson). Errors name the file and the fault.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "tools/mapcheck/item_kind.h"

namespace eng {
class FileSystem;
}

namespace tools::mapcheck {

struct ItemSizes {
    std::array<eng::Size, kItemNames.size()> items;  // by index into kItemNames
    eng::Size hero;                                  // armature content size, unscaled

    // Size of a map item name; nullptr for an unknown name.
    const eng::Size* find(std::string_view name) const;

    static eng::Result<ItemSizes> load(const eng::FileSystem& fs);
};

}  // namespace tools::mapcheck
