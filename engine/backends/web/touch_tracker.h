// TouchTracker: the browser's many pointers (fingers, the mouse) narrowed to the game's one
// touch, as a phone player expects: the first pointer down drives touch 0 until it lifts;
// pointers that go down while it is held are ignored, all through their own lifetime, even
// after the first one lifts. A cancelled driver (the browser took the gesture) cancels touch 0.
// Pure: no browser; positions are passed through untouched.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "engine/core/math.h"
#include "engine/input/input.h"

namespace eng {

struct TrackedTouch {
    TouchPhase phase = TouchPhase::Began;
    Vec2 point;
};

class TouchTracker final {
public:
    // Each returns what the game's touch 0 does, or nothing when the pointer is not the driver.
    std::optional<TrackedTouch> down(std::int64_t pointer, Vec2 point);
    std::optional<TrackedTouch> move(std::int64_t pointer, Vec2 point);
    std::optional<TrackedTouch> up(std::int64_t pointer, Vec2 point);
    std::optional<TrackedTouch> cancel(std::int64_t pointer, Vec2 point);
    // Forgets every pointer (the page was hidden: their ends may never come).
    void reset();

    bool driving() const { return driver_.has_value(); }

private:
    std::optional<TrackedTouch> lift(std::int64_t pointer, Vec2 point, TouchPhase phase);

    std::optional<std::int64_t> driver_;
    std::set<std::int64_t> ignored_;
};

}  // namespace eng
