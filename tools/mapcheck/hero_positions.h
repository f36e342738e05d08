// HeroPositions: where the hero may be sideways in one state of the climb search. While the
// player steers freely that is one set of positions; while the tilt from before a jump is
// still held, one set per move (points a frame), keeping only the moves that occur.
#pragma once

#include <vector>

#include "tools/mapcheck/pos_set.h"

namespace tools::mapcheck {

struct HeroPositions {
    struct Class {
        int move;
        PosSet set;
    };
    bool held = false;
    std::vector<Class> classes;  // held: ascending moves, none empty; free: one, move 0

    static HeroPositions free(const PosSet& s);
    // Becomes the free form with `s`, keeping the storage.
    void setFree(const PosSet& s);
    bool empty() const;
    PosSet all() const;
    // Adds positions with that move (held form).
    void add(int move, const PosSet& s);
    // Contract for both: `o` is of the same form (equal state keys make sure of it).
    void subtract(const HeroPositions& o);
    void unite(const HeroPositions& o);
    HeroPositions masked(const PosSet& m) const;
    // masked(m) into `out`, keeping out's storage.
    void maskInto(const PosSet& m, HeroPositions& out) const;
    void remove(const PosSet& m);
};

}  // namespace tools::mapcheck
