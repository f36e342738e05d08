#include "engine/physics/contact_world.h"

#include <algorithm>
#include <deque>
#include <tuple>

namespace eng {

struct ContactWorld::Impl {
    struct Listener {
        int id;
        const Node* owner;
        BeginFn fn;
        SeparateFn separate;
        bool removed;
    };
    // What a pair test reads of a body.
    struct Shape {
        std::uint32_t serial;
        // Copied from the body at the start of each step, so the pair tests read one array.
        Rect rect;
        std::uint32_t category = 0;
        std::uint32_t contactTest = 0;
        // Fixed when the body is made: copied once.
        float edgeWidth;
        bool isStatic;
        bool isEdge;
    };
    struct Slot : Shape {
        Slot(Ptr<PhysicsBody> b, std::uint32_t s)
            : Shape{s,
                    {},
                    0,
                    0,
                    b->def().edgeWidth,
                    b->isStatic(),
                    b->def().shape == BodyShape::EdgeBox},
              body(std::move(b)) {}

        Ptr<PhysicsBody> body;
    };
    struct Begin {
        std::size_t lo, hi;  // slot indices, lo < hi
        std::uint64_t key;
    };
    std::vector<Slot> bodies;
    std::vector<Ptr<PhysicsBody>> toAdd;
    // A deque, so listeners added by a callback leave the running one in place.
    std::deque<Listener> listeners;
    std::vector<std::uint64_t> touching, nextTouching, accepted;
    std::vector<std::pair<PhysicsBody*, PhysicsBody*>> separations;
    std::vector<Begin> begins;
    std::vector<std::size_t> movers, turned;
    bool moversDirty = false;  // movers no longer lists the moving slots
    std::uint32_t nextSerial = 1;
    int nextListener = 1;
    bool stepping = false;
    bool removedWhileStepping = false;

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

// Inlined by force: they run for every tested pair of every step.
[[gnu::always_inline]] inline bool strictlyInside(const Rect& r, const Rect& outer) {
    return r.minX() > outer.minX() && r.maxX() < outer.maxX() && r.minY() > outer.minY() &&
           r.maxY() < outer.maxY();
}

[[gnu::always_inline]] inline Rect inset(const Rect& r, float d) {
    return {r.minX() + d, r.minY() + d, r.size.width - 2 * d, r.size.height - 2 * d};
}

// Whether a solid box touches an edge box (the outline of `edge`, edges `w` wide).
[[gnu::always_inline]] inline bool boxTouchesOutline(const Rect& box, const Rect& edge, float w) {
    const float h = w / 2;
    if (!box.intersects(inset(edge, -h))) return false;
    return !strictlyInside(box, inset(edge, h));
}

template <class Shape>
[[gnu::always_inline]] inline bool masksMatch(const Shape& a, const Shape& b) {
    return (a.category & b.contactTest) != 0 || (b.category & a.contactTest) != 0;
}

template <class Shape>
[[gnu::always_inline]] inline bool touches(const Shape& a, const Shape& b) {
    if (a.isEdge && b.isEdge) return false;
    if (a.isEdge) return boxTouchesOutline(b.rect, a.rect, a.edgeWidth);
    if (b.isEdge) return boxTouchesOutline(a.rect, b.rect, b.edgeWidth);
    return a.rect.intersects(b.rect);
}

}  // namespace

ContactWorld::ContactWorld() : impl_(std::make_unique<Impl>()) {}

ContactWorld::~ContactWorld() {
    for (auto& s : impl_->bodies) s.body->world_ = nullptr;
    for (auto& b : impl_->toAdd) b->world_ = nullptr;
}

int ContactWorld::addContactListener(Node* owner, BeginFn onBegin, SeparateFn onSeparate) {
    impl_->listeners.push_back(
        {impl_->nextListener, owner, std::move(onBegin), std::move(onSeparate), false});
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
    if (impl_->stepping)
        impl_->toAdd.push_back(Ptr<PhysicsBody>(body));
    else
        impl_->bodies.emplace_back(Ptr<PhysicsBody>(body), impl_->nextSerial++);
    impl_->moversDirty = true;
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
        return static_cast<std::uint32_t>(k >> 32) == serial ||
               static_cast<std::uint32_t>(k) == serial;
    };
    std::erase_if(impl_->touching, involves);
    std::erase_if(impl_->accepted, involves);
    if (impl_->stepping) {
        it->body = nullptr;  // swept after the step
        impl_->removedWhileStepping = true;
    } else {
        impl_->bodies.erase(it);
        impl_->moversDirty = true;
    }
}

std::size_t ContactWorld::bodyCount() const {
    std::size_t n = impl_->toAdd.size();
    for (auto& s : impl_->bodies) n += s.body ? 1 : 0;
    return n;
}

void ContactWorld::step(double) {
    Impl& m = *impl_;
    m.stepping = true;
    const std::size_t n = m.bodies.size();
    // A local base: the stores below cannot make the compiler reload it.
    Impl::Slot* const slots = m.bodies.data();
    // Items usually share a parent (the layer that scrolls them): its world transform is
    // worked out once for a run of siblings.
    const Node* lastParent = nullptr;
    Affine parentWorld = Affine::identity();
    // Turned nodes are rare and need trigonometry: they are done after the loop, which then
    // makes no call.
    m.turned.clear();
    for (std::size_t i = 0; i < n; ++i) {
        Impl::Slot& s = slots[i];
        const PhysicsBody& body = *s.body;
        const BodyDef& d = body.def();
        const Node* node = body.node();
        const Node* parent = node ? node->parent() : nullptr;
        if (parent != lastParent) {
            parentWorld = parent ? parent->worldTransform() : Affine::identity();
            lastParent = parent;
        }
        if (!body.unturnedRectIn(parentWorld, s.rect)) m.turned.push_back(i);
        s.category = d.categoryMask;
        s.contactTest = d.contactTestMask;
    }
    for (std::size_t i : m.turned) slots[i].rect = slots[i].body->worldRect();
    // Whether a body moves is fixed when it is made: the list changes only with the bodies.
    if (m.moversDirty) {
        m.movers.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (!slots[i].isStatic) m.movers.push_back(i);
        m.moversDirty = false;
    }

    m.nextTouching.clear();
    m.begins.clear();
    // Static pairs never touch, so only pairs with a moving body are tested: one hero among
    // N items costs N tests, not N²/2. A pair of movers is tested once, from its first.
    for (std::size_t i : m.movers) {
        // The mover's test data copied out, so the compiler keeps it in registers across the
        // stores below.
        const Impl::Shape a = slots[i];
        for (std::size_t j = 0; j < n; ++j) {
            const Impl::Shape& b = slots[j];
            if (j == i || (j < i && !b.isStatic)) continue;
            if (!masksMatch(a, b) || !touches(a, b)) continue;
            const std::uint64_t k = Impl::key(a.serial, b.serial);
            m.nextTouching.push_back(k);
            if (!std::binary_search(m.touching.begin(), m.touching.end(), k))
                m.begins.push_back({std::min(i, j), std::max(i, j), k});
        }
    }
    // Callbacks run in body order, first by the earlier body of the pair, then the later.
    if (m.begins.size() > 1)
        std::sort(m.begins.begin(), m.begins.end(), [](const Impl::Begin& x, const Impl::Begin& y) {
            return std::tie(x.lo, x.hi) < std::tie(y.lo, y.hi);
        });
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

    for (const Impl::Begin& bg : m.begins) {
        // The edge box (or the static body) is reported first.
        const bool swap = m.bodies[bg.hi].isEdge && !m.bodies[bg.lo].isEdge;
        PhysicsBody* a = m.bodies[swap ? bg.hi : bg.lo].body.get();
        PhysicsBody* b = m.bodies[swap ? bg.lo : bg.hi].body.get();
        if (a == nullptr || b == nullptr) continue;  // removed by an earlier callback
        if (a->world_ != this || b->world_ != this) continue;
        Ptr<PhysicsBody> ka(a), kb(b);
        const Contact c{a, b};
        bool accept = true;
        const std::size_t nl = m.listeners.size();
        for (std::size_t i = 0; i < nl; ++i) {
            if (m.listeners[i].removed || !m.listeners[i].fn) continue;
            accept = m.listeners[i].fn(c) && accept;  // every listener is asked
            if (a->world_ != this || b->world_ != this) break;
        }
        // A body taken out and put back by a callback is in toAdd with a new serial: its old
        // slot is empty, and the contact is not remembered.
        if (accept && m.bodies[bg.lo].body && m.bodies[bg.hi].body && a->world_ == this &&
            b->world_ == this)
            m.accepted.insert(std::lower_bound(m.accepted.begin(), m.accepted.end(), bg.key),
                              bg.key);
    }
    m.begins.clear();
    for (auto& [a, b] : m.separations) {
        if (a->world_ != this || b->world_ != this) continue;
        const Contact c{a, b};
        const std::size_t nl = m.listeners.size();
        for (std::size_t i = 0; i < nl; ++i) {
            if (m.listeners[i].removed || !m.listeners[i].separate) continue;
            m.listeners[i].separate(c);
        }
    }
    m.separations.clear();

    m.stepping = false;
    if (m.removedWhileStepping) {
        std::erase_if(m.bodies, [](auto& s) { return !s.body; });
        m.moversDirty = true;
    }
    m.removedWhileStepping = false;
    for (auto& b : m.toAdd) m.bodies.emplace_back(std::move(b), m.nextSerial++);
    if (!m.toAdd.empty()) m.moversDirty = true;
    m.toAdd.clear();
    std::erase_if(m.listeners, [](auto& l) { return l.removed; });
}

}  // namespace eng
