// Climb search: does a player who tilts at most maxTilt, and who holds the tilt for the
// reaction time after every jump, get from the floor of a stretch to its target row?
//
// The search runs the game frame by frame on sets of the hero's horizontal positions (and,
// while the tilt is held, the move of each): every item whose body the hero's box overlaps
// acts as in the game, so jumps, spikes and pick-ups are never optional. States that the
// game cannot tell apart are merged; see docs/mapcheck.md for the model and its limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tools::mapcheck {

class Stretch;

struct SearchOptions {
    float maxTilt = 0.6f;    // g
    double reaction = 0.15;  // s
    double minSlack = 0;     // s: a jump met with less time left before the fall ends is a miss
    int phase = 0;           // frame (0..5) of the first 0.1 s step
    int startMoney = 0;      // coins the player brings
    float heroWidth = 100;   // hero armature content size, unscaled
    float heroHeight = 130;
    std::size_t maxStates = 150000;
};

struct Hop {           // one jump of a climb
    int item = -1;     // what the hero jumped off
    float height = 0;  // world height at the jump
    double slack = 0;  // seconds left before the fall would have ended
};

struct SearchResult {
    bool ok = false;
    bool exhausted = false;  // gave up at maxStates
    std::vector<Hop> path;   // ok: from the floor to the target row
    // Not ok: the highest item jumped off, and what ended every climb from it.
    int highestItem = -1;
    bool fellShort = false;    // a fall ended with nothing met
    bool tooTight = false;     // something was met, with less than minSlack left
    std::vector<int> killers;  // spikes that killed (without 35 coins or a protection)
    bool enlarged = false;     // some of those kills hit the hero grown by a balloon
    std::size_t states = 0;
};

// Storage one search leaves to the next: searches made one after another (on one thread) may
// share it, which spares most of their allocations. The results do not depend on it.
class SearchSpace final {
public:
    SearchSpace();
    ~SearchSpace();
    SearchSpace(const SearchSpace&) = delete;
    SearchSpace& operator=(const SearchSpace&) = delete;

private:
    struct Impl;
    friend SearchResult searchClimb(const Stretch&, const SearchOptions&, SearchSpace&);
    std::unique_ptr<Impl> impl_;
};

SearchResult searchClimb(const Stretch& stretch, const SearchOptions& options);
SearchResult searchClimb(const Stretch& stretch, const SearchOptions& options, SearchSpace& space);

}  // namespace tools::mapcheck
