#include "engine/timers/timers.h"

#include <algorithm>

#include "engine/scene/node.h"

namespace eng {
namespace {
// Frame steps of 1/60 s add up to slightly less than their decimal intervals in binary
// floating point; without the tolerance a 0.1 s timer would fire on the seventh frame.
constexpr double kTolerance = 1e-7;
}  // namespace

Timers::Entry* Timers::find(const Node* target, std::string_view key) {
    for (auto& e : intervals_)
        if (!e.removed && e.target == target && e.key == key) return &e;
    return nullptr;
}

// Items come and go by the dozen, each with an update: the node remembers where its entry is
// instead of the list being searched. The slot is only a hint (a node may outlive the stage
// whose timers set it), so it counts only when it leads back to this node.
Timers::Update* Timers::findUpdate(const Node* target) {
    const std::uint32_t slot = target->updateSlot_;
    if (slot >= updates_.size()) return nullptr;
    Update& u = updates_[slot];
    return !u.removed && u.target == target ? &u : nullptr;
}

void Timers::schedule(Node* target, std::string_view key, float interval, Fn fn) {
    if (Entry* e = find(target, key)) {
        e->interval = interval;
        e->fn = std::move(fn);
        return;
    }
    intervals_.push_back({target, std::string(key), interval, 0.0, std::move(fn), false});
}

void Timers::unschedule(Node* target, std::string_view key) {
    if (Entry* e = find(target, key)) {
        e->removed = true;
        e->fn = nullptr;
        dirty_ = true;
    }
}

bool Timers::isScheduled(const Node* target, std::string_view key) const {
    return const_cast<Timers*>(this)->find(target, key) != nullptr;
}

void Timers::scheduleUpdate(Node* target) {
    if (findUpdate(target) != nullptr) return;
    target->updateSlot_ = static_cast<std::uint32_t>(updates_.size());
    updates_.push_back({target, false});
}

void Timers::unscheduleUpdate(Node* target) {
    if (Update* u = findUpdate(target)) {
        u->removed = true;
        dirty_ = true;
    }
}

void Timers::removeTarget(const Node* target) {
    if (Update* u = findUpdate(target)) {
        u->removed = true;
        dirty_ = true;
    }
    for (auto& e : intervals_)
        if (e.target == target && !e.removed) {
            e.removed = true;
            e.fn = nullptr;
            dirty_ = true;
        }
    if (!ticking_) compact();
}

void Timers::compact() {
    if (!dirty_) return;
    auto gone = [](const auto& e) { return e.removed; };
    std::erase_if(updates_, gone);
    std::erase_if(intervals_, gone);
    // Live entries belong to live nodes (a node drops its entries when destroyed).
    for (std::size_t i = 0; i < updates_.size(); ++i)
        updates_[i].target->updateSlot_ = static_cast<std::uint32_t>(i);
    dirty_ = false;
}

void Timers::tick(double dt) {
    ticking_ = true;
    // Index loops: callbacks may append entries (they start next frame) and mark removals.
    const std::size_t nu = updates_.size();
    for (std::size_t i = 0; i < nu; ++i) {
        const Update& u = updates_[i];
        if (u.removed || !u.target->isActive()) continue;
        Node* t = u.target;
        Ptr<Node> keep(t);
        t->update(static_cast<float>(dt));
    }
    const std::size_t ni = intervals_.size();
    for (std::size_t i = 0; i < ni; ++i) {
        if (intervals_[i].removed || !intervals_[i].target->isActive()) continue;
        intervals_[i].elapsed += dt;
        if (intervals_[i].elapsed + kTolerance < intervals_[i].interval) continue;
        const double elapsed = intervals_[i].elapsed;
        intervals_[i].elapsed = 0;
        Fn fn = intervals_[i].fn;  // the callback may replace or remove its own entry
        Ptr<Node> keep(intervals_[i].target);
        if (fn) fn(static_cast<float>(elapsed));
    }
    ticking_ = false;
    compact();
}

std::size_t Timers::size() const {
    std::size_t n = 0;
    for (auto& u : updates_) n += u.removed ? 0 : 1;
    for (auto& e : intervals_) n += e.removed ? 0 : 1;
    return n;
}

}  // namespace eng
