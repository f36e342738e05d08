// TweenRunner: the stage's list of running tweens. Each entry keeps its node alive until the
// tween ends or is stopped. Tweens run in the order they were started; a tween started during
// a tick begins advancing on the next tick. Stopping is safe at any time, also from inside a
// tween's own callback.
#pragma once

#include <vector>

#include "engine/actions/tween.h"
#include "engine/core/block_pool.h"
#include "engine/core/ptr.h"

namespace eng {

class Node;
class Tween;

class TweenRunner {
public:
    Tween* add(Node* target, Ptr<Tween> tween);
    void stopAll(const Node* target);
    void stop(const Node* target, const Tween* tween);
    void stopByTag(const Node* target, int tag);
    Tween* byTag(const Node* target, int tag) const;
    std::size_t count(const Node* target) const;
    std::size_t size() const;
    // Memory for `tweens` tweens of every kind (and as many short step lists) running at once,
    // and room for `tweens` in the list, so starting tweens within that allocates nothing.
    // Beyond it they still start, from the heap.
    void reserve(std::size_t tweens);

    void tick(double dt);

    // Memory of the tweens made while this runner's stage is live (see tween.h).
    BlockPool& memory() { return memory_; }

private:
    // First member: it outlives the entries, whose tweens return their blocks to it.
    BlockPool memory_;
    struct Entry {
        Ptr<Node> target;
        Ptr<Tween> tween;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    bool ticking_ = false;
    bool dirty_ = false;
    void compact();
};

}  // namespace eng
