// Timers: the stage's schedule of per-node interval callbacks and per-frame updates.
//
// An interval callback fires once the time accumulated since its previous call reaches its
// interval, and receives that accumulated time (so a 0.1 s timer on 1/60 s frames fires every
// sixth frame with dt = 0.1, and after a long frame fires once with the whole elapsed time).
// Entries run in the order they were scheduled; updates (every frame) run before interval
// callbacks. Entries of a node advance only while the node isActive() (running, not paused):
// a paused timer keeps its accumulated time and continues on resume.
// Callbacks may schedule and unschedule freely, also their own entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Node;

class Timers {
public:
    using Fn = std::function<void(float)>;

    void schedule(Node* target, std::string_view key, float interval, Fn fn);
    void unschedule(Node* target, std::string_view key);
    bool isScheduled(const Node* target, std::string_view key) const;
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    // Drops every entry of the node (called when it is cleaned up or destroyed).
    void removeTarget(const Node* target);

    // Advances every active entry by dt seconds.
    void tick(double dt);
    std::size_t size() const;

private:
    struct Entry {
        Node* target;
        std::string key;
        double interval;
        double elapsed;
        Fn fn;
        bool removed;
    };
    // Per-frame updates are walked every frame and come and go with every item: kept small.
    struct Update {
        Node* target;
        bool removed;
    };
    Entry* find(const Node* target, std::string_view key);
    Update* findUpdate(const Node* target);
    void compact();

    std::vector<Update> updates_;
    std::vector<Entry> intervals_;
    bool ticking_ = false;
    bool dirty_ = false;
};

}  // namespace eng
