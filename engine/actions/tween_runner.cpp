/*
 * Steps the running tweens, held in one list that pairs each with its node. Stopping only marks an
 * entry as removed; compact() erases marked entries, at once or, during a tick, when the tick
 * ends. This keeps indices steady while callbacks start and stop tweens.
 */
#include "engine/actions/tween_runner.h"

#include "engine/actions/tween.h"
#include "engine/scene/node.h"

namespace eng {

// Start values are captured here, not on the first tick. The returned pointer does not own the
// tween.
Tween* TweenRunner::add(Node* target, Ptr<Tween> tween) {
    Tween* raw = tween.get();
    tween->start(target);
    entries_.push_back({Ptr<Node>(target), std::move(tween)});
    return raw;
}

void TweenRunner::reserve(std::size_t tweens) {
    entries_.reserve(tweens);
    memory_.reserve(tweenBlockSizes(), tweens);
}

void TweenRunner::stopAll(const Node* target) {
    for (auto& e : entries_)
        if (!e.removed && e.target.get() == target) {
            e.removed = true;
            // Also flags the tween itself, so a composition now inside advance() quits after its
            // current child.
            e.tween->stop();
            dirty_ = true;
        }
    if (!ticking_) compact();
}

void TweenRunner::stop(const Node* target, const Tween* tween) {
    for (auto& e : entries_)
        if (!e.removed && e.target.get() == target && e.tween.get() == tween) {
            e.removed = true;
            e.tween->stop();
            dirty_ = true;
        }
    if (!ticking_) compact();
}

// Stops every match, whereas byTag() returns the earliest started. Untagged tweens carry -1, so
// that tag matches them all.
void TweenRunner::stopByTag(const Node* target, int tag) {
    for (auto& e : entries_)
        if (!e.removed && e.target.get() == target && e.tween->tag() == tag) {
            e.removed = true;
            e.tween->stop();
            dirty_ = true;
        }
    if (!ticking_) compact();
}

Tween* TweenRunner::byTag(const Node* target, int tag) const {
    for (auto& e : entries_)
        if (!e.removed && e.target.get() == target && e.tween->tag() == tag) return e.tween.get();
    return nullptr;
}

std::size_t TweenRunner::count(const Node* target) const {
    std::size_t n = 0;
    for (auto& e : entries_) n += (!e.removed && e.target.get() == target) ? 1 : 0;
    return n;
}

std::size_t TweenRunner::size() const {
    std::size_t n = 0;
    for (auto& e : entries_) n += e.removed ? 0 : 1;
    return n;
}

void TweenRunner::compact() {
    if (!dirty_) return;
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    dirty_ = false;
}

void TweenRunner::tick(double dt) {
    ticking_ = true;
    // Entries added during the loop lie beyond n. They may also reallocate the list, hence access
    // by index.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // An inactive node's tweens are paused, not ended: their elapsed time stands still.
        if (entries_[i].removed || !entries_[i].target->isActive()) continue;
        Ptr<Tween> tween = entries_[i].tween;  // survives a stop from its own callback
        tween->advance(dt);
        if (tween->isDone() && !entries_[i].removed) {
            entries_[i].removed = true;
            dirty_ = true;
        }
    }
    ticking_ = false;
    compact();
}

}  // namespace eng
