// Item kinds as the map checker sees them: what touching each one does to the climb. Maps name
// their items by the sprite names of docs/formats.md; two kinds exist only in the checker:
// the floor a check starts from and the target row that stands for the next segment.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tools::mapcheck {

enum class Kind : std::uint8_t {
    Coin,         // smallmoney, bigmoney, smallmoney1, bigmoney1: taken, +1 money, 350 jump
    Spike,        // dici1: protection, 35 coins, or death
    Box,          // xiangzi: 350 jump; taken only when struck from above
    Springboard,  // taizi: 350 jump, stays
    Star,         // bluestar: 1500 star jump, stays
    Shield,       // dunpai
    Shoes,        // xiezi
    Parachute,    // san
    Magnet,       // citie: no jump
    Power,        // power: 3000 skill jump
    Balloon,      // qiqiu: the hero grows
    Floor,        // checker only: the full-width bounce a check starts from
    Target,       // checker only: the full-width row where the next segment begins
};

// The 14 item names a map may use, in the tile order of the game's maps.
inline constexpr std::array<std::string_view, 14> kItemNames = {
    "smallmoney", "bigmoney", "smallmoney1", "bigmoney1", "dici1", "xiangzi", "taizi",
    "bluestar",   "dunpai",   "xiezi",       "san",       "citie", "power",   "qiqiu"};

// Kind of a map item name; nullopt for a name the game does not know.
std::optional<Kind> kindFromName(std::string_view name);

// Short label for messages ("coin", "spike", ...).
std::string_view kindLabel(Kind kind);

}  // namespace tools::mapcheck
