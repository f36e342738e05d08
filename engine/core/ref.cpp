#include "engine/core/ref.h"

#include <cassert>
#include <vector>

namespace eng {
namespace {
std::int64_t g_live = 0;
std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}
}  // namespace

Ref::Ref() { ++g_live; }
Ref::~Ref() { --g_live; }

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;  // the object core is the one place that deletes
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

std::int64_t Ref::liveCount() { return g_live; }

void AutoreleasePool::add(Ref* object) { pool().push_back(object); }

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    batch.swap(pool());
    for (Ref* r : batch) r->release();
    if (pool().capacity() < batch.capacity()) {
        batch.clear();
        pool().swap(batch);  // keep the capacity: steady frames allocate nothing here
    }
}

std::size_t AutoreleasePool::pending() { return pool().size(); }

}  // namespace eng
