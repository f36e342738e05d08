#include "engine/physics/layer_index.h"

#include "engine/scene/node.h"

namespace eng::detail {

void LayerIndex::clear(std::size_t slots) {
    // Groups stay (with their memory) and are taken again by the next parent that needs one.
    for (Group& g : groups_) {
        g.entries.clear();
        g.parent = nullptr;
        g.tallest = g.reach = 0;
        g.unsorted = false;
    }
    loose_.clear();
    where_.assign(slots, {kNone, 0});
}

void LayerIndex::add(std::uint32_t slot, const Node* parent, std::optional<Rect> local,
                     float reach) {
    if (!local || !finite(*local)) {
        where_[slot] = {kLoose, static_cast<std::uint32_t>(loose_.size())};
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
    if (g == none) groups_.emplace_back();
    Group& grp = groups_[g];
    grp.parent = parent;
    grp.entries.push_back(entryOf(slot, *local));
    grp.tallest = std::max(grp.tallest, local->maxY() - local->minY());
    grp.reach = std::max(grp.reach, reach);
    grp.unsorted = true;
    where_[slot] = {static_cast<std::int32_t>(g), 0};
}

void LayerIndex::renumber(std::size_t g) {
    const auto& entries = groups_[g].entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        where_[entries[i].slot].pos = static_cast<std::uint32_t>(i);
}

void LayerIndex::sort() {
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        Group& grp = groups_[g];
        if (!grp.unsorted) continue;
        std::sort(grp.entries.begin(), grp.entries.end(),
                  [](const Entry& x, const Entry& y) { return x.minY < y.minY; });
        renumber(g);
        grp.unsorted = false;
    }
}

bool LayerIndex::move(std::uint32_t slot, std::optional<Rect> local) {
    if (slot >= where_.size()) return false;
    const Where w = where_[slot];
    const bool placeable = local && finite(*local);
    if (w.group == kNone) return false;
    if (w.group == kLoose) return !placeable;
    if (!placeable) return false;
    Group& grp = groups_[static_cast<std::size_t>(w.group)];
    grp.entries[w.pos] = entryOf(slot, *local);
    grp.tallest = std::max(grp.tallest, local->maxY() - local->minY());
    grp.unsorted = true;
    return true;
}

void LayerIndex::sortMoved() {
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        Group& grp = groups_[g];
        if (!grp.unsorted) continue;
        // Moved items are few and near their old places: insertion sort, no allocation.
        auto& e = grp.entries;
        for (std::size_t i = 1; i < e.size(); ++i) {
            const Entry x = e[i];
            std::size_t j = i;
            for (; j > 0 && e[j - 1].minY > x.minY; --j) e[j] = e[j - 1];
            e[j] = x;
        }
        renumber(g);
        grp.unsorted = false;
    }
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
