#include "sim/Steering.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "game/actors/Hero.h"
#include "game/actors/ItemType.h"

namespace sim {
namespace {

constexpr float kScreenWidth = 540;
constexpr double kStep = 1.0 / 60;
constexpr double kHorizon = 3.0;
// Spikes that money would pay for cost the run's coins and end the rise: avoided when it is
// cheap, accepted when nothing else bounces.
constexpr double kPaidSpikePenalty = 0.6;
// Overlap margins: aim for a clear contact, keep a clear gap from a spike.
constexpr float kContactShrink = 0.8f;
constexpr float kSpikeGap = 4;
// Looking one bounce further: how long after a bounce, how far below the bounced item, and the
// hero's height on screen meanwhile.
constexpr double kFollowUpSeconds = 1.4;
constexpr float kFollowUpBelow = 150;
constexpr float kHeroFlightY = 450;
constexpr double kNoFollowUpPenalty = 0.8;
constexpr int kFollowUpChecks = 6;
constexpr int kMaxLookAhead = 4;
constexpr int kFollowUpBudget = 12;
// Longer than anything the planner looks at.
constexpr double kNever = 1e9;
// Time to get the tilt up to speed and back.
constexpr double kRampSeconds = 0.1;

bool bounces(int kind) {
    switch (kind) {
        case ITEM_SMALLMONEY:
        case ITEM_BIGMONEY:
        case ITEM_SMALLMONEY1:
        case ITEM_BIGMONEY1:
        case ITEM_XIANGZI:
        case ITEM_TAIZI:
        case ITEM_DUNPAI:
        case ITEM_XIEZI:
        case ITEM_SAN:
        case ITEM_POWER:
        case ITEM_BLUESTAR2:
        case ITEM_QIQIU:
            return true;
        default:
            return false;
    }
}

// How long the hero needs to cover a horizontal distance.
double travelTime(float distance, const SteeringLimits& limits) {
    if (distance <= 0) return 0;
    if (limits.speed <= 0) return kNever;
    return distance / limits.speed + kRampSeconds;
}

struct Window {
    double enter = 0;  // seconds after the snapshot
    double leave = 0;
};

// When the item's box overlaps the hero's height band, within the horizon.
std::optional<Window> verticalWindow(const ItemView& item, const WorldSnapshot& seen,
                                     const WorldMotion& motion, double horizon, float shrink,
                                     double from = 0) {
    const float reach = (item.size.height + seen.heroBox.height) / 2 * shrink;
    std::optional<Window> w;
    for (double t = from; t <= horizon; t += kStep) {
        const float y = item.screen.y + motion.offsetChange(t);
        const bool overlap = std::fabs(y - motion.heroY(t)) < reach;
        if (overlap && !w)
            w = Window{t, t};
        else if (overlap)
            w->leave = t;
        else if (w)
            break;
    }
    return w;
}

// How long spikes stay harmless from the snapshot on (the skill jump lasts until its move
// ends, the magnet and the shield on their clocks), and what they cost after that.
constexpr double kMagnetSeconds = 5;
constexpr double kShieldSeconds = 5;
constexpr double kProtectionMargin = 0.1;

double protectedFor(const WorldSnapshot& s, const WorldMotion& motion) {
    double t = 0;
    if (s.skill) t = std::max(t, motion.riseEndsIn());
    if (s.magnet) t = std::max(t, kMagnetSeconds - s.magnetTime);
    if (s.heroEffect == EFF_SAFE) t = std::max(t, kShieldSeconds - s.heroEffectTime);
    return t - kProtectionMargin;
}

bool spikesArePaid(const WorldSnapshot& s) {
    return s.wudi > 0 || s.money >= 35;
}

struct Spike {
    const ItemView* item;
    float halfWidth;  // spike and hero together, plus the gap
    Window when;      // seconds from now
};

// Where the hero is `t` seconds from now when it heads for `target` at full speed.
float heroXAt(float heroX, float target, double t, const SteeringLimits& limits) {
    const float d = wrapDelta(heroX, target);
    const auto moved = static_cast<float>(std::max(0.0, t - kRampSeconds / 2) * limits.speed);
    return wrapX(heroX + (std::fabs(d) <= moved ? d : std::copysign(moved, d)));
}

bool pathHits(const std::vector<Spike>& spikes, float heroX, float target, double until,
              const SteeringLimits& limits) {
    for (const Spike& s : spikes) {
        const double from = std::max(0.0, s.when.enter);
        const double to = std::min(s.when.leave, until);
        for (double t = from; t <= to; t += kStep)
            if (std::fabs(wrapDelta(heroXAt(heroX, target, t, limits), s.item->screen.x)) <
                s.halfWidth)
                return true;
    }
    return false;
}

// The jump a bouncing item gives, and whether spikes are harmless after it.
float jumpOf(int kind, const WorldSnapshot& seen, bool& safeAfter) {
    safeAfter = kind == ITEM_POWER || kind == ITEM_DUNPAI;
    if (kind == ITEM_POWER) return 3000;
    const float bonus = seen.shoes && kind != ITEM_XIEZI ? 200.0f : 0.0f;
    return (kind == ITEM_BLUESTAR2 ? 1500.0f : 350.0f) + bonus;
}

// After bouncing at `target` `arrival` seconds from now, can the hero get out of the way of the
// spikes that the bounce brings down to it (it notices the bounce only after the lead)?
bool bounceHits(const std::vector<Spike>& spikes, float target, double arrival, float jump,
                double safeUntil, const WorldSnapshot& seen, const WorldMotion& motion,
                const SteeringLimits& limits) {
    const double bounceAt = arrival + limits.lead;  // seconds after the snapshot
    for (const Spike& s : spikes) {
        const float dx = std::fabs(wrapDelta(target, s.item->screen.x));
        if (dx >= s.halfWidth) continue;
        const double escape = travelTime(s.halfWidth - dx, limits);
        const double until = std::min(bounceAt + limits.lead + escape, bounceAt + kFollowUpSeconds);
        const float reach = (s.item->size.height + seen.heroBox.height) / 2;
        const float heroY = motion.heroY(bounceAt);
        for (double t = std::max(bounceAt, safeUntil); t <= until; t += kStep) {
            const float y = s.item->screen.y + motion.offsetChangeAfterBounce(bounceAt, jump, t);
            if (std::fabs(y - heroY) < reach) return true;
        }
    }
    return false;
}

// A bounce the hero might make: when (seconds after the snapshot), with how long a jump, off
// which item.
struct Hop {
    double at;
    float jump;
    const ItemView* item;
};

// The world's offset change `t` seconds after the snapshot if the hero makes these bounces.
float chainOffset(const WorldMotion& motion, const Hop* hops, int n, double t) {
    if (n == 0 || t < hops[0].at) return motion.offsetChange(t);
    float off = motion.offsetChange(hops[0].at);
    for (int i = 0; i < n; ++i) {
        const double next = i + 1 < n ? hops[i + 1].at : t;
        if (t < next || i + 1 == n) return off + motion.jumpOffset(hops[i].jump, t - hops[i].at);
        off += motion.jumpOffset(hops[i].jump, next - hops[i].at);
    }
    return off;
}

// After the hops, is there a further bouncing item the hero can get to before the world has
// slid it out of reach, and after it (down to `depth` bounces) another? Items not yet attached
// count: they attach as the world moves. `budget` bounds the search; when it runs out the
// answer is yes.
bool hasFollowUp(Hop* hops, int n, int depth, const WorldSnapshot& seen, const WorldMotion& motion,
                 const SteeringLimits& limits, int& budget) {
    const Hop& last = hops[n - 1];
    const ItemView& from = *last.item;
    const double until = last.at + kFollowUpSeconds;
    for (const ItemView& item : seen.items) {
        if (!bounces(item.kind) || !item.visible) continue;
        bool used = false;
        for (int i = 0; i < n; ++i) used = used || hops[i].item == &item;
        if (used) continue;
        const float above = item.screen.y - from.screen.y;
        if (above < -kFollowUpBelow || above > last.jump + kFollowUpBelow) continue;
        const float reach = (item.size.height + seen.heroBox.height) / 2 * kContactShrink;
        const double travel = travelTime(
            std::max(0.0f, std::fabs(wrapDelta(from.screen.x, item.screen.x)) -
                               (item.size.width + seen.heroBox.width) / 2 * kContactShrink),
            limits);
        for (double t = last.at + limits.lead; t <= until; t += 2 * kStep) {
            const float y = item.screen.y + chainOffset(motion, hops, n, t);
            if (std::fabs(y - kHeroFlightY) >= reach || t - last.at - limits.lead < travel)
                continue;
            bool safeAfter = false;
            hops[n] = Hop{t, jumpOf(item.kind, seen, safeAfter), &item};
            if (depth <= 1 || --budget < 0 || safeAfter ||
                hasFollowUp(hops, n + 1, depth - 1, seen, motion, limits, budget))
                return true;
            break;
        }
    }
    return false;
}

struct Candidate {
    const ItemView* item;
    double arrival;
    double cost;
};

}  // namespace

float wrapDelta(float from, float to) {
    float d = std::fmod(to - from, kScreenWidth);
    if (d > kScreenWidth / 2)
        d -= kScreenWidth;
    else if (d < -kScreenWidth / 2)
        d += kScreenWidth;
    return d;
}

float wrapX(float x) {
    x = std::fmod(x, kScreenWidth);
    return x < 0 ? x + kScreenWidth : x;
}

SteeringPlan planSteering(const WorldSnapshot& seen, const WorldMotion& motion, float heroX,
                          const SteeringLimits& limits) {
    SteeringPlan plan;
    plan.x = heroX;
    if (!seen.hasGame) return plan;
    const double horizon = std::min(kHorizon, motion.fallEndsIn() + 0.1);
    const double safeUntil = protectedFor(seen, motion);
    const bool paidRule = spikesArePaid(seen);

    // Spikes worth keeping clear of, with the time they pass the hero's height.
    std::vector<Spike> deadly, paid, all;
    for (const ItemView& item : seen.items) {
        if (item.kind != ITEM_DICI1 || !item.visible || !item.attached) continue;
        const float half = (item.size.width + seen.heroBox.width) / 2 + kSpikeGap;
        Window when{1e9, 1e9};
        if (const auto w = verticalWindow(item, seen, motion, horizon, 1.0f)) {
            if (w->leave < safeUntil) continue;
            when = {w->enter - limits.lead, w->leave - limits.lead};
        } else if (horizon < safeUntil) {
            continue;
        }
        const Spike s{&item, half, when};
        (paidRule ? paid : deadly).push_back(s);
        all.push_back(s);
    }

    // During a skill jump nothing bounces the hero: what counts is what it meets afterwards.
    const double bouncesFrom = seen.skill ? motion.riseEndsIn() : 0;
    std::vector<Candidate> candidates;
    for (const ItemView& item : seen.items) {
        if (!bounces(item.kind) || !item.visible || !item.attached) continue;
        if (limits.skipReusable && (item.kind == ITEM_TAIZI || item.kind == ITEM_BLUESTAR2))
            continue;
        const auto w = verticalWindow(item, seen, motion, horizon, kContactShrink, bouncesFrom);
        if (!w) continue;
        const double enter = w->enter - limits.lead;
        const double leave = w->leave - limits.lead;
        if (!item.takeable && enter < 0.3) continue;
        const float dx = std::fabs(wrapDelta(heroX, item.screen.x));
        const float slack = (item.size.width + seen.heroBox.width) / 2 * kContactShrink;
        const double travel = travelTime(std::max(0.0f, dx - slack), limits);
        if (travel > leave) continue;
        const double arrival = std::max({enter, travel, 0.0});
        candidates.push_back({&item, arrival, arrival + 0.1 * dx / (kScreenWidth / 2)});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });

    // First keep clear of every spike, paid or not; only when that leaves nothing, accept paying.
    for (int pass = 0; pass < 2 && !plan.hasTarget; ++pass) {
        const std::vector<Spike>& avoid = pass == 0 ? all : deadly;
        double best = 1e9;
        int followUpChecks = 0;
        for (const Candidate& c : candidates) {
            if (c.cost >= best) break;
            const float x = c.item->screen.x;
            if (pathHits(avoid, heroX, x, c.arrival + 0.05, limits)) continue;
            bool safeAfter = false;
            const float jump = jumpOf(c.item->kind, seen, safeAfter);
            double cost = c.cost;
            if (!safeAfter &&
                bounceHits(avoid, x, c.arrival, jump, safeUntil, seen, motion, limits)) {
                // A bounce into a spike is still better than a certain fall.
                cost += 1.0;
            }
            if (pass == 1 && pathHits(paid, heroX, x, c.arrival + 0.05, limits))
                cost += kPaidSpikePenalty;
            if (cost < best && !safeAfter && followUpChecks < kFollowUpChecks &&
                limits.lookAhead > 0) {
                ++followUpChecks;
                Hop hops[kMaxLookAhead + 1] = {Hop{c.arrival + limits.lead, jump, c.item}};
                int budget = kFollowUpBudget;
                if (!hasFollowUp(hops, 1, std::min(limits.lookAhead, kMaxLookAhead), seen, motion,
                                 limits, budget))
                    cost += kNoFollowUpPenalty;
            }
            if (cost < best) {
                best = cost;
                plan.hasTarget = true;
                plan.x = x;
                plan.kind = c.item->kind;
                plan.arrival = c.arrival;
            }
        }
    }
    if (plan.hasTarget) return plan;

    if (limits.skipReusable) {
        // Off the springboard: the side of the screen opposite the nearest one.
        float nearest = 1e9f;
        for (const ItemView& item : seen.items) {
            if (item.kind != ITEM_TAIZI || !item.visible || !item.attached) continue;
            const float dy = std::fabs(item.screen.y - seen.hero.y);
            if (dy < nearest) {
                nearest = dy;
                plan.x = wrapX(item.screen.x + kScreenWidth / 2);
            }
        }
        return plan;
    }

    // Nothing to reach: stand where no spike will pass, the nearest such place.
    if (!all.empty()) {
        double bestMove = 1e9;
        for (float x = 0; x < kScreenWidth; x += 15) {
            if (pathHits(deadly, heroX, x, horizon, limits) ||
                pathHits(paid, heroX, x, horizon, limits))
                continue;
            const double move = std::fabs(wrapDelta(heroX, x));
            if (move < bestMove) {
                bestMove = move;
                plan.x = x;
            }
        }
    }
    return plan;
}

}  // namespace sim
