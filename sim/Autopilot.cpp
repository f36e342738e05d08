#include "sim/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/menu.h"
#include "engine/scene/stage.h"
#include "engine/ui/widget.h"
#include "game/actors/Hero.h"
#include "game/actors/ItemType.h"
#include "game/scene/GameScene.h"
#include "sim/GameRules.h"
#include "sim/SpikeGuard.h"

namespace sim {
namespace {

// Without a new greatest height for this long the bot stops bouncing on springboards, for a
// while: better to risk the run than to hop in place for ever.
constexpr double kStuckSeconds = 20;
constexpr double kRestlessSeconds = 5;
// Without a new greatest height for this long, a restless spell leaves the springboard even
// when nothing else is in reach: the run is in a dead end, and a fall (then a revive or a new
// run) gets the game going again, where hopping in place would last for ever.
constexpr double kGiveUpSeconds = 60;
// A tap is a touch held for one frame; the next tap waits so a screen can react, and a tap
// that changed nothing is tried again only after a longer while.
constexpr double kTapPause = 0.5;
constexpr double kRetryPause = 3.0;
// A standing plan is renewed at least this often, as the hero moves.
constexpr std::uint64_t kReplanFrames = 6;
// How far back a death report goes.
constexpr double kTrailSeconds = 6;

// The first widget with this tag that would take a touch now, depth first in child order.
const eng::Widget* findWidget(const eng::Node& node, int tag) {
    for (const eng::Ptr<eng::Node>& child : node.children()) {
        if (auto* w = dynamic_cast<const eng::Widget*>(child.get());
            w != nullptr && w->tag() == tag && w->takesTouches() && w->isInteractive())
            return w;
        if (const eng::Widget* found = findWidget(*child, tag)) return found;
    }
    return nullptr;
}

eng::Vec2 centreOf(const eng::Node& node) {
    const eng::Size s = node.contentSize();
    return node.toWorld(eng::Vec2{s.width / 2, s.height / 2});
}

// The teaching picture: the visible, enabled menu the game scene puts above everything.
std::optional<eng::Vec2> teachingPicture(const eng::Stage& stage) {
    const GameScene* game = liveGameScene(stage);
    const eng::Menu* menu = game != nullptr ? game->getTeachMenu() : nullptr;
    if (menu == nullptr || !menu->isVisible() || !menu->isEnabled() || menu->childCount() == 0)
        return std::nullopt;
    return centreOf(*menu->children().front());
}

}  // namespace

std::optional<DeathPolicy> parseDeathPolicy(std::string_view name) {
    if (name == "revive") return DeathPolicy::Revive;
    if (name == "replay") return DeathPolicy::Replay;
    if (name == "mixed") return DeathPolicy::Mixed;
    return std::nullopt;
}

std::string_view deathPolicyName(DeathPolicy policy) {
    switch (policy) {
        case DeathPolicy::Revive: return "revive";
        case DeathPolicy::Replay: return "replay";
        case DeathPolicy::Mixed: return "mixed";
    }
    return "mixed";
}

Autopilot::Autopilot(AutopilotOptions options) : options_(options) {}

double Autopilot::tiltFor(float distance, double maxTilt, double tiltStep) {
    return tiltForDistance(distance, maxTilt, tiltStep);
}

void Autopilot::step(eng::Stage& stage) {
    const double now = stage.time();
    takeSnapshot(stage, history_.push());
    // The newest snapshot that is at least `reaction` old is what the bot has seen.
    while (history_.size() > 1 && history_[1].time <= now - options_.reaction + 1e-9)
        history_.popFront();
    const WorldSnapshot& seen = history_.front();
    if (seen.frame != lastSeenFrame_) {
        motion_.observe(seen);
        lastSeenFrame_ = seen.frame;
    }
    while (!samples_.empty() && samples_.front().first < seen.frame) samples_.popFront();

    tap(stage, seen.phase);
    {
        const WorldSnapshot& live = history_.back();
        const bool dead = live.hasGame && live.dead;
        if (dead && !sawDead_ && eng::log::debugEnabled()) reportDeath(live, "death");
        sawDead_ = dead;
    }

    const double want = steer(stage);
    tilt_ += std::clamp(want - tilt_, -options_.tiltStep, options_.tiltStep);
    tilt_ = std::clamp(tilt_, -options_.maxTilt, options_.maxTilt);
    stage.input().pushAcceleration(eng::Vec3{tilt_, 0, -1});
    samples_.push() = {stage.frames(), tilt_};
}

void Autopilot::tap(eng::Stage& stage, GamePhase seenPhase) {
    const double now = stage.time();
    eng::Input& input = stage.input();
    if (holding_) {
        input.pushTouch(eng::TouchPhase::Ended, 0, touchAt_);
        holding_ = false;
        nextTapTime_ = now + kTapPause;
        return;
    }
    const GamePhase phase = currentPhase(stage);
    // Act only on a screen that has been showing for the reaction time.
    if (phase != seenPhase || now < nextTapTime_) return;
    if (phase == tappedIn_ && now < nextTapTime_ - kTapPause + kRetryPause) return;

    std::optional<eng::Vec2> at;
    auto widget = [&](int tag) {
        if (const eng::Scene* scene = stage.runningScene())
            if (const eng::Widget* w = findWidget(*scene, tag)) at = centreOf(*w);
    };
    switch (phase) {
        case GamePhase::Menu: widget(kMenuStartTag); break;
        case GamePhase::StartPanel: widget(kStartPanelStartTag); break;
        case GamePhase::Teaching: at = teachingPicture(stage); break;
        case GamePhase::Revive: {
            const bool revive =
                options_.policy == DeathPolicy::Revive ||
                (options_.policy == DeathPolicy::Mixed && history_.back().fuhuo > 0);
            widget(revive ? kReviveTag : kReplayTag);
            break;
        }
        case GamePhase::Paused: widget(kResumeTag); break;
        case GamePhase::RoleSelection: widget(kRoleBackTag); break;
        default: break;
    }
    if (!at) return;
    input.pushTouch(eng::TouchPhase::Began, 0, *at);
    touchAt_ = *at;
    holding_ = true;
    tappedIn_ = phase;
    ++taps_;
}

float Autopilot::believedHeroX(const WorldSnapshot& seen) const {
    // The bot knows its own hand: samples sent since the snapshot moved the hero on.
    float x = seen.hero.x;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        const double g = samples_[i].second;
        x += static_cast<float>(kPointsPerG * g);
        if (x >= kScreenWidth)
            x -= kScreenWidth;
        else if (x <= 0)
            x += kScreenWidth;
    }
    return x;
}

double Autopilot::steer(const eng::Stage& stage) {
    const WorldSnapshot& seen = history_.front();
    if (seen.phase != GamePhase::Running || !seen.hasGame || seen.dead ||
        seen.heroState == HERO_DIE) {
        plan_ = {};
        planned_ = false;
        return 0;
    }
    const float x = believedHeroX(seen);
    if (seen.maxHeight > bestHeight_ || seen.maxHeight < bestHeight_ / 2 ||
        progressTime_ > seen.time) {
        bestHeight_ = seen.maxHeight;
        progressTime_ = seen.time;
        heightTime_ = seen.time;
        reportedStuck_ = false;
    }
    const double stuck = seen.time - progressTime_;
    if (seen.time - heightTime_ > 3 * kStuckSeconds && eng::log::debugEnabled() &&
        !reportedStuck_) {
        reportedStuck_ = true;
        reportDeath(seen, "stuck");
    }
    SteeringLimits limits;
    limits.skipReusable = stuck > kStuckSeconds && stuck < kStuckSeconds + kRestlessSeconds;
    if (stuck >= kStuckSeconds + kRestlessSeconds) progressTime_ = seen.time;
    limits.speed = kPointsPerG * options_.maxTilt / stage.frameInterval();
    limits.lead = options_.reaction;
    // Plan again when the picture changes: a bounce or a fall begins, an item is taken (the
    // money or the invincibility charges change), the restless spell starts or ends; and every
    // few frames anyway, as the hero moves and items come and go at the screen's edges. In
    // between, the target stands (items do not move sideways).
    const bool changed = !planned_ || motion_.motionStart() != plannedMotionStart_ ||
                         motion_.mode() != plannedMode_ || seen.money != plannedMoney_ ||
                         seen.wudi != plannedWudi_ || limits.skipReusable != plannedRestless_ ||
                         seen.frame >= plannedFrame_ + kReplanFrames;
    if (changed) {
        plan_ = planSteering(seen, motion_, x, limits, scratch_);
        const bool givingUp = seen.time - heightTime_ >= kGiveUpSeconds;
        if (limits.skipReusable && !plan_.hasTarget && !givingUp) {
            // Nothing else to go for: hopping in place beats falling, for a while.
            limits.skipReusable = false;
            plan_ = planSteering(seen, motion_, x, limits, scratch_);
            limits.skipReusable = true;
            restlessHopping_ = true;
        } else {
            restlessHopping_ = false;
        }
        planned_ = true;
        plannedMotionStart_ = motion_.motionStart();
        plannedMode_ = motion_.mode();
        plannedMoney_ = seen.money;
        plannedWudi_ = seen.wudi;
        plannedRestless_ = limits.skipReusable;
        plannedFrame_ = seen.frame;
        ++plans_;
    }
    if (eng::log::debugEnabled()) {
        if (motion_.mode() == WorldMotion::Mode::Rising &&
            motion_.motionStart() != lastMotionStart_) {
            lastMotionStart_ = motion_.motionStart();
            bounceSeen_[bounces_++ % bounceSeen_.size()] = seen;
        }
        trail_[trailNext_ % kTrail] = Decision{seen.time,
                                               x,
                                               plan_,
                                               static_cast<int>(motion_.mode()),
                                               motion_.riseDistance(),
                                               motion_.fallEndsIn(),
                                               seen.money,
                                               seen.height};
        ++trailNext_;
    }
    GuardInput g;
    g.ahead = stage.time() - seen.time;
    g.heroX = x;
    g.tilt = tilt_;
    g.maxTilt = options_.maxTilt;
    g.tiltStep = options_.tiltStep;
    g.frame = stage.frameInterval();
    // An invincibility charge turns a spike into a shield and a bounce.
    // Even a spike the money would pay for ends the rise and costs 35 coins: kept clear of too.
    g.protectedFor = seen.wudi > 0 ? 1e9 : spikesHarmlessFor(seen, motion_);
    if (plan_.kind == ITEM_DICI1) g.paying = plan_.item;
    std::size_t sent = 0;
    for (std::size_t i = 0; i < samples_.size() && sent < sentSince_.size(); ++i)
        sentSince_[sent++] = samples_[i].second;
    g.sentSince = std::span<const double>(sentSince_.data(), sent);
    g.seenHeroX = seen.hero.x;
    g.avoidStaying = limits.skipReusable && !restlessHopping_;
    // Kept beside an item the skill jump would take before it can bounce the hero.
    const float headFor = plan_.asideUntil > stage.time() ? plan_.asideX : plan_.x;
    const GuardResult guard = guardSpikes(seen, motion_, headFor, g);
    // The plan stands; only this frame's aim gives way to the guard.
    aimX_ = guard.x;
    const float d = wrapDelta(x, aimX_);
    return std::copysign(tiltFor(std::fabs(d), options_.maxTilt, options_.tiltStep), d);
}

void Autopilot::reportDeath(const WorldSnapshot& now, const char* what) const {
    using eng::log::format;
    eng::log::debug("bot", format("%s t=%.2f money=%d wudi=%d effect=%d hero (%.0f,%.0f) state=%d "
                                  "map %d height %d",
                                  what, now.time, now.money, now.wudi, now.heroEffect, now.hero.x,
                                  now.hero.y, now.heroState, now.curMapIndex, now.height));
    const std::size_t n = std::min(trailNext_, kTrail);
    for (std::size_t i = 0; i < n; i += 3) {
        const Decision& d = trail_[(trailNext_ - n + i) % kTrail];
        if (d.time < now.time - kTrailSeconds) continue;
        eng::log::debug(
            "bot", format("  t=%.2f x=%.0f -> %s%.0f kind=%d in %.2f s  mode=%d rise=%.0f "
                          "fallEnds=%.2f money=%d height=%d",
                          d.time, d.heroX, d.plan.hasTarget ? "" : "(hold) ", d.plan.x, d.plan.kind,
                          d.plan.arrival, d.mode, d.rise, d.fallEnds, d.money, d.height));
    }
    for (std::size_t b = 0; b < std::min(bounces_, bounceSeen_.size()); ++b) {
        const WorldSnapshot& s = bounceSeen_[(bounces_ - 1 - b) % bounceSeen_.size()];
        eng::log::debug("bot", format("  bounce seen at t=%.2f hero (%.0f,%.0f) height %d; items:",
                                      s.time, s.hero.x, s.hero.y, s.height));
        for (const ItemView& it : s.items) {
            if (!it.visible) continue;
            const float dy = it.screen.y - s.hero.y;
            if (dy < -1000 || dy > 1600) continue;
            eng::log::debug("bot", format("    kind=%d x=%.0f dy=%.0f attached=%d", it.kind,
                                          it.screen.x, dy, it.attached ? 1 : 0));
        }
    }
}

}  // namespace sim
