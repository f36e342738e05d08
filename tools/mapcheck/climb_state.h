// ClimbState: everything of one running game that decides what the hero meets next, except
// where the hero is sideways (the search keeps sets of those): the world's move and the
// hero's vertical move (as the game's tweens), its scale, the effect and the ground manager's
// timed states, money, placed segments, and which items are gone. Its operations are the
// game's jump entry, end of ascent, and 0.1 s steps, with the game's order of effects.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/mapcheck/item_kind.h"

namespace tools::mapcheck {

enum class Effect : std::uint8_t { None, Safe, Shoe, Parachute };
enum class Jump : std::uint8_t { Normal, Platform, Shoes, Star, Skill };
enum class Ease : std::uint8_t { Linear, SineIn, SineOut };

// The jump touching an item of this kind gives, as the game's contact rules have it; none for
// the magnet, the target and spikes (what a spike does depends on the state: see the search).
struct Bounce {
    Jump type;
    float distance;
};
std::optional<Bounce> bounceOf(Kind kind);

// A move of one value over a time, stepped one frame at a time like the engine's tweens.
struct Tween {
    float from = 0, to = 0;
    double seconds = 0;
    int frames = 0;
    Ease ease = Ease::Linear;

    float value() const;
    bool done() const;
    double secondsLeft() const;

    // value() at frame memoFrames (-1: none); only frames changes in place, so the memo
    // stays right. Not part of the state.
    mutable int memoFrames = -1;
    mutable float memo = 0;
};

struct Flight {  // a coin the magnet pulls in
    int item;
    int framesLeft;
    bool operator==(const Flight&) const = default;
};

struct Burst {  // a paid spike whose coins fly out
    int spike;
    int frames;
    bool operator==(const Burst&) const = default;
};

class ClimbState final {
public:
    // Segments a stretch may place, its target row's included: a start through four segments.
    static constexpr int kMaxGroups = 5;

    // At rest on the floor of a stretch: the opening jump starts at `height`.
    static ClimbState start(float height, std::int64_t frame, std::size_t itemCount);

    // The world.
    Tween world;
    bool falling = false;
    float height() const { return world.value(); }
    // The hero.
    Tween heroY;
    Tween heroScale;
    Effect effect = Effect::None;
    int effectTicks = 0;
    bool effectTiming = false;
    bool scaleBig = false;
    bool smoke = false;
    // The ground manager's timed states.
    bool magnet = false, skill = false, star = false, shoes = false;
    int magnetTicks = 0, skillTicks = 0, shoesTicks = 0;
    int money = 0;
    // Segments: groups placed so far (group 0 from the start) and their offsets.
    int placed = 1;
    float offsets[kMaxGroups] = {};
    std::int64_t frame = 0;
    // Frames left in which the player still holds the tilt from before the last jump.
    int holdFrames = 0;
    std::vector<int> unarmed;  // touching items that stay: no new contact until they part
    std::vector<Flight> flights;
    std::vector<Burst> bursts;
    std::vector<std::uint64_t> gone;            // items taken or removed, by index
    std::array<int, kMaxGroups> removedUpTo{};  // per group: items below this index are removed

    bool isGone(int item) const;
    void setGone(int item);
    bool isUnarmed(int item) const;
    void unarm(int item);

    // The hero's body is half the armature's content size, scaled with the node.
    float heroHalfWidth(float armatureWidth) const { return armatureWidth / 4 * heroScale.value(); }
    float heroHalfHeight(float armatureHeight) const {
        return armatureHeight / 4 * heroScale.value();
    }

    // The game's jump entry (ground manager and hero shares).
    void addFoce(Jump type, float distance);
    // End of the ascent: the slide back one screen starts.
    void moveEnd();
    // Time until the hero dies if nothing is met (seconds).
    double secondsToDeath() const;

    // Touching an item of this kind (not a spike, not the target), as the game's contact rules
    // do it to everything but the item itself: its jump (none during a skill jump) and its
    // effect. Whether the item is taken is the caller's. True when a jump started.
    bool touch(Kind kind);

    // Touch effects on the hero.
    void addEffect(Effect e);
    void setShowScaleBig(bool on);
    void setMagnet(bool on);

    // One frame of the world's, the hero's and the scale's tweens; false when the fall ended
    // (the hero dies).
    bool stepTweens();
    // The 0.1 s clocks: the ground manager's (first in its step), then the hero's (last).
    void tickManagerClocks();
    void tickHeroClock();

    // A digest of everything but money and the gone items: equal keys climb on alike.
    // Without `withUnarmed` the touching items are left out too.
    struct Key {
        std::uint64_t a = 0, b = 0;
        bool operator==(const Key&) const = default;
    };
    Key key(bool withUnarmed = true) const;

private:
    void setShoes(bool on);
    void setStar(bool on);
    void setSkill(bool on);
    void setShowSkillBigJump(bool on);
    void setShowShoesJump(bool on);
};

}  // namespace tools::mapcheck
