#include "sim/Steering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "game/actors/Hero.h"
#include "game/actors/ItemType.h"
#include "sim/ChainSearch.h"
#include "sim/GameRules.h"

namespace sim {
namespace {

constexpr double kStep = rules::kFrameSeconds;
constexpr double kHorizon = 3.0;
// Spikes that money would pay for cost the run's coins and end the rise: avoided when it is
// cheap, accepted when nothing else bounces.
constexpr double kPaidSpikePenalty = 0.6;
// Overlap margins: aim for a clear contact, keep a clear gap from a spike.
constexpr float kContactShrink = 0.8f;
constexpr float kSpikeGap = 4;
// After a bounce: the longest the planner looks for spikes coming down onto the hero.
constexpr double kFollowUpSeconds = 1.4;
// Looking further: a bounce after which no chain goes on costs this much; the chains of this
// many candidates are searched, each within a node budget, this many bounces deep at most.
constexpr double kNoFollowUpPenalty = 0.8;
constexpr int kFollowUpChecks = 6;
constexpr int kMaxLookAhead = 4;
constexpr int kChainBudget = 40;
// A chain that climbs is worth up to kMaxChainBonus of cost: kChainWeight per bounce's height
// that its highest point lies above the hero.
constexpr double kChainWeight = 0.1;
constexpr double kMaxChainBonus = 0.6;
// Paying a spike on purpose: only with this much money (one payment leaves enough for
// another), aiming this far inside the spike's width.
constexpr int kPayReserve = 2 * rules::kHazardPrice;
constexpr float kPayAim = 0.5f;
// Longer than anything the planner looks at.
constexpr double kNever = 1e9;
// Time to get the tilt up to speed and back.
constexpr double kRampSeconds = 0.1;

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

// The world's offset change and the hero's height from the snapshot on, one sample a frame:
// computed once per plan, shared by every item.
struct MotionCurve {
    // Both positive: adding a half rounds.
    static constexpr int kMax =
        static_cast<int>(kHorizon / kStep + 0.5) + 2;  // NOLINT(bugprone-incorrect-roundings)
    int count = 0;
    std::array<float, kMax> off{};    // offset change
    std::array<float, kMax> apart{};  // offset change minus the hero's height
    float lowest = 0, highest = 0;    // of apart
    float lowestOff = 0;              // the world's lowest point (the rise's end)
    double lowestAt = 0;              // and when

    void fill(const WorldMotion& motion, double horizon) {
        count = std::min(kMax, static_cast<int>(horizon / kStep) + 1);
        // Kept in locals: stores into the arrays could alias the members as far as the
        // compiler knows.
        float low = 1e9f, high = -1e9f, lowOff = 1e9f;
        int lowAt = -1;
        for (int k = 0; k < count; ++k) {
            const float o = motion.offsetChange(k * kStep);
            off[k] = o;
            if (o < lowOff) {
                lowOff = o;
                lowAt = k;
            }
            const float a = o - motion.heroY(k * kStep);
            apart[k] = a;
            low = std::min(low, a);
            high = std::max(high, a);
        }
        lowest = low;
        highest = high;
        lowestOff = lowOff;
        if (lowAt >= 0) lowestAt = lowAt * kStep;
    }
};

// When the item's box overlaps the hero's height band, within the horizon.
std::optional<Window> verticalWindow(const ItemView& item, const WorldSnapshot& seen,
                                     const MotionCurve& curve, float shrink, double from = 0) {
    const float reach = (item.size.height + seen.heroBox.height) / 2 * shrink;
    if (item.screen.y + curve.lowest >= reach || item.screen.y + curve.highest <= -reach)
        return std::nullopt;
    const float y = item.screen.y;
    auto overlaps = [&](int k) { return std::fabs(y + curve.apart[k]) < reach; };
    // The first overlap, then the run it starts; times only for the window's ends.
    int k = std::max(0, static_cast<int>(std::ceil(from / kStep - 1e-9)));
    while (k < curve.count && !overlaps(k)) ++k;
    if (k >= curve.count) return std::nullopt;
    int last = k;
    while (last + 1 < curve.count && overlaps(last + 1)) ++last;
    return Window{k * kStep, last * kStep};
}

// How long spikes stay harmless from the snapshot on (the skill jump lasts until its move
// ends, the magnet and the shield on their clocks), and what they cost after that.
constexpr double kProtectionMargin = 0.1;

double protectedFor(const WorldSnapshot& s, const WorldMotion& motion) {
    double t = 0;
    if (s.skill) t = std::max(t, motion.riseEndsIn());
    if (s.magnet) t = std::max(t, rules::kMagnetSeconds - s.magnetTime);
    if (s.heroEffect == EFF_SAFE) t = std::max(t, rules::kEffectSeconds - s.heroEffectTime);
    return t - kProtectionMargin;
}

bool spikesArePaid(const WorldSnapshot& s) { return s.wudi > 0 || s.money >= rules::kHazardPrice; }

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
        // offsetChangeAfterBounce, with its part up to the bounce worked out once.
        const float atBounce = motion.offsetChange(bounceAt);
        for (double t = std::max(bounceAt, safeUntil); t <= until; t += kStep) {
            const float y = s.item->screen.y + (atBounce + motion.jumpOffset(jump, t - bounceAt));
            if (std::fabs(y - heroY) < reach) return true;
        }
    }
    return false;
}

struct Candidate {
    const ItemView* item;
    double arrival;
    double cost;
    double asideUntil = 0;  // seconds after the snapshot: keep out of its way until then
};

// Keeping beside an item: this far between the boxes, and the time to step over from there.
constexpr float kAsideGap = 8;
constexpr double kStepIn = 0.1;
// A bouncing item the skill jump takes while the hero waits for its target costs this much: it
// is gone for the fall after the jump.
constexpr double kEatenCost = 0.15;

// An item the skill jump brings past the hero's height before it ends.
struct Swept {
    const ItemView* item;
    float halfWidth;  // item and hero together
    double leave;     // seconds after the snapshot when it has passed
};

// Beside the item on the hero's side, clear of its box.
float besideX(const ItemView& item, const WorldSnapshot& seen, float heroX) {
    const float clear = (item.size.width + seen.heroBox.width) / 2 + kAsideGap;
    return wrapX(item.screen.x + (wrapDelta(item.screen.x, heroX) < 0 ? -clear : clear));
}

}  // namespace

double spikesHarmlessFor(const WorldSnapshot& seen, const WorldMotion& motion) {
    return protectedFor(seen, motion);
}

// Chains found in earlier plans of the same picture: the chain after a bounce off an item at a
// given moment does not change while the world's motion, the items and the spike rules stay.
struct ChainMemo {
    const void* item = nullptr;
    long long at = 0;  // frame of the bounce (game time / kStep)
    ChainSearch::Result result;
};
struct ChainEpoch {
    double motionStart = -1;
    int mode = -1;
    int money = -1;  // changes when a coin is taken or a spike paid
    bool paid = false;
    bool harmless = false;
    bool guarded = false;
    bool operator==(const ChainEpoch&) const = default;
};
constexpr std::size_t kMemoSize = 32;

struct SteeringScratch::Impl {
    MotionCurve curve;
    std::vector<Spike> deadly, paid, all;
    std::vector<Candidate> candidates;
    std::vector<Swept> swept;
    ChainSearch chains;
    ChainEpoch epoch;
    std::array<ChainMemo, kMemoSize> memo{};
    std::size_t memoNext = 0;
};

namespace {

ChainSearch::Result cachedChain(SteeringScratch::Impl& s, const ItemView& item, double snapshotTime,
                                double at, float jump) {
    const long long frame = std::llround((snapshotTime + at) / kStep);
    for (const ChainMemo& m : s.memo)
        if (m.item == item.id && m.at == frame) return m.result;
    ChainMemo& slot = s.memo[s.memoNext++ % kMemoSize];
    slot = ChainMemo{item.id, frame, s.chains.after(item, at, jump)};
    return slot.result;
}

// One plan's inputs, and what it works out once for all its steps.
struct Planning {
    const WorldSnapshot& seen;
    const WorldMotion& motion;
    float heroX;
    const SteeringLimits& limits;
    SteeringScratch::Impl& scratch;
    double horizon;    // seconds looked ahead
    double safeUntil;  // spikes are harmless until then
    bool paidRule;     // spikes would cost money rather than the run
};

// Spikes worth keeping clear of, with the time they pass the hero's height: all of them, and
// split into the deadly ones and those money would pay for.
void gatherSpikes(const Planning& p) {
    std::vector<Spike>& deadly = p.scratch.deadly;
    std::vector<Spike>& paid = p.scratch.paid;
    std::vector<Spike>& all = p.scratch.all;
    deadly.clear();
    paid.clear();
    all.clear();
    for (const ItemView& item : p.seen.items) {
        if (item.kind != ITEM_DICI1 || !item.visible || !item.attached) continue;
        const float half = (item.size.width + p.seen.heroBox.width) / 2 + kSpikeGap;
        Window when{1e9, 1e9};
        if (const auto w = verticalWindow(item, p.seen, p.scratch.curve, 1.0f)) {
            if (w->leave < p.safeUntil) continue;
            when = {w->enter - p.limits.lead, w->leave - p.limits.lead};
        } else if (p.horizon < p.safeUntil) {
            continue;
        }
        const Spike s{&item, half, when};
        (p.paidRule ? paid : deadly).push_back(s);
        all.push_back(s);
    }
}

// The bouncing items the hero can get to, each at its first meeting it can make, cheapest first.
void gatherCandidates(const Planning& p) {
    const MotionCurve& curve = p.scratch.curve;
    // During a skill jump nothing bounces the hero: what counts is what it meets afterwards.
    const double bouncesFrom = p.seen.skill ? p.motion.riseEndsIn() : 0;
    std::vector<Candidate>& candidates = p.scratch.candidates;
    candidates.clear();
    std::vector<Swept>& swept = p.scratch.swept;
    swept.clear();
    if (bouncesFrom > 0)
        for (const ItemView& item : p.seen.items) {
            if (!bouncesHero(item.kind) || !item.visible || !item.attached) continue;
            if (const auto during = verticalWindow(item, p.seen, curve, 1.0f);
                during && during->enter < bouncesFrom)
                swept.push_back(
                    {&item, (item.size.width + p.seen.heroBox.width) / 2, during->leave});
        }
    for (const ItemView& item : p.seen.items) {
        if (!bouncesHero(item.kind) || !item.visible || !item.attached) continue;
        if (p.limits.skipReusable && staysAfterBounce(item.kind)) continue;
        const float dx = std::fabs(wrapDelta(p.heroX, item.screen.x));
        const float slack = (item.size.width + p.seen.heroBox.width) / 2 * kContactShrink;
        const double travel = travelTime(std::max(0.0f, dx - slack), p.limits);
        // The first meeting the hero can get to: an item passed on the way up comes back on
        // the way down.
        const auto w = verticalWindow(item, p.seen, curve, kContactShrink,
                                      std::max(bouncesFrom, travel + p.limits.lead));
        if (!w) continue;
        const double enter = w->enter - p.limits.lead;
        if (!item.takeable && enter < 0.3) continue;
        // The ground manager removes what the rise takes this far below the view before it
        // comes back.
        if (item.screen.y + curve.lowestOff < kGoneBelow && w->enter > curve.lowestAt) continue;
        double arrival = std::max({enter, travel, 0.0});
        // The skill jump takes what it meets on the way: an item that passes the hero's height
        // during it is met only by keeping out of its way until it has passed (or the jump
        // ended, if it is still there), then stepping over.
        double aside = 0;
        double cost = arrival + 0.1 * dx / (kScreenWidth / 2);
        if (bouncesFrom > 0) {
            float waitAt = item.screen.x;
            for (const Swept& s : swept)
                if (s.item == &item) {
                    aside = std::min(s.leave, bouncesFrom);
                    arrival = std::max(arrival, aside + kStepIn - p.limits.lead);
                    waitAt = besideX(item, p.seen, p.heroX);
                }
            if (arrival + p.limits.lead > w->leave) continue;
            cost = arrival + 0.1 * dx / (kScreenWidth / 2);
            // What the jump takes where the hero waits is lost to the fall after it.
            for (const Swept& s : swept)
                if (s.item != &item && s.leave > travel + p.limits.lead &&
                    std::fabs(wrapDelta(s.item->screen.x, waitAt)) < s.halfWidth)
                    cost += kEatenCost;
        }
        candidates.push_back({&item, arrival, cost, aside});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
}

// The chain search set up on this picture; chains remembered from earlier plans are forgotten
// when the motion, the money or the spike rules changed.
void resetChains(const Planning& p) {
    ChainSearch::Limits chainLimits;
    chainLimits.lead = p.limits.lead;
    chainLimits.speed = p.limits.speed;
    chainLimits.spikesSafeUntil = p.safeUntil;
    chainLimits.spikesHarmless = p.seen.wudi > 0;
    chainLimits.depth = std::min(p.limits.lookAhead, kMaxLookAhead);
    chainLimits.budget = kChainBudget;
    p.scratch.chains.reset(p.seen, p.motion, chainLimits);
    ChainEpoch now;
    now.motionStart = p.motion.motionStart();
    now.mode = static_cast<int>(p.motion.mode());
    now.money = p.seen.money;
    now.paid = p.paidRule;
    now.harmless = chainLimits.spikesHarmless;
    now.guarded = p.safeUntil > 0;
    if (!(now == p.scratch.epoch)) {
        p.scratch.epoch = now;
        for (ChainMemo& m : p.scratch.memo) m = ChainMemo{};
    }
}

void aimAt(SteeringPlan& plan, const ItemView& item, double arrival) {
    plan.hasTarget = true;
    plan.x = item.screen.x;
    plan.kind = item.kind;
    plan.arrival = arrival;
    plan.item = item.id;
    plan.asideUntil = 0;
}

void waitBeside(SteeringPlan& plan, const Planning& p, const ItemView& item, double until) {
    plan.asideX = besideX(item, p.seen, p.heroX);
    plan.asideUntil = p.seen.time + until;
}

// The cheapest candidate: first keeping clear of every spike, paid or not; only when that
// leaves nothing, accepting to pay. Its cost grows with a bounce into a spike and with a way
// past a paid one, and the chains after it make it cheaper (or dearer when none goes on).
void chooseBounce(const Planning& p, SteeringPlan& plan) {
    SteeringScratch::Impl& s = p.scratch;
    for (int pass = 0; pass < 2 && !plan.hasTarget; ++pass) {
        const std::vector<Spike>& avoid = pass == 0 ? s.all : s.deadly;
        double best = 1e9;
        int followUpChecks = 0;
        for (const Candidate& c : s.candidates) {
            if (c.cost - kMaxChainBonus >= best) break;
            const float x = c.item->screen.x;
            if (pathHits(avoid, p.heroX, x, c.arrival + 0.05, p.limits)) continue;
            bool safeAfter = false;
            const float jump = jumpFor(c.item->kind, p.seen, safeAfter);
            double cost = c.cost;
            if (!safeAfter &&
                bounceHits(avoid, x, c.arrival, jump, p.safeUntil, p.seen, p.motion, p.limits)) {
                // A bounce into a spike is still better than a certain fall.
                cost += 1.0;
            }
            if (pass == 1 && pathHits(s.paid, p.heroX, x, c.arrival + 0.05, p.limits))
                cost += kPaidSpikePenalty;
            if (cost - kMaxChainBonus < best && !safeAfter && followUpChecks < kFollowUpChecks &&
                p.limits.lookAhead > 0) {
                ++followUpChecks;
                const ChainSearch::Result r =
                    cachedChain(s, *c.item, p.seen.time, c.arrival + p.limits.lead, jump);
                if (!r.followed) cost += kNoFollowUpPenalty;
                cost -= std::min(kMaxChainBonus,
                                 kChainWeight * (r.apex - p.seen.hero.y) / rules::kBounceDistance);
            }
            if (cost < best) {
                best = cost;
                aimAt(plan, *c.item, c.arrival);
                if (c.asideUntil > 0) waitBeside(plan, p, *c.item, c.asideUntil);
            }
        }
    }
}

// Nothing in reach, and money to spare: pay a spike instead. The hit ends the rise, but the
// fall starts afresh and the eight coins it bursts into give new bounces. Not merely because
// the chosen bounce seems to lead nowhere: that is often a short sight of the search, and a
// paid spike usually sits in a field of spikes that drains the rest of the money.
void chooseSpikeToPay(const Planning& p, SteeringPlan& plan) {
    if (p.seen.wudi != 0 || p.seen.money < kPayReserve || p.safeUntil > 0) return;
    double soonest = kNever;
    for (const Spike& sp : p.scratch.all) {
        if (sp.when.leave >= kNever / 2) continue;
        const float dx = std::fabs(wrapDelta(p.heroX, sp.item->screen.x));
        const double travel = travelTime(std::max(0.0f, dx - sp.halfWidth * kPayAim), p.limits);
        if (travel > sp.when.leave) continue;
        const double arrival = std::max({sp.when.enter, travel, 0.0});
        if (arrival < soonest) {
            soonest = arrival;
            aimAt(plan, *sp.item, arrival);
        }
    }
}

// Off the springboard: the side of the screen opposite the nearest item that stays.
void leaveStayingItems(const Planning& p, SteeringPlan& plan) {
    float nearest = 1e9f;
    for (const ItemView& item : p.seen.items) {
        if (!staysAfterBounce(item.kind) || !item.visible || !item.attached) continue;
        const float dy = std::fabs(item.screen.y - p.seen.hero.y);
        if (dy < nearest) {
            nearest = dy;
            plan.x = wrapX(item.screen.x + kScreenWidth / 2);
        }
    }
}

// Nothing to reach: stand where no spike will pass, the nearest such place.
void standClear(const Planning& p, SteeringPlan& plan) {
    if (p.scratch.all.empty()) return;
    double bestMove = 1e9;
    for (float x = 0; x < kScreenWidth; x += 15) {
        if (pathHits(p.scratch.deadly, p.heroX, x, p.horizon, p.limits) ||
            pathHits(p.scratch.paid, p.heroX, x, p.horizon, p.limits))
            continue;
        const double move = std::fabs(wrapDelta(p.heroX, x));
        if (move < bestMove) {
            bestMove = move;
            plan.x = x;
        }
    }
}

}  // namespace

SteeringScratch::SteeringScratch() : impl(std::make_unique<Impl>()) {}
SteeringScratch::~SteeringScratch() = default;

SteeringPlan planSteering(const WorldSnapshot& seen, const WorldMotion& motion, float heroX,
                          const SteeringLimits& limits) {
    SteeringScratch scratch;
    return planSteering(seen, motion, heroX, limits, scratch);
}

SteeringPlan planSteering(const WorldSnapshot& seen, const WorldMotion& motion, float heroX,
                          const SteeringLimits& limits, SteeringScratch& scratch) {
    SteeringPlan plan;
    plan.x = heroX;
    if (!seen.hasGame) return plan;
    const Planning p{seen,
                     motion,
                     heroX,
                     limits,
                     *scratch.impl,
                     std::min(kHorizon, motion.fallEndsIn() + 0.1),
                     protectedFor(seen, motion),
                     spikesArePaid(seen)};
    p.scratch.curve.fill(motion, p.horizon);
    gatherSpikes(p);
    gatherCandidates(p);
    resetChains(p);
    chooseBounce(p, plan);
    if (!plan.hasTarget) chooseSpikeToPay(p, plan);
    if (plan.hasTarget) return plan;
    if (limits.skipReusable)
        leaveStayingItems(p, plan);
    else
        standClear(p, plan);
    return plan;
}

}  // namespace sim
