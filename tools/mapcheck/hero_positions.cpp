/*
 * Stores the hero's possible positions as pairs of move and set, sorted by move; the free form is
 * a single pair at move 0. add keeps the order, and subtract and unite need it to match pairs of
 * equal move. Pairs emptied by subtracting, removing or masking are dropped, so either form can
 * end up with no pairs, which empty() also accepts.
 */
#include "tools/mapcheck/hero_positions.h"

#include <algorithm>

namespace tools::mapcheck {
namespace {

void prune(std::vector<HeroPositions::Class>& classes) {
    std::erase_if(classes, [](const HeroPositions::Class& c) { return c.set.none(); });
}

}  // namespace

HeroPositions HeroPositions::free(const PosSet& s) {
    HeroPositions p;
    p.classes.push_back({0, s});
    return p;
}

void HeroPositions::setFree(const PosSet& s) {
    held = false;
    classes.resize(1);
    classes[0] = {0, s};
}

bool HeroPositions::empty() const {
    for (const auto& c : classes)
        if (c.set.any()) return false;
    return true;
}

PosSet HeroPositions::all() const {
    PosSet u;
    for (const auto& c : classes) u |= c.set;
    return u;
}

void HeroPositions::add(int move, const PosSet& s) {
    if (s.none()) return;
    if (classes.empty() || classes.back().move < move) {  // the usual case: moves in order
        classes.push_back({move, s});
        return;
    }
    // With moves -3 and 5 stored, a new 2 stops at 5 and goes in before it, while another 5 is
    // merged into the set already there.
    auto it = std::lower_bound(classes.begin(), classes.end(), move,
                               [](const Class& c, int m) { return c.move < m; });
    if (it != classes.end() && it->move == move)
        it->set |= s;
    else
        classes.insert(it, {move, s});
}

// Both lists ascend, so one forward pass of `it` finds the equal moves.
void HeroPositions::subtract(const HeroPositions& o) {
    auto it = o.classes.begin();
    for (auto& c : classes) {
        while (it != o.classes.end() && it->move < c.move) ++it;
        if (it != o.classes.end() && it->move == c.move) c.set.subtract(it->set);
    }
    prune(classes);
}

void HeroPositions::unite(const HeroPositions& o) {
    for (const auto& c : o.classes) add(c.move, c.set);
}

HeroPositions HeroPositions::masked(const PosSet& m) const {
    HeroPositions p;
    maskInto(m, p);
    return p;
}

// `out` must be another object: its list is cleared before this one is read.
void HeroPositions::maskInto(const PosSet& m, HeroPositions& out) const {
    out.held = held;
    out.classes.clear();
    for (const auto& c : classes)
        if (PosSet s = c.set & m; s.any()) out.classes.push_back({c.move, s});
}

void HeroPositions::remove(const PosSet& m) {
    for (auto& c : classes) c.set.subtract(m);
    prune(classes);
}

}  // namespace tools::mapcheck
