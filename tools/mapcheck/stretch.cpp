/*
 * Lays the items of consecutive segments out as one list of bodies with centres and half extents.
 * The constructor does the work: it fills one group per segment plus a last one for the target,
 * sorts each by height, then appends the coins that spikes burst into. The other methods look
 * results up by item index, so the order of items_ must not change once floor_ and burstOf_ hold
 * indices into it.
 */
#include "tools/mapcheck/stretch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "tools/mapcheck/game_rules.h"
#include "tools/mapcheck/item_sizes.h"
#include "tools/mapcheck/segment.h"

namespace tools::mapcheck {
namespace {

// The floor and the target are rows of the smallest coin: the least a neighbour could offer.
constexpr std::string_view kRowItem = "smallmoney";
constexpr std::string_view kBurstItem = "bigmoney";
constexpr float kOutOfReach = -1e6f;

// Fills in only the kind and the half extents; the caller sets centre and group. The edge is added
// after scaling, so it keeps its width whatever the item scale.
StretchItem body(Kind kind, eng::Size image) {
    StretchItem it;
    it.kind = kind;
    it.halfW = image.width * rules::kItemScale / 2 + rules::kEdgeHalfWidth;
    it.halfH = image.height * rules::kItemScale / 2 + rules::kEdgeHalfWidth;
    return it;
}

}  // namespace

float Stretch::placeHeight(int g) { return static_cast<float>(g) * rules::kPlaceAbove; }

// Segments are kept as pointers, so they must outlive the stretch.
Stretch::Stretch(std::span<const Segment* const> segments, const ItemSizes& sizes, float firstShift,
                 StretchStart start)
    : segments_(segments.begin(), segments.end()),
      firstShift_(firstShift),
      launch_(start == StretchStart::Launch) {
    const eng::Size rowSize = *sizes.find(kRowItem);
    // A row item sits in a row one tile below (floor) or above (target) the segment grid.
    auto row = [&](Kind kind, float py, int group) {
        StretchItem it = body(kind, rowSize);
        it.fullWidth = true;
        it.cx = rules::kScreenWidth / 2.0f;
        it.cy = py + rowSize.height / 2 + rules::kPlaceAbove;
        it.group = group;
        return it;
    };
    const float bottomPy = rules::kMapTop - static_cast<float>(rules::kMapRows * rules::kTileSize);
    const float nextBottomPy = bottomPy + rules::kTileSize;  // row 15 of the next segment

    groupBegin_.push_back(0);
    // The extra pass after the last segment adds the target's group: two segments give groups 0, 1
    // and 2.
    for (std::size_t s = 0; s <= segments_.size(); ++s) {
        const int g = static_cast<int>(s);
        std::vector<StretchItem> group;
        group.reserve((s < segments_.size() ? segments_[s]->items.size() : 0) + 1);
        if (s == 0) {
            // A launch has no floor: its stand-in lies far below anything the climb meets.
            group.push_back(row(Kind::Floor, launch_ ? kOutOfReach : bottomPy, 0));
        }
        if (s < segments_.size()) {
            for (const SegmentItem& si : segments_[s]->items) {
                StretchItem it = body(si.kind, si.image);
                // The centre comes from the unscaled picture, whose corner is px, py; the item
                // scale changes only the body's extents around it.
                it.cx = si.px + si.image.width / 2;
                it.cy = si.py + si.image.height / 2 + rules::kPlaceAbove;
                it.group = g;
                it.segment = g;
                it.column = si.column;
                it.row = si.row;
                group.push_back(it);
            }
        } else {
            group.push_back(row(Kind::Target, nextBottomPy, g));
        }
        if (g == 0)
            for (auto& it : group) it.cy += firstShift_;
        std::stable_sort(group.begin(), group.end(),
                         [](const StretchItem& a, const StretchItem& b) { return a.cy < b.cy; });
        items_.insert(items_.end(), group.begin(), group.end());
        groupBegin_.push_back(static_cast<int>(items_.size()));
    }
    // Searched for after sorting, which may have moved the floor from the front of group 0.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].kind == Kind::Floor) floor_ = static_cast<int>(i);

    burstOf_.assign(items_.size(), -1);
    // Fixed before any burst is appended, so the loop visits placed items only while items_ grows.
    const std::size_t placed = items_.size();
    const eng::Size burstSize = *sizes.find(kBurstItem);
    for (std::size_t i = 0; i < placed; ++i) {
        if (items_[i].kind != Kind::Spike) continue;
        ++spikes_;
        burstOf_[i] = static_cast<int>(items_.size());
        // A copy, because push_back below may reallocate items_ and leave a reference dangling.
        const StretchItem spike = items_[i];
        // Eight coins stand 45 degrees apart, at 0, 45 and so on up to 315.
        for (int k = 0; k < rules::kBurstCoins; ++k) {
            // NOLINTNEXTLINE(bugprone-integer-division): whole degrees, as the game has them
            const float a = static_cast<float>(k * 360 / rules::kBurstCoins) * rules::kBurstDegree;
            StretchItem it = body(Kind::Coin, burstSize);
            it.cx = spike.cx + rules::kBurstRadius * std::cos(a);
            it.cy = spike.cy + rules::kBurstRadius * std::sin(a);
            it.group = spike.group;
            // describe() indexes segments_ with this before it looks at spike, so a burst coin
            // needs a valid segment too.
            it.segment = spike.segment;
            it.spike = static_cast<int>(i);
            items_.push_back(it);
        }
    }
    // Burst coins get -1 as well, so burstBegin() can be asked about every item index.
    burstOf_.resize(items_.size(), -1);
    for (const auto& it : items_) maxHalfH_ = std::max(maxHalfH_, it.halfH);
}

float Stretch::startHeight() const {
    if (launch_) return 0;
    return items_[static_cast<std::size_t>(floor_)].cy - rules::kHeroRestY;
}

std::string Stretch::describe(int item) const {
    const StretchItem& it = items_[static_cast<std::size_t>(item)];
    if (it.kind == Kind::Floor)
        return launch_ ? "the launch" : "the floor below " + segments_.front()->label;
    if (it.kind == Kind::Target) return "the bottom row of the next segment";
    const std::string where = segments_[static_cast<std::size_t>(it.segment)]->label;
    if (it.spike >= 0) return "a coin burst from the spike at " + describe(it.spike);
    return where + eng::log::format(" row %d col %d (%s)", it.row, it.column,
                                    std::string(kindLabel(it.kind)).c_str());
}

}  // namespace tools::mapcheck
