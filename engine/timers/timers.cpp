#include "engine/timers/timers.h"

#include <algorithm>

#include "engine/scene/node.h"

namespace eng {
namespace {
// Frame steps of 1/60 s add up to slightly less than their decimal intervals in binary
// floating point; without the tolerance a 0.1 s timer would fire on the seventh frame.
constexpr double kTolerance = 1e-7;
}  // namespace

Timers::Entry* Timers::find(const Node* target, std::string_view key, bool isUpdate) {
    auto& list = isUpdate ? updates_ : intervals_;
    for (auto& e : list)
        if (!e.removed && e.target == target && e.key == key) return &e;
    return nullptr;
}

void Timers::schedule(Node* target, std::string_view key, float interval, Fn fn) {
    if (Entry* e = find(target, key, false)) {
        e->interval = interval;
        e->fn = std::move(fn);
        return;
    }
    intervals_.push_back({target, std::string(key), interval, 0.0, std::move(fn), false, false, nextSerial_++});
}

void Timers::unschedule(Node* target, std::string_view key) {
    if (Entry* e = find(target, key, false)) {
        e->removed = true;
        e->fn = nullptr;
        dirty_ = true;
    }
}

bool Timers::isScheduled(const Node* target, std::string_view key) const {
    return const_cast<Timers*>(this)->find(target, key, false) != nullptr;
}

void Timers::scheduleUpdate(Node* target) {
    if (find(target, {}, true) != nullptr) return;
    updates_.push_back({target, {}, 0.0, 0.0, nullptr, true, false, nextSerial_++});
}

void Timers::unscheduleUpdate(Node* target) {
    if (Entry* e = find(target, {}, true)) {
        e->removed = true;
        dirty_ = true;
    }
}

void Timers::removeTarget(const Node* target) {
    for (auto* list : {&updates_, &intervals_})
        for (auto& e : *list)
            if (e.target == target && !e.removed) {
                e.removed = true;
                e.fn = nullptr;
                dirty_ = true;
            }
    if (!ticking_) compact();
}

void Timers::compact() {
    if (!dirty_) return;
    auto gone = [](const Entry& e) { return e.removed; };
    std::erase_if(updates_, gone);
    std::erase_if(intervals_, gone);
    dirty_ = false;
}

void Timers::tick(double dt) {
    ticking_ = true;
    // Index loops: callbacks may append entries (they start next frame) and mark removals.
    const std::size_t nu = updates_.size();
    for (std::size_t i = 0; i < nu; ++i) {
        Entry& e = updates_[i];
        if (e.removed || !e.target->isActive()) continue;
        Node* t = e.target;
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
    for (auto* list : {&updates_, &intervals_})
        for (auto& e : *list) n += e.removed ? 0 : 1;
    return n;
}

}  // namespace eng
