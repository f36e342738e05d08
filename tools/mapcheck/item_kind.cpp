/*
 * Turns a map's item name into its kind by a linear search over kItemNames and a parallel table,
 * and a kind into the short word messages use.
 */
#include "tools/mapcheck/item_kind.h"

namespace tools::mapcheck {

std::optional<Kind> kindFromName(std::string_view name) {
    // Entry i is the kind of kItemNames[i], so both lists must keep the same order: dici1 at index
    // 4 gives Spike. A missing entry would still compile and read as Coin, the zero value.
    static constexpr std::array<Kind, kItemNames.size()> kKinds = {
        Kind::Coin,      Kind::Coin,        Kind::Coin,  Kind::Coin,   Kind::Spike,
        Kind::Box,       Kind::Springboard, Kind::Star,  Kind::Shield, Kind::Shoes,
        Kind::Parachute, Kind::Magnet,      Kind::Power, Kind::Balloon};
    for (std::size_t i = 0; i < kItemNames.size(); ++i)
        if (kItemNames[i] == name) return kKinds[i];
    return std::nullopt;
}

std::string_view kindLabel(Kind kind) {
    switch (kind) {
        case Kind::Coin: return "coin";
        case Kind::Spike: return "spike";
        case Kind::Box: return "box";
        case Kind::Springboard: return "springboard";
        case Kind::Star: return "star";
        case Kind::Shield: return "shield";
        case Kind::Shoes: return "shoes";
        case Kind::Parachute: return "parachute";
        case Kind::Magnet: return "magnet";
        case Kind::Power: return "power";
        case Kind::Balloon: return "balloon";
        case Kind::Floor: return "floor";
        case Kind::Target: return "next segment";
    }
    return "item";
}

}  // namespace tools::mapcheck
