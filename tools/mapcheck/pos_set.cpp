/*
 * Holds positions as bits in ten 64-bit words, position x at bit x + 32, so 0..540 fill bits
 * 32..572 with a margin on both sides. shift and spread first let positions run into the margins,
 * then fold brings them back in at the other edge. Outside those steps the margins stay empty, and
 * count, the comparisons and the searches for the lowest and highest member depend on that.
 */
#include "tools/mapcheck/pos_set.h"

#include <algorithm>
#include <bit>

namespace tools::mapcheck {
namespace {

// Shifting a 64-bit value by 64 is undefined, so that case has its own branch. range needs it when
// hi falls on the last bit of a word, as 31 does at bit 63.
constexpr std::uint64_t lowBits(unsigned n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

}  // namespace

PosSet PosSet::range(int lo, int hi) {
    PosSet s;
    lo = std::max(lo, 0);
    hi = std::min(hi, kMax);
    if (lo > hi) return s;
    const auto first = static_cast<unsigned>(lo + kOffset);
    const auto last = static_cast<unsigned>(hi + kOffset);
    const unsigned a = first / 64, b = last / 64;
    for (unsigned i = a; i <= b; ++i) s.w_[i] = ~std::uint64_t{0};
    // Both ends are cut with AND, so a range inside one word keeps both cuts: 10..20 leaves bits
    // 42..52 of word 0.
    s.w_[a] &= ~lowBits(first % 64);
    s.w_[b] &= lowBits(last % 64 + 1);
    return s;
}

bool PosSet::any() const {
    std::uint64_t o = 0;
    for (std::uint64_t w : w_) o |= w;
    return o != 0;
}

std::size_t PosSet::count() const {
    std::size_t n = 0;
    for (std::uint64_t w : w_) n += static_cast<std::size_t>(std::popcount(w));
    return n;
}

bool PosSet::test(int x) const {
    if (x < 0 || x > kMax) return false;
    const auto b = static_cast<unsigned>(x + kOffset);
    return (w_[b / 64] >> (b % 64)) & 1u;
}

// Positions off the screen are ignored, which keeps the margins empty.
void PosSet::set(int x) {
    if (x < 0 || x > kMax) return;
    const auto b = static_cast<unsigned>(x + kOffset);
    w_[b / 64] |= std::uint64_t{1} << (b % 64);
}

int PosSet::lowest() const {
    for (std::size_t i = 0; i < kWords; ++i)
        if (w_[i]) return static_cast<int>(i * 64) + std::countr_zero(w_[i]) - kOffset;
    return -1;
}

int PosSet::highest() const {
    for (std::size_t i = kWords; i-- > 0;)
        if (w_[i]) return static_cast<int>(i * 64) + 63 - std::countl_zero(w_[i]) - kOffset;
    return -1;
}

// Runs from the top word down so that w[i - 1] still has its old bits when they are carried over;
// shiftDown runs the other way for the same reason. With n 0 the carry would shift by 64, so shift
// skips both calls for dx 0.
void PosSet::shiftUp(Words& w, unsigned n) {
    for (std::size_t i = kWords; i-- > 1;) w[i] = (w[i] << n) | (w[i - 1] >> (64 - n));
    w[0] <<= n;
}

void PosSet::shiftDown(Words& w, unsigned n) {
    for (std::size_t i = 0; i + 1 < kWords; ++i) w[i] = (w[i] >> n) | (w[i + 1] << (64 - n));
    w[kWords - 1] >>= n;
}

void PosSet::fold(Words& w) {
    // Bits 0..32 hold x -32..0 (they come in at x + 540, bits 540..572); bits 572..604 hold
    // x 540..572 (they come in at x - 540, bits 32..64); bits 33..571 stay.
    constexpr unsigned kRightBit = kMax + kOffset;  // 572 = word 8, bit 60
    constexpr unsigned kBand = kOffset + 1;         // 33 bits each side
    // Both bands are copied out before either is cleared, because each lands on the end of the
    // other: x 540 comes in at bit 32 and x 0 at bit 572.
    const std::uint64_t left = w[0] & lowBits(kBand);
    const std::uint64_t right = ((w[kRightBit / 64] >> (kRightBit % 64)) |
                                 (w[kRightBit / 64 + 1] << (64 - kRightBit % 64))) &
                                lowBits(kBand);
    w[0] &= ~lowBits(kBand);
    w[kRightBit / 64] &= lowBits(kRightBit % 64);
    for (std::size_t i = kRightBit / 64 + 1; i < kWords; ++i) w[i] = 0;
    w[0] |= right << kOffset;
    // The 33rd bit does not fit in word 0: x 572 becomes 32, which is bit 64, the first of word 1.
    w[1] |= right >> (64 - kOffset);
    constexpr unsigned kLeftTo = kMax - kOffset + kOffset;  // x -32 lands at 508: bit 540
    w[kLeftTo / 64] |= left << (kLeftTo % 64);
    w[kLeftTo / 64 + 1] |= left >> (64 - kLeftTo % 64);
}

PosSet PosSet::shifted(int dx) const {
    PosSet s = *this;
    s.shift(dx);
    return s;
}

// A member at 530 moved by 20 reaches 550 and wraps to 10. The wrap also runs for dx 0, so 0 and
// 540 change places. A move longer than kMaxMove could pass beyond the bands that fold reads, and
// those positions would be lost.
void PosSet::shift(int dx) {
    if (dx > 0) shiftUp(w_, static_cast<unsigned>(dx));
    if (dx < 0) shiftDown(w_, static_cast<unsigned>(-dx));
    fold(w_);
}

PosSet PosSet::spread(int reach) const {
    static const PosSet kAll = all();
    if (*this == kAll) return *this;
    // Word by word: a move of at most kMaxMove < 64 reaches only the neighbouring words, so
    // each word is spread on a window of three. Radius r grows to r + a with a <= 2r + 1 per
    // step, so the spread stays contiguous.
    PosSet s;
    for (std::size_t i = 0; i < kWords; ++i) {
        std::uint64_t mid = w_[i];
        if (mid == ~std::uint64_t{0}) {
            s.w_[i] = mid;
            continue;
        }
        std::uint64_t lo = i > 0 ? w_[i - 1] : 0;
        std::uint64_t hi = i + 1 < kWords ? w_[i + 1] : 0;
        if ((lo | mid | hi) == 0) continue;
        // A reach of 32 takes four rounds, with steps of 1, 3, 9 and 19. Each step is at least 1
        // and below 64, so the shifts by 64 - a are defined.
        for (int r = 0; r < reach;) {
            const auto a = static_cast<unsigned>(std::min(2 * r + 1, reach - r));
            const std::uint64_t nlo = lo | (lo << a) | (lo >> a) | (mid << (64 - a));
            const std::uint64_t nmid =
                mid | (mid << a) | (lo >> (64 - a)) | (mid >> a) | (hi << (64 - a));
            const std::uint64_t nhi = hi | (hi << a) | (mid >> (64 - a)) | (hi >> a);
            lo = nlo;
            mid = nmid;
            hi = nhi;
            r += static_cast<int>(a);
        }
        s.w_[i] = mid;
    }
    fold(s.w_);
    return s;
}

PosSet& PosSet::operator|=(const PosSet& o) {
    for (std::size_t i = 0; i < kWords; ++i) w_[i] |= o.w_[i];
    return *this;
}

PosSet& PosSet::operator&=(const PosSet& o) {
    for (std::size_t i = 0; i < kWords; ++i) w_[i] &= o.w_[i];
    return *this;
}

PosSet& PosSet::subtract(const PosSet& o) {
    for (std::size_t i = 0; i < kWords; ++i) w_[i] &= ~o.w_[i];
    return *this;
}

bool PosSet::isSubsetOf(const PosSet& o) const {
    for (std::size_t i = 0; i < kWords; ++i)
        if (w_[i] & ~o.w_[i]) return false;
    return true;
}

}  // namespace tools::mapcheck
