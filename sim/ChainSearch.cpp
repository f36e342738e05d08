#include "sim/ChainSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/actors/ItemType.h"
#include "sim/FlightScan.h"
#include "sim/GameRules.h"

namespace sim {
namespace {

constexpr double kDt = 2 * rules::kFrameSeconds;  // every other frame
constexpr int kMaxSamples = ChainSearch::kCurveSamples;
// The hero's height on screen while it flies between bounces: one height for the whole flight,
// a little below the top (it sinks back to rest once the world's move is over).
constexpr float kHeroFlightY = kHeroJump - 20;
// Aim for a clear contact; keep a clear gap from spikes.
constexpr float kContactShrink = 0.8f;
constexpr float kSpikeGapX = 4;
constexpr float kSpikeGapY = 4;
constexpr double kRampSeconds = 0.1;
// Items further than this from the hop's start (vertically) are not met within one bounce.
constexpr float kBelow = 650;
constexpr float kAboveExtra = 150;
constexpr double kMoveMargin = 0.05;
// A bounce after which spikes are harmless (skill jump, shield) is worth this much height.
constexpr float kSafeBonus = 700;

// The height a chain reaches when its last bounce is off an item at y with this jump.
float ownApex(float y, float jump, bool safeAfter) {
    return safeAfter ? y + jump + kSafeBonus : y + jump;
}

// The first sample from `from` on at which y + off lies within (-reach, reach), for an offset
// that falls until sample `lowest` and rises after it; -1 for none.
int firstMeeting(const std::array<float, kMaxSamples>& off, int samples, int lowest, int from,
                 float y, float reach) {
    from = std::max(from, 0);
    if (from < lowest && y + off[lowest] < reach) {
        // Falling part: the first sample below the band's top.
        int lo = from, hi = lowest;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (y + off[mid] < reach)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (y + off[lo] > -reach) return lo;
    }
    const int start = std::max(from, lowest);
    if (start >= samples || y + off[samples - 1] <= -reach) return -1;
    // Rising part: the first sample above the band's bottom.
    int lo = start, hi = samples - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (y + off[mid] > -reach)
            hi = mid;
        else
            lo = mid + 1;
    }
    return y + off[lo] < reach ? lo : -1;
}

// Whether a spike `toSpike` from the hop's x stays at least `halfW` (and a point to spare for
// rounding) from every x of a way that heads `dx` from there and has gone `along` of it: then
// checking the way sample by sample cannot find a touch.
bool farFromPath(float dx, float along, float toSpike, float halfW) {
    const double a = dx < 0 ? -along : 0.0;
    const double b = dx < 0 ? 0.0 : along;
    double nearest = 1e9;
    const double spike = toSpike;
    for (const double s : {spike - kScreenWidth, spike, spike + kScreenWidth})
        nearest = std::min(nearest, s < a ? a - s : s > b ? s - b : 0.0);
    return nearest >= halfW + 1.0;
}

}  // namespace

void ChainSearch::reset(const WorldSnapshot& seen, const WorldMotion& motion,
                        const Limits& limits) {
    seen_ = &seen;
    motion_ = &motion;
    limits_ = limits;
    // Jump lengths come from a handful of item kinds; the bound only guards against odd input.
    constexpr std::size_t kMaxCurves = 16;
    if (!haveCurves_ || !(motion.jumpShape() == curveShape_) || curves_.size() > kMaxCurves) {
        curves_.clear();
        curveShape_ = motion.jumpShape();
        haveCurves_ = true;
    }
    bouncers_.clear();
    spikes_.clear();
    curves_.reserve(8);
    for (int k = 0; k < kCurveSamples; ++k) {
        const double moving = std::max(0.0, k * kDt - limits.lead - kRampSeconds / 2);
        moved_[k] = static_cast<float>(moving * limits.speed);
    }
    const float heroY = seen.hero.y;
    for (const ItemView& item : seen.items) {
        if (!item.visible) continue;
        if (item.screen.y < heroY - 1000 || item.screen.y > heroY + 2200) continue;
        if (item.kind == ITEM_DICI1) {
            if (limits.spikesHarmless) continue;
            spikes_.push_back(Entry{&item, item.screen.x, item.screen.y,
                                    (item.size.width + seen.heroBox.width) / 2 + kSpikeGapX,
                                    (item.size.height + seen.heroBox.height) / 2 + kSpikeGapY, 0,
                                    false});
        } else if (bouncesHero(item.kind)) {
            bool safeAfter = false;
            const float jump = jumpFor(item.kind, seen, safeAfter);
            bouncers_.push_back(Entry{&item, item.screen.x, item.screen.y,
                                      (item.size.width + seen.heroBox.width) / 2 * kContactShrink,
                                      (item.size.height + seen.heroBox.height) / 2 * kContactShrink,
                                      jump, safeAfter});
        }
    }
    apexBound_.assign(bouncers_.size(), std::numeric_limits<float>::quiet_NaN());
    // Heights and reaches side by side for the four-a-step scan, padded to a whole step.
    const std::size_t padded = (bouncers_.size() + 3) / 4 * 4;
    bouncerY_.assign(padded, 0.0f);
    bouncerReach_.assign(padded, 0.0f);
    for (std::size_t i = 0; i < bouncers_.size(); ++i) {
        bouncerY_[i] = bouncers_[i].y;
        bouncerReach_[i] = bouncers_[i].reachY;
    }
}

const std::array<float, ChainSearch::kCurveSamples>& ChainSearch::jumpCurve(float jump) {
    for (const Curve& c : curves_)
        if (c.jump == jump) return c.off;
    Curve& c = curves_.emplace_back();
    c.jump = jump;
    for (int k = 0; k < kCurveSamples; ++k) c.off[k] = motion_->jumpOffset(jump, k * kDt);
    return c.off;
}

ChainSearch::Result ChainSearch::after(const ItemView& first, double at, float jump) {
    hops_[0] = Hop{at, jump, -1, first.screen.x, first.screen.y};
    budget_ = limits_.budget;
    Result r;
    // The first item itself is used: find its entry so chains do not reuse it.
    for (std::size_t i = 0; i < bouncers_.size(); ++i)
        if (bouncers_[i].item == &first) hops_[0].entry = static_cast<int>(i);
    r.apex = expand(1, limits_.depth, r.followed);
    return r;
}

float ChainSearch::expand(int n, int depth, bool& followed) {
    const Hop& last = hops_[n - 1];
    float best = last.y + last.jump;
    followed = false;
    if (depth <= 0 || budget_ <= 0) return best;
    --budget_;

    // The world's offset from the bounce on, until the fall after it would end.
    const double move = last.jump * rules::kJumpSecondsPerScreen / rules::kScreenHeight;
    const int samples = std::min(kMaxSamples, static_cast<int>((move + kFall - kMoveMargin) / kDt));
    // The offset at this bounce; later bounces have it from the flight before (see Hop).
    Hop& self = hops_[n - 1];
    if (n == 1) self.base = motion_->offsetChange(last.at);
    Flight f;
    fillFlight(self.base, jumpCurve(last.jump), samples, f);
    f.safeFrom = static_cast<int>(std::ceil((limits_.spikesSafeUntil - last.at) / kDt));

    std::array<std::pair<float, int>, kMaxChildren> kids;
    const int count = gatherKids(n, f, kids);
    if (budget_ <= 0) return best;

    if (depth == 1) {
        // The children end their chains: only the highest one the hero gets to counts, so
        // they are tried from the highest apex down and the first one reached settles it.
        // Whether a chain follows at all matters only at the first bounce.
        std::array<float, kMaxChildren> apex;
        for (int c = 0; c < count; ++c) {
            const Entry& e = bouncers_[kids[c].second];
            apex[c] = ownApex(e.y, e.jump, e.safeAfter);
        }
        // Usually the first or second one tried is reached: a pick of the highest left beats
        // sorting them.
        for (int tried = 0; tried < count; ++tried) {
            const int c = static_cast<int>(std::max_element(apex.begin(), apex.begin() + count) -
                                           apex.begin());
            if (apex[c] <= best && n > 1) break;
            if (reachAt(n, f, kids[c].second) >= 0) {
                followed = true;
                best = std::max(best, apex[c]);
                break;
            }
            apex[c] = -std::numeric_limits<float>::infinity();
        }
        return best;
    }

    // Highest first.
    std::sort(kids.begin(), kids.begin() + count, [](auto& a, auto& b) { return a > b; });
    for (int c = 0; c < count && budget_ > 0; ++c) {
        const int child = kids[c].second;
        const int hit = reachAt(n, f, child);
        if (hit < 0) continue;
        const Entry& e = bouncers_[child];
        followed = true;
        if (depth == 2 && !e.safeAfter && reachableApex(child) <= best) {
            // The last bounce of the chain could not get higher than a chain already found:
            // it takes its node from the budget all the same.
            --budget_;
            continue;
        }
        hops_[n] = Hop{last.at + hit * kDt, e.jump, child, e.x, e.y, f.off[hit]};
        bool deeper = false;
        const float apex =
            e.safeAfter ? ownApex(e.y, e.jump, true) : expand(n + 1, depth - 1, deeper);
        best = std::max(best, apex);
    }
    return best;
}

void ChainSearch::fillFlight(float base, const std::array<float, kCurveSamples>& curve, int samples,
                             Flight& f) {
    f.samples = samples;
    const flight::Extremes e = flight::fillOffsets(base, curve.data(), samples, f.off.data());
    f.lowOff = e.low;
    f.highOff = e.high;
    f.lowest = e.lowest;
}

float ChainSearch::reachableApex(int child) {
    float& bound = apexBound_[child];
    if (!std::isnan(bound)) return bound;
    // Whatever the chain's way there, the bounces after this one are among the items in its
    // vertical reach (the test gatherKids starts with).
    const Entry& e = bouncers_[child];
    bound = e.y + e.jump;
    for (const Entry& o : bouncers_) {
        const float above = o.y - e.y;
        if (above < -kBelow || above > e.jump + kAboveExtra) continue;
        bound = std::max(bound, ownApex(o.y, o.jump, o.safeAfter));
    }
    return bound;
}

int ChainSearch::gatherKids(int n, const Flight& f,
                            std::array<std::pair<float, int>, kMaxChildren>& kids) const {
    const Hop& last = hops_[n - 1];
    int count = 0;
    // Once the list is full: the lowest kept child, which a higher one replaces.
    std::pair<float, int>* low = nullptr;
    // Takes bouncer i, which the flight meets, unless a hop used it or the list has higher ones.
    const auto consider = [&](int i) {
        const float y = bouncers_[i].y;
        if (low != nullptr && y <= low->first) return;
        bool used = false;
        for (int h = 0; h < n; ++h) used = used || hops_[h].entry == i;
        if (used) return;
        if (low != nullptr)
            *low = {y, i};
        else
            kids[count++] = {y, i};
        if (count == kMaxChildren) low = std::min_element(kids.begin(), kids.end());
    };
    // Which items the flight meets, in their order.
    const int total = static_cast<int>(bouncers_.size());
    flight::MeetTest test;
    test.lastY = last.y;
    test.below = kBelow;
    test.above = last.jump + kAboveExtra;
    test.lowOff = f.lowOff;
    test.highOff = f.highOff;
    test.flightY = kHeroFlightY;
    // The ground manager removes what the rise takes this far below the screen.
    test.dropRemoved = f.lowest > 0;
    test.lowestOff = f.off[f.lowest];
    test.removed = kGoneBelow;
    for (int from = 0; from < total; from += 64) {
        std::uint64_t met =
            flight::meetMask(bouncerY_.data(), bouncerReach_.data(), total, from, test);
        for (; met != 0; met &= met - 1) consider(from + std::countr_zero(met));
    }
    return count;
}

void ChainSearch::crossSpikes(const Hop& last, Flight& f) const {
    // When each spike crosses the hero's height on the way: up to two runs of samples (on the
    // way down and again on the way up). Only the spikes that cross are listed.
    const int spikeCount = std::min(static_cast<int>(spikes_.size()), kMaxSpikes);
    f.crossed = true;
    f.crossings = 0;
    for (int i = 0; i < spikeCount; ++i) {
        const Entry& sp = spikes_[i];
        if (sp.y + f.lowOff - kHeroFlightY >= sp.reachY ||
            sp.y + f.highOff - kHeroFlightY <= -sp.reachY)
            continue;
        // Which samples have the spike at the hero's height, as bits: the runs are read off
        // the mask without a branch per sample.
        std::uint64_t in = flight::crossingMask(f.off.data(), f.safeFrom, f.samples, sp.y,
                                                kHeroFlightY, sp.reachY);
        if (in == 0) continue;
        Crossing& c = f.spikeWhen[f.crossings++];
        c = Crossing{{-1, -1}, {-2, -2}, &sp, wrapDelta(last.x, sp.x)};
        for (int run = 0; run < 2 && in != 0; ++run) {
            const int from = std::countr_zero(in);
            const std::uint64_t rest = ~(in >> from);  // zero bits where the run goes on
            const int length = rest == 0 ? 64 - from : std::countr_zero(rest);
            c.from[run] = from;
            c.to[run] = from + length - 1;
            in = from + length >= 64 ? 0 : in & (~std::uint64_t{0} << (from + length));
        }
    }
}

int ChainSearch::reachAt(int n, Flight& f, int child) const {
    const Hop& last = hops_[n - 1];
    const Entry& e = bouncers_[child];
    const float dx = wrapDelta(last.x, e.x);
    const double travel = std::max(0.0f, std::fabs(dx) - e.halfW) / limits_.speed + kRampSeconds;
    const int ready = static_cast<int>(std::ceil((limits_.lead + travel) / kDt));
    const int hit = firstMeeting(f.off, f.samples, f.lowest, ready, e.y - kHeroFlightY, e.reachY);
    if (hit < 0) return -1;
    // Spike crossings are worked out once per bounce, and only when some child is in reach.
    if (!f.crossed) crossSpikes(last, f);
    // The way there: the hero holds its x for the lead, then heads over at full speed.
    std::array<float, kMaxSamples> pathX;
    int pathDone = -1;  // samples up to here have their x in pathX
    const float absDx = std::fabs(dx);
    for (int i = 0; i < f.crossings; ++i) {
        const Crossing& c = f.spikeWhen[i];
        const Entry& sp = *c.spike;
        for (int r = 0; r < 2; ++r) {
            const int from = c.from[r];
            if (from < 0 || from > hit) continue;
            const int to = std::min(c.to[r], hit);
            if (farFromPath(dx, std::min(absDx, moved_[to]), c.toSpike, sp.halfW)) continue;
            for (; pathDone < to; ++pathDone) {
                const float moved = moved_[pathDone + 1];
                pathX[pathDone + 1] =
                    wrapX(last.x + (absDx <= moved ? dx : std::copysign(moved, dx)));
            }
            for (int k = from; k <= to; ++k)
                if (std::fabs(wrapDelta(pathX[k], sp.x)) < sp.halfW) return -1;
        }
    }
    return hit;
}

}  // namespace sim
