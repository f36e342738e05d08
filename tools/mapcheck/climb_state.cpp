/*
 * Plays one run forward on plain values: tweens carry the world's height and the hero's screen
 * height and scale, while counters of 0.1 s steps time the effects. Contact enters through
 * touch(), which starts the item's jump with addFoce() and then applies its effect. stepTweens()
 * advances a frame and hands a finished ascent to moveEnd(), which starts the fall. The private
 * setters couple the flags: a big jump raises smoke, and addEffect() does nothing while it is up,
 * so the order of the calls matters. key() condenses the state into two numbers by which a search
 * can merge equal states.
 */
#include "tools/mapcheck/climb_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "tools/mapcheck/game_rules.h"

namespace tools::mapcheck {
namespace {

// The engine ends a tween on the frame whose summed time reaches its length.
constexpr double kTweenTolerance = 1e-7;

// New moves start from whole points (and hundredths of scale) so that states reached along
// different ways compare equal; the rounding is at most half a point.
float snap(float v) { return std::round(v); }
float snapScale(float v) { return std::round(v * 100) / 100; }

Tween linear(float from, float to, double seconds) {
    return Tween{from, to, seconds, 0, Ease::Linear};
}

// Two independent 64-bit digests of the fields; a false match would need both to collide.
class Digest {
public:
    template <class T>
    void put(const T& v) {
        // The copy fills only sizeof(T) bytes, so the rest must be zero for a narrow type to
        // digest the same each time.
        std::uint64_t bits = 0;
        static_assert(sizeof(T) <= sizeof(bits));
        std::memcpy(&bits, &v, sizeof(T));
        a_ = mix(a_ ^ bits, 0x9E3779B97F4A7C15ull);
        b_ = mix(b_ + bits, 0xC2B2AE3D27D4EB4Full);
    }
    // The memo is left out: it depends on whether value() was called, and would tell equal moves
    // apart.
    void putTween(const Tween& t) {
        put(t.from);
        put(t.to);
        put(t.seconds);
        put(t.frames);
        put(t.ease);
    }
    ClimbState::Key key() const { return {a_, b_}; }

private:
    static std::uint64_t mix(std::uint64_t x, std::uint64_t k) {
        x *= k;
        // Multiplying carries changes only towards the high bits; the shifts bring them back down.
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9ull;
        return x ^ (x >> 32);
    }
    std::uint64_t a_ = 0x243F6A8885A308D3ull, b_ = 0x13198A2E03707344ull;
};

}  // namespace

float Tween::value() const {
    // Also keeps a tween of zero length away from the division by seconds below.
    if (done()) return to;
    if (frames == 0) return from;  // what the ease gives at 0, without the trigonometry
    if (memoFrames == frames) return memo;
    const double t = std::min(1.0, frames * rules::kFrameSeconds / seconds);
    double e = t;
    // At half the time SineOut has covered about 71% of the way and SineIn about 29%: an ascent
    // slows towards its top, a fall gathers speed.
    if (ease == Ease::SineOut) e = std::sin(t * std::numbers::pi / 2);
    if (ease == Ease::SineIn) e = 1 - std::cos(t * std::numbers::pi / 2);
    if (t >= 1) e = 1;
    memo = static_cast<float>(from + (to - from) * e);
    memoFrames = frames;
    return memo;
}

bool Tween::done() const {
    return seconds <= 0 || frames * rules::kFrameSeconds + kTweenTolerance >= seconds;
}

double Tween::secondsLeft() const { return std::max(0.0, seconds - frames * rules::kFrameSeconds); }

std::optional<Bounce> bounceOf(Kind kind) {
    switch (kind) {
        case Kind::Coin:
        case Kind::Floor:
        case Kind::Box:
        case Kind::Balloon:
        case Kind::Parachute:
        case Kind::Shield: return Bounce{Jump::Normal, rules::kNormalJump};
        case Kind::Springboard: return Bounce{Jump::Platform, rules::kNormalJump};
        case Kind::Star: return Bounce{Jump::Star, rules::kStarJump};
        case Kind::Shoes: return Bounce{Jump::Shoes, rules::kNormalJump};
        case Kind::Power: return Bounce{Jump::Skill, rules::kSkillJump};
        case Kind::Spike:
        case Kind::Magnet:
        case Kind::Target: return std::nullopt;
    }
    // The switch has no default, so a compiler that checks enum switches can point out a kind
    // added later.
    return std::nullopt;
}

// All three tweens have zero length and so count as done. The opening jump must be added before
// the first stepTweens(), which would otherwise begin a fall at once.
ClimbState ClimbState::start(float height, std::int64_t frame, std::size_t itemCount) {
    ClimbState s;
    s.world = Tween{height, height, 0, 0, Ease::Linear};
    s.heroY = linear(rules::kHeroRestY, rules::kHeroRestY, 0);
    s.heroScale = linear(rules::kHeroScale, rules::kHeroScale, 0);
    s.frame = frame;
    // One bit per item, rounded up to whole words: 65 items take two. Item 70 is bit 6 of word 1;
    // isGone() and setGone() do not check the range.
    s.gone.assign((itemCount + 63) / 64, 0);
    return s;
}

bool ClimbState::isGone(int item) const {
    const auto i = static_cast<std::size_t>(item);
    return (gone[i / 64] >> (i % 64)) & 1u;
}

void ClimbState::setGone(int item) {
    const auto i = static_cast<std::size_t>(item);
    gone[i / 64] |= std::uint64_t{1} << (i % 64);
}

bool ClimbState::isUnarmed(int item) const {
    return std::find(unarmed.begin(), unarmed.end(), item) != unarmed.end();
}

// Keeps the list sorted and free of duplicates, so that key() gives one digest for one set,
// whatever the order of contact.
void ClimbState::unarm(int item) {
    if (!isUnarmed(item))
        unarmed.insert(std::upper_bound(unarmed.begin(), unarmed.end(), item), item);
}

void ClimbState::addFoce(Jump type, float distance) {
    if (skill) return;  // a skill jump is never cut short or extended
    // Tested before setShoes(): the jump off the shoes themselves gets no bonus unless a pair was
    // already on, though it does take the shoes' timing below.
    if (shoes) distance += rules::kShoesBonus;
    if (type == Jump::Shoes) setShoes(true);
    if (type == Jump::Star) setStar(true);
    if (type == Jump::Skill) setSkill(true);
    // Time grows with distance, bonus included: 480 points take 480 / 960 * 1.2 = 0.6 s.
    double t = distance / rules::kScreenHeight * rules::kSecondsPerScreen;
    const float h = snap(height());
    if (skill) {
        world = linear(h, h + distance, t * rules::kSkillTimeFactor);
    } else if (shoes) {
        world = Tween{h, h + distance, t * rules::kShoesTimeFactor, 0, Ease::SineOut};
    } else {
        // The magnet changes the time only of jumps with neither skill nor shoes.
        if (magnet) t = distance / rules::kScreenHeight * rules::kMagnetSecondsPerScreen;
        world = Tween{h, h + distance, t, 0, Ease::SineOut};
    }
    falling = false;
    const float y = snap(heroY.value());
    if (type == Jump::Skill) {
        heroY = linear(y, rules::kHeroSkillY, rules::kHeroSkillRiseSeconds);
    } else {
        // The time is in proportion to the way left, up or down: half of kHeroRisePoints takes
        // half of kHeroRiseSeconds, and a hero already at flight height gets a move that is done
        // at once.
        heroY = linear(
            y, rules::kHeroFlyY,
            std::abs(y - rules::kHeroFlyY) / rules::kHeroRisePoints * rules::kHeroRiseSeconds);
    }
}

bool ClimbState::touch(Kind kind) {
    const std::optional<Bounce> bounce = bounceOf(kind);
    // Fixed before addFoce(), which raises skill itself for a Power item; that jump must still be
    // reported.
    const bool jumps = bounce && !skill;
    if (jumps) addFoce(bounce->type, bounce->distance);
    switch (kind) {
        // Unlike addEffect(), this does not look at smoke, so a balloon acts during a big jump
        // too.
        case Kind::Balloon: setShowScaleBig(true); break;
        case Kind::Parachute: addEffect(Effect::Parachute); break;
        case Kind::Shield: addEffect(Effect::Safe); break;
        case Kind::Magnet: setMagnet(true); break;
        default: break;
    }
    return jumps;
}

void ClimbState::moveEnd() {
    // The length of the fall is settled here; a parachute that runs out on the way down does not
    // shorten it.
    const double fall =
        effect == Effect::Parachute ? rules::kParachuteFallSeconds : rules::kFallSeconds;
    const float h = snap(height());
    world = Tween{h, h - rules::kFallDistance, fall, 0, Ease::SineIn};
    falling = true;
    const float y = snap(heroY.value());
    heroY =
        linear(y, rules::kHeroRestY,
               std::abs(y - rules::kHeroRestY) / rules::kHeroSinkPoints * rules::kHeroSinkSeconds);
    if (skill) setSkill(false);
    if (star) setStar(false);
}

double ClimbState::secondsToDeath() const {
    if (falling) return world.secondsLeft();
    const double fall =
        effect == Effect::Parachute ? rules::kParachuteFallSeconds : rules::kFallSeconds;
    // During an ascent this counts on the present effect lasting until the fall starts.
    return world.secondsLeft() + fall;
}

void ClimbState::setShoes(bool on) {
    shoes = on;
    shoesTicks = 0;
    setShowShoesJump(on);
}

void ClimbState::setStar(bool on) {
    star = on;
    setShowSkillBigJump(on);
}

void ClimbState::setSkill(bool on) {
    skill = on;
    skillTicks = 0;
    setShowSkillBigJump(on);
}

void ClimbState::setMagnet(bool on) {
    magnet = on;
    magnetTicks = 0;
}

void ClimbState::setShowSkillBigJump(bool on) {
    if (on) {
        effect = Effect::None;
        effectTiming = false;
        smoke = true;
        setShowScaleBig(false);
    } else {
        smoke = false;
    }
}

void ClimbState::setShowShoesJump(bool on) {
    if (smoke) return;
    if (on) {
        addEffect(Effect::Shoe);
        setShowScaleBig(false);
    } else {
        addEffect(Effect::None);
    }
}

void ClimbState::addEffect(Effect e) {
    if (smoke) return;  // nothing changes the effect during a big jump
    effect = e;
    if (e != Effect::None) {
        effectTicks = 0;
        effectTiming = true;
        setShowScaleBig(false);
    } else {
        effectTiming = false;
    }
}

void ClimbState::setShowScaleBig(bool on) {
    const float s = snapScale(heroScale.value());
    if (on) {
        if (!scaleBig) heroScale = linear(s, rules::kBalloonScale, rules::kScaleSeconds);
        // Size and effect share one clock, so a balloon also renews the time of a shield or
        // parachute already on. A second balloon restarts the clock but not the growth.
        effectTicks = 0;
        effectTiming = true;
    } else {
        heroScale = linear(s, rules::kHeroScale, rules::kScaleSeconds);
    }
    scaleBig = on;
}

bool ClimbState::stepTweens() {
    ++world.frames;
    ++heroY.frames;
    ++heroScale.frames;
    // A finished move becomes a constant with its frame count back at 0. Otherwise the count would
    // go on rising and key() would differ between states that rest alike.
    if (heroY.done()) heroY = linear(heroY.to, heroY.to, 0);
    if (heroScale.done()) heroScale = linear(heroScale.to, heroScale.to, 0);
    if (!world.done()) return true;
    if (falling) return false;
    // The fall begins in the frame that ends the ascent, so only the end of a fall returns false.
    moveEnd();
    return true;
}

void ClimbState::tickManagerClocks() {
    if (magnet && ++magnetTicks >= rules::kMagnetTicks) setMagnet(false);
    // Skill goes before shoes: when both end in one step, smoke must be down already, or
    // setShoes(false) could not clear the effect. The world's move runs on unchanged.
    if (skill && ++skillTicks >= rules::kSkillTicks) setSkill(false);
    if (shoes && ++shoesTicks >= rules::kShoesTicks) setShoes(false);
}

void ClimbState::tickHeroClock() {
    if (effectTiming && ++effectTicks >= rules::kEffectTicks) {
        addEffect(Effect::None);
        // addEffect() leaves the size alone when the effect is None, so the balloon's growth is
        // undone separately.
        if (scaleBig) setShowScaleBig(false);
    }
}

ClimbState::Key ClimbState::key(bool withUnarmed) const {
    Digest d;
    d.putTween(world);
    d.put(falling);
    d.putTween(heroY);
    d.putTween(heroScale);
    d.put(effect);
    d.put(effectTicks);
    d.put(effectTiming);
    d.put(scaleBig);
    d.put(smoke);
    d.put(magnet);
    d.put(skill);
    d.put(star);
    d.put(shoes);
    d.put(magnetTicks);
    d.put(skillTicks);
    d.put(shoesTicks);
    // The count goes in ahead of the offsets, so that lists of different length stay distinct.
    d.put(placed);
    for (int g = 0; g < placed; ++g) d.put(offsets[g]);
    // Only the place within the 0.1 s step matters: at 6 frames a step, frames 7 and 13 both give
    // 1.
    d.put(static_cast<int>(frame % rules::kTickFrames));
    d.put(holdFrames);
    if (withUnarmed)
        for (int u : unarmed) d.put(u);
    // Item indices are not negative, so -1 and -2 mark where one list ends and the next begins.
    d.put(-1);
    for (const Flight& f : flights) {
        d.put(f.item);
        d.put(f.framesLeft);
    }
    d.put(-2);
    for (const Burst& b : bursts) {
        d.put(b.spike);
        // Past kBurstFrames the age of a burst no longer counts, so older ones digest alike.
        d.put(std::min(b.frames, rules::kBurstFrames));
    }
    return d.key();
}

}  // namespace tools::mapcheck
