// Stretch: the items of one climb the checker searches, laid out in world (item layer)
// coordinates the way the game places them. A stretch starts with a full-width floor one
// tile below its first segment and ends with a full-width target row where the segment after
// its last one begins. Segments after the first land when the game would place them, so their
// height is only known during the climb: each item belongs to a group whose offset the climb
// sets (group 0, the floor and the first segment, is fixed).
//
// A launch stretch is the start of a run instead: no floor, the first segment at height 0 as the
// game places a run's first segment, and the hero launched from its start by the skill jump.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tools/mapcheck/item_kind.h"

namespace tools::mapcheck {

struct ItemSizes;
struct Segment;

struct StretchItem {
    Kind kind = Kind::Coin;
    float cx = 0;                // centre x
    float cy = 0;                // centre y relative to its group's offset
    float halfW = 0, halfH = 0;  // body half extents, edge outline included
    int group = 0;
    int segment = -1;  // index into Stretch::segments; -1 for the floor, the target, bursts
    int column = -1, row = -1;
    int spike = -1;  // burst coins: the spike (item index) they come out of
    bool fullWidth = false;
};

enum class StretchStart { Floor, Launch };

class Stretch final {
public:
    // `firstShift`: how much later than its due height the first segment was placed.
    Stretch(std::span<const Segment* const> segments, const ItemSizes& sizes, float firstShift,
            StretchStart start = StretchStart::Floor);

    const std::vector<StretchItem>& items() const { return items_; }
    const std::vector<const Segment*>& segments() const { return segments_; }
    int groupCount() const { return static_cast<int>(groupBegin_.size()) - 1; }
    // Items of group g (floor, segment items, target; no bursts) are [groupBegin(g),
    // groupBegin(g + 1)), sorted by cy.
    int groupBegin(int g) const { return groupBegin_[static_cast<std::size_t>(g)]; }
    float groupBaseOffset() const { return firstShift_; }
    // Group placed once the height reaches g x 960 (g >= 1).
    static float placeHeight(int g);

    bool launch() const { return launch_; }
    // The floor; in a launch stretch a stand-in for the launch, out of every way's reach.
    int floorItem() const { return floor_; }
    float startHeight() const;  // height at the opening bounce off the floor, or the launch
    // The eight burst coins of a spike: [burstBegin(s), burstBegin(s) + 8); -1 if not a spike.
    int burstBegin(int spikeItem) const { return burstOf_[static_cast<std::size_t>(spikeItem)]; }
    int spikeCount() const { return spikes_; }
    float maxHalfHeight() const { return maxHalfH_; }

    // "map12 row 3 col 4", "the floor below map12", "the launch", "the start of the next
    // segment".
    std::string describe(int item) const;

private:
    std::vector<const Segment*> segments_;
    std::vector<StretchItem> items_;
    std::vector<int> groupBegin_;
    std::vector<int> burstOf_;
    int floor_ = 0;
    int spikes_ = 0;
    float firstShift_ = 0;
    float maxHalfH_ = 0;
    bool launch_ = false;
};

}  // namespace tools::mapcheck
