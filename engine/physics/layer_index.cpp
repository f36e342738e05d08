/*
 * Groups placeable bodies by parent node and keeps each group sorted by minY, so a visit can
 * search for its start instead of scanning. A build runs clear, then add for each body, then sort;
 * after that, move shifts single entries in place, and prepare refreshes the parents' transforms
 * before visits. where_ holds each slot's group and minY, the key by which move finds an entry
 * again, so the two must change together.
 */
#include "engine/physics/layer_index.h"

#include "engine/scene/node.h"

namespace eng::detail {

void LayerIndex::clear(std::size_t slots) {
    // Groups stay (with their memory) and are taken again by the next parent that needs one.
    for (Group& g : groups_) {
        g.entries.clear();
        g.parent = nullptr;
        g.tallest = g.reach = 0;
    }
    loose_.clear();
    where_.assign(slots, {kNone, 0});
}

void LayerIndex::reserve(std::size_t slots) {
    if (groups_.empty()) groups_.emplace_back();
    groups_.front().entries.reserve(slots);
    loose_.reserve(slots);
    where_.reserve(slots);
}

void LayerIndex::add(std::uint32_t slot, const Node* parent, std::optional<Rect> local,
                     float reach) {
    // A body without a finite rectangle has no place in a sorted group, and a NaN minY would break
    // the ordering that the binary searches rely on.
    if (!local || !finite(*local)) {
        where_[slot] = {kLoose, 0};
        loose_.push_back(slot);
        return;
    }
    // The parent's group, else the first free one (groups are taken again after a clear).
    const std::size_t none = groups_.size();
    std::size_t g = none, freeGroup = none;
    for (std::size_t k = 0; k < groups_.size() && g == none; ++k) {
        if (!groups_[k].entries.empty())
            g = groups_[k].parent == parent ? k : none;
        else if (freeGroup == none)
            freeGroup = k;
    }
    if (g == none) g = freeGroup;
    // With no match and no free group, g equals the old size, which is exactly the index of the
    // group appended here.
    if (g == none) groups_.emplace_back();
    Group& grp = groups_[g];
    grp.parent = parent;
    grp.entries.push_back(entryOf(slot, *local));
    grp.tallest = std::max(grp.tallest, local->maxY() - local->minY());
    grp.reach = std::max(grp.reach, reach);
    where_[slot] = {static_cast<std::int32_t>(g), local->minY()};
}

void LayerIndex::sort() {
    for (Group& grp : groups_)
        std::sort(grp.entries.begin(), grp.entries.end(),
                  [](const Entry& x, const Entry& y) { return x.minY < y.minY; });
}

bool LayerIndex::move(std::uint32_t slot, std::optional<Rect> local) {
    if (slot >= where_.size()) return false;
    Where& w = where_[slot];
    const bool placeable = local && finite(*local);
    if (w.group == kNone) return false;
    // A loose body that still cannot be placed needs no change, so this answers true; one that now
    // can be placed needs a rebuild.
    if (w.group == kLoose) return !placeable;
    if (!placeable) return false;
    Group& grp = groups_[static_cast<std::size_t>(w.group)];
    auto& e = grp.entries;
    auto byMinY = [](const Entry& x, float y) { return x.minY < y; };
    // Entries may share a minY, so the search lands on the first of them and the loop walks on to
    // the right slot.
    auto it = std::lower_bound(e.begin(), e.end(), w.minY, byMinY);
    while (it != e.end() && it->slot != slot) ++it;
    if (it == e.end()) return false;
    const Entry moved = entryOf(slot, *local);
    // Shift the entries between its old and new place by one (a wrap moves it across them all).
    if (it != e.begin() && (it - 1)->minY > moved.minY) {
        // Moving down: with minY 1, 3, 5, 7 and the 7 going to 2, this finds 3; 3 and 5 shift up
        // one, giving 1, 2, 3, 5.
        auto to = std::upper_bound(e.begin(), it, moved.minY,
                                   [](float y, const Entry& x) { return y < x.minY; });
        std::move_backward(to, it, it + 1);
        *to = moved;
    } else if (it + 1 != e.end() && (it + 1)->minY < moved.minY) {
        // Moving up: with 1, 3, 5, 7 and the 1 going to 6, this finds 7; 3 and 5 shift down one
        // and 6 lands just before 7.
        auto to = std::lower_bound(it + 1, e.end(), moved.minY, byMinY);
        std::move(it + 1, to, it);
        *(to - 1) = moved;
    } else {
        *it = moved;
    }
    w.minY = moved.minY;
    // Only raised here: too large a value merely starts visitNear's search earlier, while too
    // small a one would skip tall entries.
    grp.tallest = std::max(grp.tallest, local->maxY() - local->minY());
    return true;
}

void LayerIndex::prepare() {
    for (Group& g : groups_) {
        if (g.entries.empty()) continue;
        g.world = g.parent ? g.parent->worldTransform() : Affine::identity();
        const Affine& p = g.world;
        // Only an unturned parent with a usable scale maps a box onto a box.
        g.mapped = p.b == 0 && p.c == 0 && std::isfinite(p.a) && std::isfinite(p.d) &&
                   std::isfinite(p.tx) && std::isfinite(p.ty) && std::fabs(p.a) > 1e-12f &&
                   std::fabs(p.d) > 1e-12f;
    }
}

}  // namespace eng::detail
