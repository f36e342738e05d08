// Intrusive reference counting for engine objects (nodes, actions, textures, ...).
//
// Ownership rules:
//  - An object starts with one reference, owned by whoever created it: eng::make<T>() hands
//    that reference to a Ptr<T>.
//  - Ptr<T> (engine/core/ptr.h) retains on copy and releases on destruction.
//  - autorelease() parks one reference in the autorelease pool, which the stage drains at the
//    end of every frame: an object nobody retained by then is destroyed.
// Main thread only: counts are not atomic.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refs_; }
    // Drops one reference; the object is destroyed when none is left.
    void release();
    // Hands one reference to the autorelease pool; returns this for chaining.
    Ref* autorelease();
    int refCount() const { return refs_; }

    // Number of engine objects alive in the process (leak checks in tests).
    static std::int64_t liveCount();

protected:
    Ref();
    virtual ~Ref();

private:
    int refs_ = 1;
};

// The pool of autoreleased references. drain() releases each parked reference once.
class AutoreleasePool {
public:
    static void add(Ref* object);
    // Releases everything parked so far (objects parked while draining wait for the next drain).
    static void drain();
    static std::size_t pending();
};

}  // namespace eng
