/*
 * Lists the fuzz targets by name in one static table, so the returned span stays valid.
 */
#include "fuzz/targets/fuzz_targets.h"

namespace fuzz {

std::span<const Target> targets() {
    static constexpr Target kTargets[] = {
        {"tmx", &tmx},       {"sheet", &sheet},       {"bmfont", &bmfont}, {"particle", &particle},
        {"layout", &layout}, {"armature", &armature}, {"prefs", &prefs},
    };
    return kTargets;
}

}  // namespace fuzz
