#include "sim/WorldMotion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/portable_math.h"
#include "game/actors/Hero.h"
#include "sim/Easing.h"
#include "sim/GameRules.h"

namespace sim {
namespace {

// The game's jump rules, as a player learns them: distances and times of the world's moves.
constexpr float kScreen = rules::kScreenHeight;
constexpr double kMovePerScreen = rules::kJumpSecondsPerScreen;
constexpr double kMagnetMovePerScreen = rules::kMagnetJumpSecondsPerScreen;
constexpr float kNormalJump = rules::kBounceDistance;
constexpr float kStarJump = rules::kStarJumpDistance;
constexpr float kSkillJump = rules::kSkillJumpDistance;
constexpr float kShoesBonus = rules::kShoesBonus;
constexpr double kParachuteFall = rules::kParachuteFallSeconds;
constexpr float kFallDistance = rules::kFallDistance;
// A jump that starts again while the world still rises shows as a jump in its speed.
constexpr float kRestartFactor = 1.15f;
constexpr float kRestartSlack = 30;  // points per second
constexpr double kFullSpeedFrames = 2.5;
constexpr double kFullSpeed = 0.995;

// sin and cos for 0 < x <= kSeriesUpTo from their Taylor series, to about 1e-13: good enough
// to find a root, never used for a result.
constexpr double kSeriesUpTo = 1.6;
double sineSeries(double x) {
    const double x2 = x * x;
    double s = 1;
    for (const double k : {1 / (16.0 * 17), 1 / (14.0 * 15), 1 / (12.0 * 13), 1 / (10.0 * 11),
                           1 / (8.0 * 9), 1 / (6.0 * 7), 1 / (4.0 * 5), 1 / (2.0 * 3)})
        s = 1 - x2 * k * s;
    return x * s;
}
double cosineSeries(double x) {
    const double x2 = x * x;
    double c = 1;
    for (const double k : {1 / (15.0 * 16), 1 / (13.0 * 14), 1 / (11.0 * 12), 1 / (9.0 * 10),
                           1 / (7.0 * 8), 1 / (5.0 * 6), 1 / (3.0 * 4), 1 / (1.0 * 2)})
        c = 1 - x2 * k * c;
    return c;
}
// d sin(a / d) as computed is within 1e-15 of its exact value (a division, a sine within an
// ulp, a product); a distance whose computed value clears `moved` by this much puts the exact
// value, and with it the computed value at every distance beyond it, on the same side.
constexpr double kSineMargin = 3e-14;

float approach(float from, float to, float step) {
    if (from < to) return std::min(to, from + step);
    return std::max(to, from - step);
}

}  // namespace

void WorldMotion::reset() { *this = WorldMotion{}; }

void WorldMotion::observe(const WorldSnapshot& s) {
    if (!s.hasGame || s.dead || s.phase != GamePhase::Running) {
        mode_ = Mode::Still;
        havePrev_ = false;
        return;
    }
    const float velocity =
        havePrev_ && s.time > last_.time
            ? static_cast<float>((s.worldY - last_.worldY) / (s.time - last_.time))
            : 0;
    if (s.rising) {
        if (mode_ != Mode::Rising) {
            // The jump began in the frame before this snapshot; its move starts now.
            startRise(s, s.time, s.worldY);
        } else if (!linear_ &&
                   (-velocity > -prevVelocity_ * kRestartFactor + kRestartSlack ||
                    (!s.star && s.time - start_ > kFullSpeedFrames * (s.time - last_.time) &&
                     -velocity >= kFullSpeed * std::numbers::pi / (2 * perPoint_)))) {
            // A bounce during the rise: the move restarted one frame ago. It shows as a jump in
            // the world's speed, or, when bounces follow each other closely, as a rise that
            // keeps its starting speed where an eased move would have slowed down.
            startRise(s, last_.time, last_.worldY);
        }
        fitRise(s);
    } else if (mode_ == Mode::Rising || (mode_ == Mode::Still && havePrev_)) {
        startFall(s);
    }
    prevVelocity_ = velocity;
    last_ = s;
    havePrev_ = true;
    // Every prediction until the next snapshot is relative to this one.
    nowOffset_ = mode_ == Mode::Still ? 0 : motionOffset(last_.time - start_);
}

void WorldMotion::startRise(const WorldSnapshot& s, double startTime, float startY) {
    mode_ = Mode::Rising;
    start_ = startTime;
    startY_ = startY;
    linear_ = s.skill;
    // The jump that puts the shoes on is not lengthened; later ones are.
    const float bonus = s.shoes && s.shoesTime > 0 ? kShoesBonus : 0;
    if (s.skill)
        distance_ = kSkillJump + bonus;
    else if (s.star)
        distance_ = kStarJump + bonus;
    else
        distance_ = kNormalJump + bonus;
    shoes_ = s.shoes;
    magnet_ = s.magnet;
    const double perPoint = kMovePerScreen / kScreen;
    if (s.skill)
        perPoint_ = perPoint * rules::kSkillMoveShare / rules::kMoveShareOf;
    else if (s.shoes)
        perPoint_ = perPoint * rules::kShoesMoveShare / rules::kMoveShareOf;
    else if (s.magnet)
        perPoint_ = kMagnetMovePerScreen / kScreen;
    else
        perPoint_ = perPoint;
    duration_ = distance_ * perPoint_;
    fallDuration_ = s.heroEffect == EFF_PRCHT ? kParachuteFall : kFall;
}

void WorldMotion::startFall(const WorldSnapshot& s) {
    mode_ = Mode::Falling;
    start_ = s.time;
    startY_ = s.worldY;
    fallDuration_ = s.heroEffect == EFF_PRCHT ? kParachuteFall : kFall;
    duration_ = fallDuration_;
}

void WorldMotion::fitRise(const WorldSnapshot& s) {
    // An eased rise of distance d has moved f(d) = d sin(a / d) after t seconds, with
    // a = pi t / (2 perPoint); f grows with d towards a. Early on every long jump looks alike,
    // so the guess from the flags stands until the slow-down shows.
    if (linear_) return;
    const double t = s.time - start_;
    const double moved = startY_ - s.worldY;
    if (t <= 0 || moved <= 0) return;
    const double a = std::numbers::pi * t / (2 * perPoint_);
    auto f = [a](double d) { return d * eng::portable::sin(a / d); };
    const double shortest = 2 * a / std::numbers::pi;  // the move ends exactly now
    if (moved <= shortest) {
        // The move is over: it was exactly this long.
        distance_ = static_cast<float>(moved);
        duration_ = distance_ * perPoint_;
        return;
    }
    if (moved >= kFullSpeed * a) return;  // the guess stands
    // The halvings below only ask on which side of the root a midpoint lies. The root is
    // worked out first, then bracketed by two distances whose side the library sine settles
    // with a margin far beyond its rounding; f grows with d (for every d >= shortest), so a
    // midpoint outside the bracket needs no sine. Halvings inside it evaluate f as ever.
    double shortUpTo = -1, longFrom = std::numeric_limits<double>::infinity();
    {
        const double ratio = moved / a;         // sin(u) / u with u = a / d
        double u = std::sqrt(6 * (1 - ratio));  // from the series' first two terms: too small
        for (int i = 0; i < 5; ++i) {
            const double sine = sineSeries(u);
            const double slope = (u * cosineSeries(u) - sine) / (u * u);
            u = std::clamp(u - (sine / u - ratio) / slope, 1e-3, kSeriesUpTo);
        }
        const double root = a / u;
        const double low = root * (1 - 1e-9), high = root * (1 + 1e-9);
        if (f(low) < moved * (1 - kSineMargin) && f(high) > moved * (1 + kSineMargin)) {
            shortUpTo = low;
            longFrom = high;
        }
    }
    double lo = shortest, hi = 1e5;
    // Bisection, left as soon as both ends round to the same float: every later midpoint lies
    // between them and rounds to it too, so the distance is the one all 60 halvings give.
    for (int i = 0; i < 60 && static_cast<float>(lo) != static_cast<float>(hi); ++i) {
        const double mid = (lo + hi) / 2;
        const bool tooShort = mid <= shortUpTo || (mid < longFrom && f(mid) < moved);
        (tooShort ? lo : hi) = mid;
    }
    distance_ = static_cast<float>((lo + hi) / 2);
    duration_ = distance_ * perPoint_;
}

float WorldMotion::jumpOffset(float distance, double t) const {
    const double perPoint = (shoes_ ? kMovePerScreen * rules::kShoesMoveShare / rules::kMoveShareOf
                             : magnet_ ? kMagnetMovePerScreen
                                       : kMovePerScreen) /
                            kScreen;
    const double move = distance * perPoint;
    if (t <= move) return -distance * sineOut(t / move);
    return -distance + kFallDistance * sineIn((t - move) / fallDuration_);
}

float WorldMotion::offsetChangeAfterBounce(double bounceAt, float distance, double ahead) const {
    return offsetChange(bounceAt) + jumpOffset(distance, ahead - bounceAt);
}

float WorldMotion::motionOffset(double t) const {
    switch (mode_) {
        case Mode::Still: return 0;
        case Mode::Falling: return kFallDistance * sineIn(t / duration_);
        case Mode::Rising: {
            if (t <= duration_) {
                const float p = linear_ ? static_cast<float>(std::clamp(t / duration_, 0.0, 1.0))
                                        : sineOut(t / duration_);
                return -distance_ * p;
            }
            // The fall follows the rise.
            return -distance_ + kFallDistance * sineIn((t - duration_) / fallDuration_);
        }
    }
    return 0;
}

float WorldMotion::offsetChange(double ahead) const {
    if (mode_ == Mode::Still || !havePrev_) return 0;
    const double now = last_.time - start_;
    return motionOffset(now + ahead) - nowOffset_;
}

double WorldMotion::riseEndsIn() const {
    if (mode_ != Mode::Rising) return 0;
    return std::max(0.0, duration_ - (last_.time - start_));
}

double WorldMotion::fallEndsIn() const {
    const double now = last_.time - start_;
    if (mode_ == Mode::Falling) return std::max(0.0, duration_ - now);
    if (mode_ == Mode::Rising) return std::max(0.0, duration_ + fallDuration_ - now);
    return 1e9;
}

float WorldMotion::heroY(double ahead) const {
    const float y = last_.hero.y;
    const auto step = static_cast<float>(ahead);
    switch (mode_) {
        case Mode::Still: return y;
        case Mode::Falling: return approach(y, kHeroRest, kHeroFallSpeed * step);
        case Mode::Rising: {
            const double now = last_.time - start_;
            const double riseLeft = std::max(0.0, duration_ - now);
            const float high = linear_ ? kHeroSkill : kHeroJump;
            const float speed = linear_ ? kHeroSkillSpeed : kHeroJumpSpeed;
            if (ahead <= riseLeft) return approach(y, high, speed * step);
            // The hero sinks back to its rest height once the world's move is over.
            const float top = approach(y, high, speed * static_cast<float>(riseLeft));
            return approach(top, kHeroRest, kHeroFallSpeed * static_cast<float>(ahead - riseLeft));
        }
    }
    return y;
}

}  // namespace sim
