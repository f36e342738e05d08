#include "engine/physics/contact_world.h"

#include <algorithm>

namespace eng {

struct ContactWorld::Impl {
    struct Listener {
        int id;
        const Node* owner;
        BeginFn fn;
        SeparateFn separate;
        bool removed;
    };
    struct Slot {
        Ptr<PhysicsBody> body;
        std::uint32_t serial;
        Rect rect;
    };
    std::vector<Slot> bodies;
    std::vector<Ptr<PhysicsBody>> toAdd;
    std::vector<Listener> listeners;
    std::vector<std::uint64_t> touching, nextTouching, accepted;
    std::vector<std::pair<PhysicsBody*, PhysicsBody*>> separations;
    std::vector<std::pair<PhysicsBody*, PhysicsBody*>> begins;
    std::uint32_t nextSerial = 1;
    int nextListener = 1;
    bool stepping = false;

    static std::uint64_t key(std::uint32_t a, std::uint32_t b) {
        if (a > b) std::swap(a, b);
        return (static_cast<std::uint64_t>(a) << 32) | b;
    }
    bool contains(const PhysicsBody* b) const {
        for (auto& s : bodies)
            if (s.body.get() == b) return true;
        return false;
    }
};

namespace {

bool masksMatch(const BodyDef& a, const BodyDef& b) {
    return (a.categoryMask & b.contactTestMask) != 0 || (b.categoryMask & a.contactTestMask) != 0;
}

bool strictlyInside(const Rect& r, const Rect& outer) {
    return r.minX() > outer.minX() && r.maxX() < outer.maxX() && r.minY() > outer.minY() &&
           r.maxY() < outer.maxY();
}

Rect inset(const Rect& r, float d) {
    return {r.minX() + d, r.minY() + d, r.size.width - 2 * d, r.size.height - 2 * d};
}

// Whether a solid box touches an edge box (the outline of `edge`, edges `w` wide).
bool boxTouchesOutline(const Rect& box, const Rect& edge, float w) {
    const float h = w / 2;
    if (!box.intersects(inset(edge, -h))) return false;
    return !strictlyInside(box, inset(edge, h));
}

bool touches(const PhysicsBody& a, const Rect& ra, const PhysicsBody& b, const Rect& rb) {
    const bool ea = a.def().shape == BodyShape::EdgeBox;
    const bool eb = b.def().shape == BodyShape::EdgeBox;
    if (ea && eb) return false;
    if (ea) return boxTouchesOutline(rb, ra, a.def().edgeWidth);
    if (eb) return boxTouchesOutline(ra, rb, b.def().edgeWidth);
    return ra.intersects(rb);
}

}  // namespace

ContactWorld::ContactWorld() : impl_(std::make_unique<Impl>()) {}

ContactWorld::~ContactWorld() {
    for (auto& s : impl_->bodies) s.body->world_ = nullptr;
    for (auto& b : impl_->toAdd) b->world_ = nullptr;
}

int ContactWorld::addContactListener(Node* owner, BeginFn onBegin, SeparateFn onSeparate) {
    impl_->listeners.push_back({impl_->nextListener, owner, std::move(onBegin), std::move(onSeparate), false});
    return impl_->nextListener++;
}

void ContactWorld::removeListener(int id) {
    for (auto& l : impl_->listeners)
        if (l.id == id) l.removed = true;
    if (!impl_->stepping) std::erase_if(impl_->listeners, [](auto& l) { return l.removed; });
}

void ContactWorld::removeListenersFor(const Node* owner) {
    for (auto& l : impl_->listeners)
        if (l.owner == owner) l.removed = true;
    if (!impl_->stepping) std::erase_if(impl_->listeners, [](auto& l) { return l.removed; });
}

void ContactWorld::addBody(PhysicsBody* body) {
    if (body == nullptr || body->world_ == this) return;
    if (body->world_) body->world_->removeBody(body);
    body->world_ = this;
    if (impl_->stepping) impl_->toAdd.push_back(Ptr<PhysicsBody>(body));
    else impl_->bodies.push_back({Ptr<PhysicsBody>(body), impl_->nextSerial++, {}});
}

void ContactWorld::removeBody(PhysicsBody* body) {
    if (body == nullptr || body->world_ != this) return;
    body->world_ = nullptr;
    std::erase_if(impl_->toAdd, [body](auto& p) { return p.get() == body; });
    auto it = std::find_if(impl_->bodies.begin(), impl_->bodies.end(),
                           [body](auto& s) { return s.body.get() == body; });
    if (it == impl_->bodies.end()) return;
    const std::uint32_t serial = it->serial;
    // Forget its contacts, so it begins afresh if it comes back.
    auto involves = [serial](std::uint64_t k) {
        return static_cast<std::uint32_t>(k >> 32) == serial || static_cast<std::uint32_t>(k) == serial;
    };
    std::erase_if(impl_->touching, involves);
    std::erase_if(impl_->accepted, involves);
    if (impl_->stepping) it->body = nullptr;  // swept after the step
    else impl_->bodies.erase(it);
}

std::size_t ContactWorld::bodyCount() const {
    std::size_t n = impl_->toAdd.size();
    for (auto& s : impl_->bodies) n += s.body ? 1 : 0;
    return n;
}

void ContactWorld::step(double) {
    Impl& m = *impl_;
    m.stepping = true;
    for (auto& s : m.bodies) s.rect = s.body->worldRect();

    m.nextTouching.clear();
    m.begins.clear();
    const std::size_t n = m.bodies.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PhysicsBody& a = *m.bodies[i].body;
        for (std::size_t j = i + 1; j < n; ++j) {
            const PhysicsBody& b = *m.bodies[j].body;
            if (a.isStatic() && b.isStatic()) continue;
            if (!masksMatch(a.def(), b.def())) continue;
            if (!touches(a, m.bodies[i].rect, b, m.bodies[j].rect)) continue;
            const std::uint64_t k = Impl::key(m.bodies[i].serial, m.bodies[j].serial);
            m.nextTouching.push_back(k);
            if (!std::binary_search(m.touching.begin(), m.touching.end(), k)) {
                // The edge box (or the static body) is reported first.
                const bool swap = b.def().shape == BodyShape::EdgeBox && a.def().shape != BodyShape::EdgeBox;
                PhysicsBody* first = m.bodies[swap ? j : i].body.get();
                PhysicsBody* second = m.bodies[swap ? i : j].body.get();
                m.begins.emplace_back(first, second);
            }
        }
    }
    std::sort(m.nextTouching.begin(), m.nextTouching.end());
    // Accepted contacts that ended this step.
    m.separations.clear();
    for (std::uint64_t k : m.accepted) {
        if (std::binary_search(m.nextTouching.begin(), m.nextTouching.end(), k)) continue;
        PhysicsBody *a = nullptr, *b = nullptr;
        for (auto& s : m.bodies) {
            if (s.serial == static_cast<std::uint32_t>(k >> 32)) a = s.body.get();
            if (s.serial == static_cast<std::uint32_t>(k)) b = s.body.get();
        }
        if (a && b) m.separations.emplace_back(a, b);
    }
    std::erase_if(m.accepted, [&](std::uint64_t k) {
        return !std::binary_search(m.nextTouching.begin(), m.nextTouching.end(), k);
    });
    m.touching.swap(m.nextTouching);

    for (auto& [a, b] : m.begins) {
        if (a->world_ != this || b->world_ != this) continue;  // removed by an earlier callback
        Ptr<PhysicsBody> ka(a), kb(b);
        const Contact c{a, b};
        bool accept = true;
        const std::size_t nl = m.listeners.size();
        for (std::size_t i = 0; i < nl; ++i) {
            if (m.listeners[i].removed || !m.listeners[i].fn) continue;
            BeginFn fn = m.listeners[i].fn;
            accept = fn(c) && accept;  // every listener is asked
            if (a->world_ != this || b->world_ != this) break;
        }
        if (accept && a->world_ == this && b->world_ == this) {
            std::uint32_t sa = 0, sb = 0;
            for (auto& s : m.bodies) {
                if (s.body.get() == a) sa = s.serial;
                if (s.body.get() == b) sb = s.serial;
            }
            const std::uint64_t k = Impl::key(sa, sb);
            m.accepted.insert(std::lower_bound(m.accepted.begin(), m.accepted.end(), k), k);
        }
    }
    m.begins.clear();
    for (auto& [a, b] : m.separations) {
        if (a->world_ != this || b->world_ != this) continue;
        const Contact c{a, b};
        const std::size_t nl = m.listeners.size();
        for (std::size_t i = 0; i < nl; ++i) {
            if (m.listeners[i].removed || !m.listeners[i].separate) continue;
            SeparateFn fn = m.listeners[i].separate;
            fn(c);
        }
    }
    m.separations.clear();

    m.stepping = false;
    std::erase_if(m.bodies, [](auto& s) { return !s.body; });
    for (auto& b : m.toAdd) m.bodies.push_back({std::move(b), m.nextSerial++, {}});
    m.toAdd.clear();
    std::erase_if(m.listeners, [](auto& l) { return l.removed; });
}

}  // namespace eng
