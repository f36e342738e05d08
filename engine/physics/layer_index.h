// LayerIndex: the contact world's static bodies kept in their parent's space, sorted by height.
//
// Items sit still in the layer that scrolls them: their rectangles in the parent's space change
// only when the item itself moves (its node tells the world), not when the layer scrolls. A step
// maps a moving body's box into each parent's space and visits only the entries near it. The
// index is only a filter: the world still tests every visited body on its world rectangle,
// worked out as before, so what touches does not depend on the index. Bodies it cannot place
// (detached or turned nodes, rectangles that are not finite) are visited every time, and so are
// all bodies of a parent that turns or has no usable scale. Internal to the physics module.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Node;

namespace detail {

class LayerIndex {
public:
    // Forgets every entry (keeps the memory); `slots` is the number of bodies in the world.
    void clear(std::size_t slots);
    // Room for `slots` bodies, in one parent's group (the first parent's, or the only one).
    void reserve(std::size_t slots);
    // Adds the body at `slot` of the world's list. `local`: its rectangle in its parent's space,
    // or none to visit it always. `reach`: how far from its rectangle it can touch, in world
    // units (half an edge box's edge width).
    void add(std::uint32_t slot, const Node* parent, std::optional<Rect> local, float reach);
    // Call after the adds.
    void sort();
    // The body at `slot` moved in its parent: its entry goes to its new place at once. False
    // when the index must be built again (the body can no longer be placed, or now can).
    bool move(std::uint32_t slot, std::optional<Rect> local);
    // Once a step, before visitNear: each parent's world transform.
    void prepare();

    // Calls fn(slot, parentWorld) for every body that may touch the world rectangle `box`:
    // parentWorld is the parent's world transform, or null for a body visited always.
    template <class Fn>
    void visitNear(const Rect& box, Fn&& fn) const;

private:
    struct Entry {
        float minY, maxY, minX, maxX;
        std::uint32_t slot;
    };
    struct Group {
        const Node* parent = nullptr;
        std::vector<Entry> entries;  // by minY
        float tallest = 0;           // the greatest maxY - minY
        float reach = 0;
        bool mapped = false;  // this step: the parent's transform maps boxes into its space
        Affine world;
    };
    // Where a body's entry is: its group (or kLoose, kNone for bodies not in the index) and
    // its minY, by which it is found again (no positions to renumber when entries shift).
    struct Where {
        std::int32_t group;
        float minY;
    };
    static constexpr std::int32_t kLoose = -1;
    static constexpr std::int32_t kNone = -2;

    static bool finite(const Rect& r) {
        return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.maxX()) &&
               std::isfinite(r.maxY());
    }
    static Entry entryOf(std::uint32_t slot, const Rect& r) {
        return {r.minY(), r.maxY(), r.minX(), r.maxX(), slot};
    }

    std::vector<Group> groups_;
    std::vector<std::uint32_t> loose_;
    std::vector<Where> where_;
};

template <class Fn>
void LayerIndex::visitNear(const Rect& box, Fn&& fn) const {
    const bool boxFinite = finite(box);
    for (const Group& g : groups_) {
        if (g.entries.empty()) continue;
        if (!g.mapped || !boxFinite) {
            for (const Entry& e : g.entries) fn(e.slot, &g.world);
            continue;
        }
        const Affine& p = g.world;
        // Rounding in either space is far below this slack; it only widens the filter.
        const float slack =
            g.reach + 1e-3f +
            1e-5f * (std::fabs(box.minX()) + std::fabs(box.maxX()) + std::fabs(box.minY()) +
                     std::fabs(box.maxY()) + std::fabs(p.tx) + std::fabs(p.ty));
        float x0 = (box.minX() - slack - p.tx) / p.a, x1 = (box.maxX() + slack - p.tx) / p.a;
        float y0 = (box.minY() - slack - p.ty) / p.d, y1 = (box.maxY() + slack - p.ty) / p.d;
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        const float from = y0 - g.tallest;
        auto it = std::lower_bound(g.entries.begin(), g.entries.end(), from,
                                   [](const Entry& e, float y) { return e.minY < y; });
        for (; it != g.entries.end() && it->minY <= y1; ++it)
            if (it->maxY >= y0 && it->maxX >= x0 && it->minX <= x1) fn(it->slot, &g.world);
    }
    for (std::uint32_t slot : loose_) fn(slot, nullptr);
}

}  // namespace detail
}  // namespace eng
