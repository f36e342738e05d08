/*
 * Keeps one driving pointer and a set of ignored ones; a pointer's events become touch phases only
 * while it is the driver.
 */
#include "engine/backends/web/touch_tracker.h"

namespace eng {

std::optional<TrackedTouch> TouchTracker::down(std::int64_t pointer, Vec2 point) {
    if (driver_ == pointer) return std::nullopt;  // a repeated down of the held pointer
    // With 1 driving, 2 goes down and is ignored; after 1 lifts, 2 stays silent until its own
    // lift, while a new 3 may drive.
    if (driver_ || ignored_.contains(pointer)) {
        ignored_.insert(pointer);
        return std::nullopt;
    }
    driver_ = pointer;
    return TrackedTouch{TouchPhase::Began, point};
}

std::optional<TrackedTouch> TouchTracker::move(std::int64_t pointer, Vec2 point) {
    if (driver_ != pointer) return std::nullopt;
    return TrackedTouch{TouchPhase::Moved, point};
}

std::optional<TrackedTouch> TouchTracker::up(std::int64_t pointer, Vec2 point) {
    return lift(pointer, point, TouchPhase::Ended);
}

std::optional<TrackedTouch> TouchTracker::cancel(std::int64_t pointer, Vec2 point) {
    return lift(pointer, point, TouchPhase::Cancelled);
}

std::optional<TrackedTouch> TouchTracker::lift(std::int64_t pointer, Vec2 point, TouchPhase phase) {
    if (driver_ != pointer) {
        // Frees the id for a later down; erasing one that was not stored does nothing.
        ignored_.erase(pointer);
        return std::nullopt;
    }
    driver_.reset();
    return TrackedTouch{phase, point};
}

void TouchTracker::reset() {
    driver_.reset();
    ignored_.clear();
}

}  // namespace eng
