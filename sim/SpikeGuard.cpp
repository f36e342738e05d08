#include "sim/SpikeGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "game/actors/ItemType.h"
#include "sim/GameRules.h"

namespace sim {
namespace {

// How far ahead the guard looks, and the x positions it tries instead of the planned one.
constexpr int kFrames = 36;
constexpr float kTryStep = 15;
constexpr int kTries = 36;  // 0, 15, ..., 525
// Clearance kept from a spike's box, sideways and vertically.
constexpr float kGapX = 9;
constexpr float kGapY = 14;
// Items far from the hero's height cannot matter within the look-ahead.
constexpr float kNearY = 900;
constexpr int kMaxNear = 96;
// Bounces of the tries' own that the guard keeps the flights of.
constexpr int kMaxFlights = 6;
// Far more than the rounding of a sum of a few screen heights in float.
constexpr float kRoundingMargin = 1;

struct Near {
    float x, y, halfW, halfH;
    bool spike;
    bool isSpike;  // a spike, not an item kept clear of while restless
    bool safeAfter;
    float jump;  // of a bounce off it
};

// The world's move and the hero's height in each frame from `from` on, and the items at the
// hero's height in each of those frames, in the order of `near`.
struct Flight {
    int from = 0;
    std::array<float, kFrames> off, y;
    std::array<int, kFrames> count;
    std::array<std::array<std::uint8_t, kMaxNear>, kFrames> level;
    static_assert(kMaxNear <= 256);

    void listLevels(std::span<const Near> near) {
        // An item whose whole range of heights misses the hero's in every frame, by more than
        // rounding could make up, is not checked frame by frame.
        float lowApart = 1e30f, highApart = -1e30f;
        bool bounded = true;
        for (int f = from; f < kFrames; ++f) {
            count[f] = 0;
            bounded = bounded && std::fabs(off[f]) < 1e5f && std::fabs(y[f]) < 1e5f;
            lowApart = std::min(lowApart, off[f] - y[f]);
            highApart = std::max(highApart, off[f] - y[f]);
        }
        for (int i = 0; i < static_cast<int>(near.size()); ++i) {
            const Near& e = near[i];
            if (bounded && std::fabs(e.y) < 1e5f &&
                (e.y + lowApart >= e.halfH + kRoundingMargin ||
                 e.y + highApart <= -e.halfH - kRoundingMargin))
                continue;
            for (int f = from; f < kFrames; ++f)
                if (!(std::fabs(e.y + off[f] - y[f]) >= e.halfH))
                    level[f][count[f]++] = static_cast<std::uint8_t>(i);
        }
    }
};

// The tilt law with the distance from which it gives the greatest tilt: from there on no square
// root is needed. Each step of the law grows with the distance, in floating point too, so one
// distance that gives the greatest tilt stands for all longer ones. Below it, tiltForDistance's
// own operations with its constants worked out once.
class TiltLaw final {
public:
    TiltLaw(double maxTilt, double tiltStep)
        : maxTilt_(maxTilt),
          a1_(kPointsPerG / 2),
          a1Squared_(a1_ * a1_),
          fourA2_(4 * (kPointsPerG / 2 / tiltStep)),
          twoA2_(2 * (kPointsPerG / 2 / tiltStep)) {
        if (maxTilt > 0 && tiltStep > 0) {
            const double a2 = kPointsPerG / 2 / tiltStep;
            const auto d = static_cast<float>((a2 * maxTilt + a1_) * maxTilt * (1 + 1e-6));
            if (tiltForDistance(d, maxTilt, tiltStep) == maxTilt) full_ = d;
        }
    }
    double operator()(float distance) const {
        if (distance >= full_) return maxTilt_;
        if (distance <= 0 || maxTilt_ <= 0) return 0;
        const double a = (-a1_ + std::sqrt(a1Squared_ + fourA2_ * distance)) / twoA2_;
        return std::min(a, maxTilt_);
    }

private:
    double maxTilt_, a1_, a1Squared_, fourA2_, twoA2_;
    float full_ = std::numeric_limits<float>::infinity();
};

}  // namespace

double tiltForDistance(float distance, double maxTilt, double tiltStep) {
    if (distance <= 0 || maxTilt <= 0) return 0;
    // Slowing down from tilt a in steps of tiltStep covers about 25 a (a / tiltStep + 1) / 2.
    const double a2 = kPointsPerG / 2 / tiltStep;
    const double a1 = kPointsPerG / 2;
    const double a = (-a1 + std::sqrt(a1 * a1 + 4 * a2 * distance)) / (2 * a2);
    return std::min(a, maxTilt);
}

namespace {

// The items near the hero's height the guard plays against: the spikes (and, restless, the
// items that stay) to keep clear of, and the takeable bouncing items, whose bounce changes the
// world's move. Their number; `anySpike`: some are to be kept clear of.
int gatherNear(const WorldSnapshot& seen, const GuardInput& in, std::array<Near, kMaxNear>& store,
               bool& anySpike) {
    int n = 0;
    anySpike = false;
    const float heroY = seen.hero.y;
    for (const ItemView& item : seen.items) {
        if (!item.visible || !item.attached) continue;
        if (item.kind == ITEM_DICI1 && in.paying != nullptr && item.id == in.paying) continue;
        const bool spike =
            item.kind == ITEM_DICI1 || (in.avoidStaying && staysAfterBounce(item.kind));
        if (!spike && !(bouncesHero(item.kind) && item.takeable)) continue;
        if (std::fabs(item.screen.y - heroY) > kNearY) continue;
        if (n == kMaxNear) break;
        const float gx = spike ? kGapX : 0;
        const float gy = spike ? kGapY : 0;
        Near& e = store[n++];
        e.x = item.screen.x;
        e.y = item.screen.y;
        e.halfW = (item.size.width + seen.heroBox.width) / 2 + gx;
        e.halfH = (item.size.height + seen.heroBox.height) / 2 + gy;
        e.spike = spike;
        e.isSpike = item.kind == ITEM_DICI1;
        e.safeAfter = false;
        e.jump = spike ? 0 : jumpFor(item.kind, seen, e.safeAfter);
        anySpike = anySpike || spike;
    }
    return n;
}

// A bounce that the frames sent since the snapshot have made, though the snapshot does not
// show it yet: it changes everything after it.
struct SentBounce {
    double at = -1;  // seconds after the snapshot; -1: none
    float jump = 0, offset = 0, y = 0;
    bool safe = false;  // spikes are harmless after it: nothing to guard
};

SentBounce bounceAmongSent(const WorldMotion& motion, std::span<const Near> near,
                           const GuardInput& in) {
    SentBounce b;
    float x = in.seenHeroX;
    for (std::size_t f = 0; f < in.sentSince.size(); ++f) {
        x += static_cast<float>(kPointsPerG * in.sentSince[f]);
        if (x >= kScreenWidth)
            x -= kScreenWidth;
        else if (x <= 0)
            x += kScreenWidth;
        const double t = (static_cast<double>(f) + 1) * in.frame;
        // The world's move only for a frame with a bouncing item beside the hero.
        bool moved = false;
        float off = 0, y = 0;
        for (const Near& e : near) {
            if (e.spike || std::fabs(wrapDelta(x, e.x)) >= e.halfW) continue;
            if (!moved) {
                off = motion.offsetChange(t);
                y = motion.heroY(t);
                moved = true;
            }
            if (std::fabs(e.y + off - y) >= e.halfH) continue;
            if (e.safeAfter) {
                b.safe = true;
                return b;
            }
            b.jump = e.jump;
            b.at = t;
            b.offset = off;
            b.y = y;
            return b;
        }
    }
    return b;
}

// The frames ahead played for any x the guard tries, with the bot's own tilt law. Until a try
// meets a bounce of its own, the world and the hero's height move the same way whatever x it
// heads for, and so do the items at the hero's height: worked out once for all the tries. After
// a try's own bounce, the same holds for the tries that bounce in the same frame with the same
// jump.
class GuardPlay final {
public:
    GuardPlay(const WorldMotion& motion, std::span<const Near> near, const GuardInput& in,
              const SentBounce& sent)
        : motion_(motion), near_(near), in_(in), sent_(sent), tiltLaw_(in.maxTilt, in.tiltStep) {
        for (int f = 0; f < kFrames; ++f) {
            const double t = frameTime(f);
            if (sent.at < 0) {
                shared_.off[f] = motion.offsetChange(t);
                shared_.y[f] = motion.heroY(t);
            } else {
                shared_.off[f] = sent.offset + motion.jumpOffset(sent.jump, t - sent.at);
                shared_.y[f] =
                    std::min(kHeroJump, sent.y + kHeroJumpSpeed * static_cast<float>(t - sent.at));
            }
        }
        shared_.listLevels(near);
    }

    // The first frame at which heading for `target` touches a spike; -1 for none.
    int firstHit(float target) {
        float x = in_.heroX;
        double tilt = in_.tilt;
        bool bounced = sent_.at >= 0;
        const Flight* flight = &shared_;
        for (int f = 0; f < kFrames; ++f) {
            const float d = wrapDelta(x, target);
            const double want = std::copysign(tiltLaw_(std::fabs(d)), d);
            tilt += std::clamp(want - tilt, -in_.tiltStep, in_.tiltStep);
            tilt = std::clamp(tilt, -in_.maxTilt, in_.maxTilt);
            x += static_cast<float>(kPointsPerG * tilt);
            if (x >= kScreenWidth)
                x -= kScreenWidth;
            else if (x <= 0)
                x += kScreenWidth;
            const int count = flight->count[f];
            if (count == 0) continue;
            const bool armed = frameTime(f) >= in_.protectedFor;
            const Flight* next = flight;
            for (int j = 0; j < count; ++j) {
                const Near& e = near_[flight->level[f][j]];
                if (std::fabs(wrapDelta(x, e.x)) >= e.halfW) continue;
                if (e.spike) {
                    if (e.isSpike ? armed : in_.avoidStaying) return f;
                } else if (!bounced) {
                    if (e.safeAfter) return -1;
                    bounced = true;
                    next = &flightAfter(f, e.jump);
                }
            }
            flight = next;
        }
        return -1;
    }

private:
    struct OwnFlight {
        int bounce = -1;
        float jump = 0;
        Flight flight;
    };

    double frameTime(int f) const { return in_.ahead + (f + 1) * in_.frame; }

    const Flight& flightAfter(int b, float jump) {
        for (const OwnFlight& o : own_)
            if (o.bounce == b && o.jump == jump) return o.flight;
        OwnFlight& o = own_[ownNext_++ % kMaxFlights];
        o.bounce = b;
        o.jump = jump;
        Flight& fl = o.flight;
        fl.from = b + 1;
        const double bounceAt = frameTime(b);
        for (int f = fl.from; f < kFrames; ++f) {
            const double t = frameTime(f);
            fl.off[f] = shared_.off[b] + motion_.jumpOffset(jump, t - bounceAt);
            fl.y[f] = std::min(kHeroJump,
                               shared_.y[b] + kHeroJumpSpeed * static_cast<float>(t - bounceAt));
        }
        fl.listLevels(near_);
        return fl;
    }

    const WorldMotion& motion_;
    std::span<const Near> near_;
    const GuardInput& in_;
    SentBounce sent_;
    TiltLaw tiltLaw_;
    Flight shared_;
    std::array<OwnFlight, kMaxFlights> own_;
    int ownNext_ = 0;
};

// The nearest clear x to the planned one; failing that, the way that touches latest (ties go
// to the lower x). Tried nearest first: once a clear way is found, no farther try can score
// higher.
float nearestClearX(GuardPlay& play, float plannedX) {
    struct Try {
        float x, away;
        int index;
    };
    std::array<Try, kTries> tries;
    int count = 0;
    for (float x = 0; x < kScreenWidth && count < kTries; x += kTryStep, ++count)
        tries[count] = Try{x, std::fabs(wrapDelta(plannedX, x)), count};
    std::sort(tries.begin(), tries.begin() + count, [](const Try& a, const Try& b) {
        return a.away < b.away || (a.away == b.away && a.index < b.index);
    });
    float best = plannedX;
    float bestScore = -1e9f;
    int bestIndex = kTries;
    for (int k = 0; k < count; ++k) {
        const Try& t = tries[k];
        const float clearScore = 1e6f - t.away;
        if (clearScore < bestScore || (clearScore == bestScore && t.index > bestIndex)) continue;
        const int hit = play.firstHit(t.x);
        const float score = hit < 0 ? clearScore : static_cast<float>(hit) * 100 - t.away;
        if (score > bestScore || (score == bestScore && t.index < bestIndex)) {
            bestScore = score;
            bestIndex = t.index;
            best = t.x;
        }
    }
    return best;
}

}  // namespace

GuardResult guardSpikes(const WorldSnapshot& seen, const WorldMotion& motion, float plannedX,
                        const GuardInput& in) {
    GuardResult out;
    out.x = plannedX;
    const double horizon = in.ahead + kFrames * in.frame;
    if (in.protectedFor >= horizon && !in.avoidStaying) return out;

    std::array<Near, kMaxNear> store;
    bool anySpike = false;
    const int n = gatherNear(seen, in, store, anySpike);
    if (!anySpike) return out;
    const std::span<const Near> near(store.data(), static_cast<std::size_t>(n));
    const SentBounce sent = bounceAmongSent(motion, near, in);
    if (sent.safe) return out;

    GuardPlay play(motion, near, in, sent);
    out.hitFrame = play.firstHit(plannedX);
    if (out.hitFrame < 0) return out;
    out.x = nearestClearX(play, plannedX);
    out.changed = out.x != plannedX;
    return out;
}

}  // namespace sim
