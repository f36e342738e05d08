/*
 * Queues input events and hands them to a list of listeners, with claims tying a touch to the
 * listeners that accepted it. The push functions fill pending_; deliverPending() swaps the queue
 * out, shows each event to the observer, then calls touch(), accelerate() or key(). Handlers may
 * remove listeners while they run: dispatching_ counts the dispatches in progress, removal marks
 * the entry, and compact() erases marked entries once the count is zero. receives() gates the
 * start of a touch, acceleration samples and keys; later phases of a touch follow its claims.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <unordered_map>

#include "engine/scene/canvas.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

namespace eng {
namespace {
// Records the drawing order of every visible node.
class OrderCanvas final : public NullCanvas {
public:
    // A higher number means drawn later, so further in front. Nodes the visit does not reach get
    // no entry.
    void beginNode(const Node& n) override { order[&n] = next++; }
    std::unordered_map<const Node*, int> order;
    int next = 0;
};
}  // namespace

Input::ListenerId Input::addTouchListener(Node* owner, TouchListener listener) {
    Entry e{nextId_++, owner, InputEvent::Kind::Touch, std::move(listener), {}, {}};
    entries_.push_back(std::move(e));
    return entries_.back().id;
}

Input::ListenerId Input::addAccelerometerListener(Node* owner,
                                                  std::function<void(const Vec3&, double)> fn) {
    Entry e{nextId_++, owner, InputEvent::Kind::Acceleration, {}, std::move(fn), {}};
    entries_.push_back(std::move(e));
    return entries_.back().id;
}

Input::ListenerId Input::addKeyListener(Node* owner, std::function<void(Key, bool)> fn) {
    Entry e{nextId_++, owner, InputEvent::Kind::Key, {}, {}, std::move(fn)};
    entries_.push_back(std::move(e));
    return entries_.back().id;
}

// Skips marked entries, so a listener removed during a dispatch is gone for later lookups at once.
// The pointer goes stale when entries_ grows or is compacted; across a handler call, keep the id.
Input::Entry* Input::find(ListenerId id) {
    for (auto& e : entries_)
        if (e.id == id && !e.removed) return &e;
    return nullptr;
}

// Drops the listener's claims as well, without calling its cancelled handler.
void Input::removeListener(ListenerId id) {
    if (Entry* e = find(id)) e->removed = true;
    std::erase_if(claims_, [id](const Claim& c) { return c.listener == id; });
    compact();
}

// Marks the matches and compacts after the loop, since erasing inside it would invalidate the
// iteration.
void Input::removeListenersFor(const Node* owner) {
    for (auto& e : entries_)
        if (e.owner == owner && !e.removed) {
            e.removed = true;
            const ListenerId id = e.id;
            std::erase_if(claims_, [id](const Claim& c) { return c.listener == id; });
        }
    compact();
}

std::size_t Input::listenerCount() const {
    std::size_t n = 0;
    for (auto& e : entries_) n += e.removed ? 0 : 1;
    return n;
}

void Input::compact() {
    if (dispatching_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

// A listener without an owner gets nothing through this check.
bool Input::receives(const Node* owner) {
    return owner != nullptr && owner->isRunning() && !owner->isPaused() && owner->isVisibleInTree();
}

void Input::pushTouch(TouchPhase phase, int id, Vec2 p) {
    pending_.push_back({InputEvent::Kind::Touch, phase, id, p, {}, Key::Unknown, false});
}
void Input::pushAcceleration(Vec3 g) {
    // One sample per frame: a newer sample replaces an undelivered one.
    for (auto& p : pending_)
        if (p.kind == InputEvent::Kind::Acceleration) {
            p.g = g;
            return;
        }
    pending_.push_back(
        {InputEvent::Kind::Acceleration, TouchPhase::Began, 0, {}, g, Key::Unknown, false});
}
void Input::pushKey(Key k, bool pressed) {
    pending_.push_back({InputEvent::Kind::Key, TouchPhase::Began, 0, {}, {}, k, pressed});
}

void Input::deliverPending(Scene* scene, double time) {
    std::vector<Pending> batch;
    // Events pushed by a handler land in the emptied pending_ and wait for the next call, so batch
    // does not change under the loop.
    batch.swap(pending_);
    for (const Pending& p : batch) {
        if (observer_) {
            InputEvent e;
            e.kind = p.kind;
            e.phase = p.phase;
            e.id = p.id;
            e.point = p.point;
            e.g = p.g;
            e.key = p.key;
            e.pressed = p.pressed;
            observer_(e);
        }
        switch (p.kind) {
            case InputEvent::Kind::Touch: touch(scene, p.phase, p.id, p.point); break;
            case InputEvent::Kind::Acceleration: accelerate(p.g, time); break;
            case InputEvent::Kind::Key: key(p.key, p.pressed); break;
        }
    }
    // Hands the larger buffer back for reuse, unless handlers queued new events, which must stay.
    if (pending_.empty() && pending_.capacity() < batch.capacity()) {
        batch.clear();
        pending_.swap(batch);
    }
}

void Input::cancelAll() {
    pending_.clear();
    std::vector<Claim> claims;
    claims.swap(claims_);
    ++dispatching_;
    for (const Claim& c : claims) {
        if (Entry* e = find(c.listener); e && e->touch.cancelled) {
            // A claim stores only where the touch began, so that point serves as both locations.
            Touch t{c.touchId, c.start, c.start};
            e->touch.cancelled(t);
        }
    }
    --dispatching_;
    compact();
}

void Input::touch(Scene* scene, TouchPhase phase, int id, Vec2 point) {
    ++dispatching_;
    if (phase == TouchPhase::Began) {
        // A repeated Began for one id drops the earlier claims, so later moves do not reach the
        // old listeners.
        std::erase_if(claims_, [id](const Claim& c) { return c.touchId == id; });
        OrderCanvas order;
        // Drawing order is rebuilt for each touch start. Without a scene it stays empty and there
        // are no candidates.
        if (scene != nullptr) scene->visit(order, Affine::identity(), 1.0f);
        std::vector<std::pair<int, ListenerId>> candidates;
        for (auto& e : entries_) {
            if (e.removed || e.kind != InputEvent::Kind::Touch || !receives(e.owner)) continue;
            auto it = order.order.find(e.owner);
            if (it == order.order.end()) continue;
            candidates.push_back({it->second, e.id});
        }
        // Front-most first; among listeners of one node, the later registered first.
        std::sort(candidates.begin(), candidates.end(), [](auto& a, auto& b) {
            // Orders 5, 9, 9 with ids 1, 2, 3 are tried as (9, 3), (9, 2), (5, 1).
            return a.first != b.first ? a.first > b.first : a.second > b.second;
        });
        Touch t{id, point, point};
        for (auto& [ord, lid] : candidates) {
            Entry* e = find(lid);
            // Checked again because an earlier began handler may have removed this listener, or
            // paused or hidden its node.
            if (e == nullptr || !receives(e->owner) || !e->touch.began) continue;
            if (e->touch.began(t)) {
                claims_.push_back({id, lid, point});
                if (find(lid) != nullptr && find(lid)->touch.swallows) break;
            }
        }
    } else {
        std::vector<Claim> mine;
        for (auto& c : claims_)
            if (c.touchId == id) mine.push_back(c);
        // Claims go before the handlers run, so a cancelAll() called from ended does not cancel
        // the same touch too.
        if (phase != TouchPhase::Moved)
            std::erase_if(claims_, [id](const Claim& c) { return c.touchId == id; });
        for (const Claim& c : mine) {
            Entry* e = find(c.listener);
            if (e == nullptr) continue;
            Touch t{id, point, c.start};
            if (phase == TouchPhase::Moved && e->touch.moved)
                e->touch.moved(t);
            else if (phase == TouchPhase::Ended && e->touch.ended)
                e->touch.ended(t);
            else if (phase == TouchPhase::Cancelled && e->touch.cancelled)
                e->touch.cancelled(t);
        }
    }
    --dispatching_;
    compact();
}

void Input::accelerate(Vec3 g, double time) {
    if (!accelEnabled_) return;
    ++dispatching_;
    // Listeners added by a handler lie past n and miss this sample. Indexes below n stay valid
    // because compact() erases nothing during a dispatch.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].removed || entries_[i].kind != InputEvent::Kind::Acceleration ||
            !receives(entries_[i].owner))
            continue;
        // The copy survives a reallocation of entries_ when the handler adds a listener.
        auto fn = entries_[i].accel;
        if (fn) fn(g, time);
    }
    --dispatching_;
    compact();
}

void Input::key(Key k, bool pressed) {
    ++dispatching_;
    // Same fixed bound and copied handler as in accelerate(), for the same reasons.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].removed || entries_[i].kind != InputEvent::Kind::Key ||
            !receives(entries_[i].owner))
            continue;
        auto fn = entries_[i].keyFn;
        if (fn) fn(k, pressed);
    }
    --dispatching_;
    compact();
}

}  // namespace eng
