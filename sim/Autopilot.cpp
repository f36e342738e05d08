#include "sim/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/menu.h"
#include "engine/scene/stage.h"
#include "engine/ui/widget.h"
#include "game/actors/Hero.h"
#include "game/scene/GameScene.h"

namespace sim {
namespace {

// The game's tilt rule: each sample moves the hero this many points per g.
constexpr double kPointsPerG = 25;
constexpr float kScreenWidth = 540;
// Without a new greatest height for this long the bot stops bouncing on springboards, for a
// while: better to risk the run than to hop in place for ever.
constexpr double kStuckSeconds = 20;
constexpr double kRestlessSeconds = 5;
// A tap is a touch held for one frame; the next tap waits so a screen can react, and a tap
// that changed nothing is tried again only after a longer while.
constexpr double kTapPause = 0.5;
constexpr double kRetryPause = 3.0;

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
        case DeathPolicy::Revive:
            return "revive";
        case DeathPolicy::Replay:
            return "replay";
        case DeathPolicy::Mixed:
            return "mixed";
    }
    return "mixed";
}

Autopilot::Autopilot(AutopilotOptions options) : options_(options) {}

double Autopilot::tiltFor(float distance, double maxTilt, double tiltStep) {
    if (distance <= 0 || maxTilt <= 0) return 0;
    // Slowing down from tilt a in steps of tiltStep covers about 25 a (a / tiltStep + 1) / 2.
    const double a2 = kPointsPerG / 2 / tiltStep;
    const double a1 = kPointsPerG / 2;
    const double a = (-a1 + std::sqrt(a1 * a1 + 4 * a2 * distance)) / (2 * a2);
    return std::min(a, maxTilt);
}

void Autopilot::step(eng::Stage& stage) {
    const double now = stage.time();
    history_.push_back(takeSnapshot(stage));
    // The newest snapshot that is at least `reaction` old is what the bot has seen.
    while (history_.size() > 1 && history_[1].time <= now - options_.reaction + 1e-9)
        history_.pop_front();
    const WorldSnapshot& seen = history_.front();
    if (seen.frame != lastSeenFrame_) {
        motion_.observe(seen);
        lastSeenFrame_ = seen.frame;
    }
    while (!samples_.empty() && samples_.front().first < seen.frame) samples_.pop_front();

    tap(stage, seen.phase);

    const double want = steer(stage);
    tilt_ += std::clamp(want - tilt_, -options_.tiltStep, options_.tiltStep);
    tilt_ = std::clamp(tilt_, -options_.maxTilt, options_.maxTilt);
    stage.input().pushAcceleration(eng::Vec3{tilt_, 0, -1});
    samples_.emplace_back(stage.frames(), tilt_);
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
        case GamePhase::Menu:
            widget(kMenuStartTag);
            break;
        case GamePhase::StartPanel:
            widget(kStartPanelStartTag);
            break;
        case GamePhase::Teaching:
            at = teachingPicture(stage);
            break;
        case GamePhase::Revive: {
            const bool revive =
                options_.policy == DeathPolicy::Revive ||
                (options_.policy == DeathPolicy::Mixed && history_.back().fuhuo > 0);
            widget(revive ? kReviveTag : kReplayTag);
            break;
        }
        case GamePhase::Paused:
            widget(kResumeTag);
            break;
        case GamePhase::RoleSelection:
            widget(kRoleBackTag);
            break;
        default:
            break;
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
    for (const auto& [frame, g] : samples_) {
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
        return 0;
    }
    const float x = believedHeroX(seen);
    if (seen.maxHeight > bestHeight_ || seen.maxHeight < bestHeight_ / 2 ||
        progressTime_ > seen.time) {
        bestHeight_ = seen.maxHeight;
        progressTime_ = seen.time;
    }
    const double stuck = seen.time - progressTime_;
    SteeringLimits limits;
    limits.skipReusable = stuck > kStuckSeconds && stuck < kStuckSeconds + kRestlessSeconds;
    if (stuck >= kStuckSeconds + kRestlessSeconds) progressTime_ = seen.time;
    limits.speed = kPointsPerG * options_.maxTilt / stage.frameInterval();
    limits.lead = options_.reaction;
    plan_ = planSteering(seen, motion_, x, limits);
    const float d = wrapDelta(x, plan_.x);
    return std::copysign(tiltFor(std::fabs(d), options_.maxTilt, options_.tiltStep), d);
}

}  // namespace sim
