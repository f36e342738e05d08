/*
 * Packs rectangles by keeping a list of free rectangles, which may overlap one another, and
 * cutting each placed rectangle out of all of them. packAtlas turns padding into larger rectangles
 * and a smaller bin, then offers candidate bins to packRects from the smallest area up and takes
 * the first that works. The free list lives within one packRects call, so each bin starts afresh.
 */
#include "tools/common/rect_packer.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <tuple>

namespace tools {

namespace {

bool contains(const PixelRect& outer, const PixelRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

// The free area left of `free` after `used` is taken out of it, as up to four maximal
// rectangles (the MaxRects split).
void splitFree(const PixelRect& free, const PixelRect& used, std::vector<PixelRect>& out) {
    if (!overlaps(free, used)) {
        out.push_back(free);
        return;
    }
    // Each piece spans the full height or width of the free rectangle, so pieces can overlap at
    // the corners. Taking 30x20 from the top left of 100x100 leaves {30, 0, 70, 100} on the right
    // and {0, 20, 100, 80} below.
    if (used.x > free.x) out.push_back({free.x, free.y, used.x - free.x, free.h});
    if (used.right() < free.right())
        out.push_back({used.right(), free.y, free.right() - used.right(), free.h});
    if (used.y > free.y) out.push_back({free.x, free.y, free.w, used.y - free.y});
    if (used.bottom() < free.bottom())
        out.push_back({free.x, used.bottom(), free.w, free.bottom() - used.bottom()});
}

// Drops rectangles that lie inside another. The overlapping splits produce them; they offer no
// extra room and would only lengthen the list for later placements.
void pruneContained(std::vector<PixelRect>& rects) {
    std::vector<PixelRect> kept;
    kept.reserve(rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        bool redundant = false;
        for (std::size_t j = 0; j < rects.size() && !redundant; ++j) {
            if (i == j || !contains(rects[j], rects[i])) continue;
            // Of two equal rectangles keep the first one only.
            redundant = !(rects[i] == rects[j]) || j < i;
        }
        if (!redundant) kept.push_back(rects[i]);
    }
    rects = std::move(kept);
}

// Pairs up the sides 16, 32, 64 and so on, with maxSize as the last side even when it is no power
// of two: 100 gives 16, 32, 64, 100, and 8 gives just 8.
std::vector<PixelSize> candidateBins(int maxSize) {
    std::vector<int> sides;
    for (int s = 16; s <= maxSize; s *= 2) sides.push_back(s);
    if (sides.empty() || sides.back() != maxSize) sides.push_back(maxSize);
    std::vector<PixelSize> bins;
    for (int w : sides) {
        for (int h : sides) bins.push_back({w, h});
    }
    // Smallest area first; of equal areas the squarer, then the wider one.
    std::stable_sort(bins.begin(), bins.end(), [](PixelSize a, PixelSize b) {
        // At area 1024 this yields 32x32, then 64x16, then 16x64.
        const long long areaA = 1LL * a.w * a.h, areaB = 1LL * b.w * b.h;
        return std::make_tuple(areaA, std::max(a.w, a.h), -a.w) <
               std::make_tuple(areaB, std::max(b.w, b.h), -b.w);
    });
    return bins;
}

}  // namespace

std::optional<std::vector<PixelRect>> packRects(std::span<const PixelSize> sizes, PixelSize bin) {
    std::vector<PixelRect> placed(sizes.size());
    std::vector<PixelRect> freeRects{{0, 0, bin.w, bin.h}};

    // Big rectangles first: they are the hard ones to place. Ties keep input order.
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const PixelSize sa = sizes[a], sb = sizes[b];
        return std::make_tuple(std::max(sa.w, sa.h), sa.w * sa.h) >
               std::make_tuple(std::max(sb.w, sb.h), sb.w * sb.h);
    });

    for (std::size_t index : order) {
        const PixelSize s = sizes[index];
        // A size without area sits at the origin and takes no free space.
        if (s.w <= 0 || s.h <= 0) {
            placed[index] = {0, 0, std::max(s.w, 0), std::max(s.h, 0)};
            continue;
        }
        bool found = false;
        PixelRect best;
        auto bestScore = std::make_tuple(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
        for (const PixelRect& f : freeRects) {
            if (f.w < s.w || f.h < s.h) continue;
            const int leftW = f.w - s.w, leftH = f.h - s.h;
            // The lowest score wins: the smaller leftover side, then the larger, then the topmost
            // and leftmost spot. A 30x20 rectangle leaves 40 and 80 in a 70x100 space but 70 and
            // 60 in a 100x80 one, so 40 beats 60 and the first is chosen.
            const auto score =
                std::make_tuple(std::min(leftW, leftH), std::max(leftW, leftH), f.y, f.x);
            if (score < bestScore) {
                bestScore = score;
                best = {f.x, f.y, s.w, s.h};
                found = true;
            }
        }
        if (!found) return std::nullopt;
        placed[index] = best;

        std::vector<PixelRect> next;
        next.reserve(freeRects.size() * 2);
        // Every free rectangle is cut, not just the chosen one, since others may cover the same
        // spot and a later rectangle could then land on this one.
        for (const PixelRect& f : freeRects) splitFree(f, best, next);
        pruneContained(next);
        freeRects = std::move(next);
    }
    return placed;
}

eng::Result<AtlasLayout> packAtlas(std::span<const PixelSize> sizes, const AtlasOptions& options) {
    const int pad = std::max(options.padding, 0);
    if (options.maxSize <= pad) {
        return eng::makeError("ATLAS", "",
                              "max size " + std::to_string(options.maxSize) +
                                  " leaves no room with padding " + std::to_string(pad));
    }
    // Each rectangle reserves `pad` pixels on its right and bottom; the bin loses `pad` on its
    // left and top. So every gap, also to the border, is at least `pad` wide.
    std::vector<PixelSize> padded;
    padded.reserve(sizes.size());
    long long area = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const PixelSize s = sizes[i];
        // One pad on each side must fit: with padding 2 and max size 256, a width of 252 passes
        // and 253 fails.
        if (s.w + 2 * pad > options.maxSize || s.h + 2 * pad > options.maxSize) {
            return eng::makeError(
                "ATLAS", "",
                "rect " + std::to_string(i) + " (" + std::to_string(s.w) + "x" +
                    std::to_string(s.h) + ") does not fit in " + std::to_string(options.maxSize) +
                    "x" + std::to_string(options.maxSize) + " with padding " + std::to_string(pad));
        }
        padded.push_back({s.w + pad, s.h + pad});
        area += 1LL * (s.w + pad) * (s.h + pad);
    }

    for (PixelSize bin : candidateBins(options.maxSize)) {
        const PixelSize inner{bin.w - pad, bin.h - pad};
        // A bin smaller than the summed area cannot work, so packing is not tried; enough area
        // still does not guarantee a fit.
        if (1LL * inner.w * inner.h < area) continue;
        auto placed = packRects(padded, inner);
        if (!placed) continue;
        AtlasLayout layout{bin, {}};
        layout.rects.reserve(sizes.size());
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const PixelRect& p = (*placed)[i];
            // Moves from the reduced bin back into the full one and restores the requested size:
            // with padding 2, {0, 0, 12, 12} becomes {2, 2, 10, 10}.
            layout.rects.push_back({p.x + pad, p.y + pad, sizes[i].w, sizes[i].h});
        }
        return layout;
    }
    return eng::makeError("ATLAS", "",
                          std::to_string(sizes.size()) + " rects do not fit together in " +
                              std::to_string(options.maxSize) + "x" +
                              std::to_string(options.maxSize) + " with padding " +
                              std::to_string(pad));
}

}  // namespace tools
