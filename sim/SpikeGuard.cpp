#include "sim/SpikeGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "game/actors/ItemType.h"
#include "sim/GameRules.h"
#include "sim/Steering.h"

namespace sim {
namespace {

// How far ahead the guard looks, and the x positions it tries instead of the planned one.
constexpr int kFrames = 36;
constexpr float kTryStep = 15;
// Clearance kept from a spike's box, sideways and vertically.
constexpr float kGapX = 9;
constexpr float kGapY = 14;
// Items far from the hero's height cannot matter within the look-ahead.
constexpr float kNearY = 900;
constexpr int kMaxNear = 96;

struct Near {
    const ItemView* item;
    float halfW, halfH;
    bool spike;
};

struct Plan {
    int hit = -1;  // first frame touching a spike, -1 for none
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

GuardResult guardSpikes(const WorldSnapshot& seen, const WorldMotion& motion, float plannedX,
                        const GuardInput& in) {
    GuardResult out;
    out.x = plannedX;
    const double horizon = in.ahead + kFrames * in.frame;
    if (in.protectedFor >= horizon && !in.avoidStaying) return out;

    std::array<Near, kMaxNear> near{};
    int n = 0;
    bool anySpike = false;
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
        near[n++] = Near{&item, (item.size.width + seen.heroBox.width) / 2 + gx,
                         (item.size.height + seen.heroBox.height) / 2 + gy, spike};
        anySpike = anySpike || spike;
    }
    if (!anySpike) return out;

    // The frames already sent: a bounce among them changes everything after it.
    double sentBounceAt = -1;
    float sentJump = 0, sentOffset = 0, sentY = 0;
    {
        float x = in.seenHeroX;
        for (std::size_t f = 0; f < in.sentSince.size() && sentBounceAt < 0; ++f) {
            x += static_cast<float>(kPointsPerG * in.sentSince[f]);
            if (x >= kScreenWidth)
                x -= kScreenWidth;
            else if (x <= 0)
                x += kScreenWidth;
            const double t = (static_cast<double>(f) + 1) * in.frame;
            const float off = motion.offsetChange(t);
            const float y = motion.heroY(t);
            for (int i = 0; i < n; ++i) {
                const Near& e = near[i];
                if (e.spike || std::fabs(e.item->screen.y + off - y) >= e.halfH ||
                    std::fabs(wrapDelta(x, e.item->screen.x)) >= e.halfW)
                    continue;
                bool safeAfter = false;
                sentJump = jumpFor(e.item->kind, seen, safeAfter);
                if (safeAfter) return out;
                sentBounceAt = t;
                sentOffset = off;
                sentY = y;
                break;
            }
        }
    }

    // Until a play meets a bounce of its own, the world and the hero's height move the same way
    // whatever x it heads for: worked out once for all the tries.
    std::array<float, kFrames> startOff{}, startY{};
    for (int f = 0; f < kFrames; ++f) {
        const double t = in.ahead + (f + 1) * in.frame;
        if (sentBounceAt < 0) {
            startOff[f] = motion.offsetChange(t);
            startY[f] = motion.heroY(t);
        } else {
            startOff[f] = sentOffset + motion.jumpOffset(sentJump, t - sentBounceAt);
            startY[f] = std::min(kHeroJump,
                                 sentY + kHeroJumpSpeed * static_cast<float>(t - sentBounceAt));
        }
    }
    // And so do the items at the hero's height in each of those frames.
    std::array<std::array<std::uint8_t, kMaxNear>, kFrames> level;
    std::array<int, kFrames> levelCount{};
    static_assert(kMaxNear <= 256);
    for (int f = 0; f < kFrames; ++f)
        for (int i = 0; i < n; ++i)
            if (!(std::fabs(near[i].item->screen.y + startOff[f] - startY[f]) >= near[i].halfH))
                level[f][levelCount[f]++] = static_cast<std::uint8_t>(i);

    // Plays the frames heading for `target`: the first frame that touches a spike.
    auto play = [&](float target) {
        float x = in.heroX;
        double tilt = in.tilt;
        double bounceAt = sentBounceAt;
        float bounceJump = sentJump;
        float bounceOffset = sentOffset;
        float bounceY = sentY;
        bool ownBounce = false;
        for (int f = 0; f < kFrames; ++f) {
            const float d = wrapDelta(x, target);
            const double want =
                std::copysign(tiltForDistance(std::fabs(d), in.maxTilt, in.tiltStep), d);
            tilt += std::clamp(want - tilt, -in.tiltStep, in.tiltStep);
            tilt = std::clamp(tilt, -in.maxTilt, in.maxTilt);
            x += static_cast<float>(kPointsPerG * tilt);
            if (x >= kScreenWidth)
                x -= kScreenWidth;
            else if (x <= 0)
                x += kScreenWidth;
            const double t = in.ahead + (f + 1) * in.frame;
            float off, y;
            if (!ownBounce) {
                off = startOff[f];
                y = startY[f];
            } else {
                off = bounceOffset + motion.jumpOffset(bounceJump, t - bounceAt);
                y = std::min(kHeroJump, bounceY + kHeroJumpSpeed * static_cast<float>(t - bounceAt));
            }
            const bool armed = t >= in.protectedFor;
            const bool armedStaying = in.avoidStaying;
            const bool shared = !ownBounce;
            const int count = shared ? levelCount[f] : n;
            for (int j = 0; j < count; ++j) {
                const Near& e = near[shared ? level[f][j] : j];
                if (!shared && std::fabs(e.item->screen.y + off - y) >= e.halfH) continue;
                if (std::fabs(wrapDelta(x, e.item->screen.x)) >= e.halfW) continue;
                if (e.spike) {
                    if (e.item->kind == ITEM_DICI1 ? armed : armedStaying) return f;
                } else if (bounceAt < 0) {
                    bool safeAfter = false;
                    bounceJump = jumpFor(e.item->kind, seen, safeAfter);
                    if (safeAfter) return -1;
                    bounceAt = t;
                    bounceOffset = off;
                    bounceY = y;
                    ownBounce = true;
                }
            }
        }
        return -1;
    };

    out.hitFrame = play(plannedX);
    if (out.hitFrame < 0) return out;
    // The nearest clear x to the planned one; failing that, the way that touches latest.
    float best = plannedX;
    float bestScore = -1e9f;
    for (float x = 0; x < kScreenWidth; x += kTryStep) {
        const int hit = play(x);
        const float away = std::fabs(wrapDelta(plannedX, x));
        const float score = hit < 0 ? 1e6f - away : static_cast<float>(hit) * 100 - away;
        if (score > bestScore) {
            bestScore = score;
            best = x;
        }
    }
    out.x = best;
    out.changed = best != plannedX;
    return out;
}

}  // namespace sim
