// PosSet: a set of the hero's horizontal positions, whole points 0..540, with the game's
// screen wrap (a move ending at or past 540 comes in at x - 540, one ending at or below 0 at
// x + 540). Moves and spreads are word-wide bit operations.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tools/mapcheck/game_rules.h"

namespace tools::mapcheck {

class PosSet final {
public:
    static constexpr int kMax = rules::kScreenWidth;  // positions 0..kMax
    static constexpr int kMaxMove = 32;               // largest move or spread in one step

    static PosSet all() { return range(0, kMax); }
    // Positions lo..hi, clipped to 0..kMax; empty when lo > hi.
    static PosSet range(int lo, int hi);

    bool any() const;
    bool none() const { return !any(); }
    std::size_t count() const;
    bool test(int x) const;
    void set(int x);
    // Lowest and highest member; -1 when empty.
    int lowest() const;
    int highest() const;

    // Every position moved by dx (|dx| <= kMaxMove), wrapped.
    PosSet shifted(int dx) const;
    void shift(int dx);
    // Every position reachable with one move of at most `reach` points (<= kMaxMove), wrapped.
    PosSet spread(int reach) const;

    PosSet& operator|=(const PosSet& o);
    PosSet& operator&=(const PosSet& o);
    PosSet& subtract(const PosSet& o);
    friend PosSet operator&(PosSet a, const PosSet& b) { return a &= b; }
    friend PosSet operator|(PosSet a, const PosSet& b) { return a |= b; }
    bool operator==(const PosSet&) const = default;
    bool isSubsetOf(const PosSet& o) const;

private:
    // Unwrapped positions -kOffset..kMax+kOffset live at bit x + kOffset.
    static constexpr int kOffset = 32;
    static constexpr std::size_t kWords = 10;
    using Words = std::array<std::uint64_t, kWords>;

    static void shiftUp(Words& w, unsigned n);    // 0 < n < 64
    static void shiftDown(Words& w, unsigned n);  // 0 < n < 64
    // Applies the wrap to unwrapped positions.
    static void fold(Words& w);

    Words w_{};
};

}  // namespace tools::mapcheck
