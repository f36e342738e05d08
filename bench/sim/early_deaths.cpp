/*
 * Decides whether the map or the bot is to blame for an early death. Loading reads every game map
 * and the item sizes up front, and gives no judge if one of them fails to read or has problems.
 * Judging turns the greatest height into a segment index, builds the stretch of maps around it and
 * hands that to the map checker. Each verdict is cached under the stretch's name, so a repeated
 * stretch costs only a lookup.
 */
#include "bench/sim/early_deaths.h"

#include <algorithm>

#include "engine/assets/file_system.h"
#include "engine/core/log.h"
#include "game/data/GameRules.h"
#include "tools/mapcheck/checker.h"
#include "tools/mapcheck/item_sizes.h"
#include "tools/mapcheck/segment.h"

namespace bench {

namespace mc = tools::mapcheck;

namespace {

constexpr int kGameMaps = 30;
constexpr int kStartThrough = 3;  // the last segment (by index) a start stretch may hold

}  // namespace

struct StretchJudge::Maps {
    mc::ItemSizes sizes;
    std::vector<mc::Segment> segments;  // by map index
};

std::unique_ptr<StretchJudge> StretchJudge::load(std::string& error) {
    const eng::FileSystem assets;
    auto sizes = mc::ItemSizes::load(assets);
    if (!sizes) {
        error = sizes.error().message;
        return nullptr;
    }
    auto maps = std::make_unique<Maps>();
    maps->sizes = *sizes;
    for (int i = 0; i < kGameMaps; ++i) {
        const std::string path = eng::log::format("map/map%d.tmx", i);
        mc::SegmentRead read =
            mc::readSegment(assets, path, eng::log::format("map%d", i), maps->sizes);
        if (!read.segment || !read.problems.empty()) {
            error = read.problems.empty() ? path + ": not read" : read.problems.front();
            return nullptr;
        }
        // Pushed in index order, so segments[i] is map i, which judge relies on.
        maps->segments.push_back(std::move(*read.segment));
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<StretchJudge>(new StretchJudge(std::move(maps)));
}

StretchJudge::StretchJudge(std::unique_ptr<Maps> maps) : maps_(std::move(maps)) {}
// Defined here because unique_ptr<Maps> needs the complete Maps to delete it.
StretchJudge::~StretchJudge() = default;

DeathCause StretchJudge::judge(const std::vector<PlacedSegment>& placed, int greatestHeight) {
    auto segment = [&](std::size_t i) -> const mc::Segment* {
        const int map = placed[i].map;
        if (map < 0 || map >= kGameMaps) return nullptr;
        return &maps_->segments[static_cast<std::size_t>(map)];
    };
    // Where the hero's box got highest: the height plus its flight height on screen.
    const float top = static_cast<float>(greatestHeight) + rules::kHeroRestY + rules::kHeroJumpRise;
    // segmentAt gives -1 for a height below the first base; that counts as segment 0 and so as a
    // start.
    const int at = std::max(segmentAt(placed, top), 0);
    // The launch lands the hero in the third segment; one that got no further than the fourth
    // is judged on the start through it (the seam into it assumes a climb from below).
    const bool start = at <= kStartThrough;
    // With at = 0, 1 or 2 the start holds 3 segments, with at = 3 it holds 4; at = 5 instead gives
    // the seam of segments 4 and 5.
    const std::size_t starting = at < 3 ? 3 : kStartThrough + 1;
    if (placed.size() < starting || (!start && static_cast<std::size_t>(at) >= placed.size()))
        return {false, "no stretch (too few segments placed)", ""};
    std::vector<const mc::Segment*> stretch;
    mc::Segment first;
    if (start) {
        first = mc::launchedThrough(*segment(0));
        stretch = {&first};
        for (std::size_t i = 1; i < starting; ++i) stretch.push_back(segment(i));
    } else {
        stretch = {segment(static_cast<std::size_t>(at) - 1),
                   segment(static_cast<std::size_t>(at))};
    }
    if (std::find(stretch.begin(), stretch.end(), nullptr) != stretch.end())
        return {false, "no stretch (a segment not of the game's maps)", ""};
    // The word is part of the cache key, since the same maps get a different check as a start than
    // as a seam.
    std::string name = start ? "start" : "seam";
    for (std::size_t i = 0; i < stretch.size(); ++i) name += (i ? " -> " : " ") + stretch[i]->label;
    if (auto known = known_.find(name); known != known_.end()) return known->second;
    const mc::CheckOptions options;
    const mc::ClimbVerdict v = start ? mc::checkStart(stretch, maps_->sizes, options)
                                     : mc::checkClimb(stretch, maps_->sizes, options, false);
    DeathCause cause{!v.ok, name, v.why};
    known_.emplace(name, cause);
    return cause;
}

}  // namespace bench
