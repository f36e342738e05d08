#include "engine/physics/contact_world.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <tuple>

#include "engine/physics/layer_index.h"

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
        // Filled when the body is tested in a step, so the pair tests read one array.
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
              body(std::move(b)) {
            body->serial_ = s;
        }

        Ptr<PhysicsBody> body;
    };
    struct Begin {
        std::size_t lo, hi;  // slot indices, lo < hi
        std::uint64_t key;
    };
    // In the order bodies joined: serials grow along the list.
    std::vector<Slot> bodies;
    std::vector<Ptr<PhysicsBody>> toAdd;
    // A deque, so listeners added by a callback leave the running one in place.
    std::deque<Listener> listeners;
    std::vector<std::uint64_t> touching, nextTouching, accepted;
    std::vector<std::pair<PhysicsBody*, PhysicsBody*>> separations;
    std::vector<Begin> begins;
    std::vector<std::size_t> movers;
    detail::LayerIndex index;
    // Static bodies whose node moved since the index last placed them.
    std::vector<PhysicsBody*> moved;
    bool membershipChanged = false;  // movers and the index no longer match the bodies
    std::uint32_t nextSerial = 1;
    int nextListener = 1;
    bool stepping = false;
    bool removedWhileStepping = false;

    static std::uint64_t key(std::uint32_t a, std::uint32_t b) {
        if (a > b) std::swap(a, b);
        return (static_cast<std::uint64_t>(a) << 32) | b;
    }
    // The slot of a serial, or null (the list is sorted by serial).
    Slot* slotOf(std::uint32_t serial) {
        auto it = std::lower_bound(bodies.begin(), bodies.end(), serial,
                                   [](const Slot& s, std::uint32_t v) { return s.serial < v; });
        return it != bodies.end() && it->serial == serial ? &*it : nullptr;
    }
    void forgetMove(PhysicsBody* b) {
        if (!b->moveQueued_) return;
        b->moveQueued_ = false;
        std::erase(moved, b);
    }

    // The steps of step(), in order.
    void refreshIndex();
    void rebuildIndex();
    void readMovers();
    void findTouches();
    void testPair(const Shape& a, std::size_t i, Slot& b, std::size_t j);
    void orderBegins();
    void collectSeparations();
    void reportBegins(const ContactWorld* world);
    void reportSeparations(const ContactWorld* world);
    void finishStep();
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

// The body's rectangle in its parent's space; none when the index cannot place it.
std::optional<Rect> localRect(const PhysicsBody& body) {
    const Node* node = body.node();
    if (node == nullptr || node->rotation() != 0) return std::nullopt;
    Rect r;
    if (!body.unturnedRectIn(Affine::identity(), r)) return std::nullopt;
    return r;
}

}  // namespace

ContactWorld::ContactWorld() : impl_(std::make_unique<Impl>()) {}

ContactWorld::~ContactWorld() {
    for (auto& s : impl_->bodies) s.body->world_ = nullptr;
    for (auto& b : impl_->toAdd) b->world_ = nullptr;
    for (PhysicsBody* b : impl_->moved) b->moveQueued_ = false;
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
    impl_->membershipChanged = true;
}

void ContactWorld::removeBody(PhysicsBody* body) {
    if (body == nullptr || body->world_ != this) return;
    body->world_ = nullptr;
    impl_->forgetMove(body);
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
        impl_->membershipChanged = true;
    }
}

void ContactWorld::bodyMoved(PhysicsBody* body) {
    body->moveQueued_ = true;
    impl_->moved.push_back(body);
}

void ContactWorld::reserve(std::size_t n) {
    Impl& m = *impl_;
    m.bodies.reserve(n);
    m.toAdd.reserve(n);
    m.movers.reserve(n);
    m.moved.reserve(n);
    // One mover touching every body: as many touching pairs, begins and separations.
    for (auto* pairs : {&m.touching, &m.nextTouching, &m.accepted}) pairs->reserve(n);
    m.begins.reserve(n);
    m.separations.reserve(n);
    m.index.reserve(n);
}

std::size_t ContactWorld::bodyCount() const {
    std::size_t n = impl_->toAdd.size();
    for (auto& s : impl_->bodies) n += s.body ? 1 : 0;
    return n;
}

void ContactWorld::step(double) {
    Impl& m = *impl_;
    m.stepping = true;
    m.refreshIndex();
    m.readMovers();
    m.findTouches();
    m.orderBegins();
    m.collectSeparations();
    m.reportBegins(this);
    m.reportSeparations(this);
    m.stepping = false;
    m.finishStep();
}

// Places the static bodies that moved in their parent since the last step; builds the index
// (and the list of movers) again when bodies joined or left.
void ContactWorld::Impl::refreshIndex() {
    // Many items moving at once (a magnet's coins, a layer's items moved one by one) are
    // placed faster by sorting them all again than one by one.
    bool rebuild = membershipChanged || moved.size() > std::max<std::size_t>(16, bodies.size() / 8);
    if (!rebuild) {
        for (PhysicsBody* b : moved) {
            const Slot* s = slotOf(b->serial_);
            if (s == nullptr || s->body.get() != b) continue;  // still waiting to join
            const auto slot = static_cast<std::uint32_t>(s - bodies.data());
            if (!index.move(slot, localRect(*b))) {
                rebuild = true;
                break;
            }
        }
    }
    for (PhysicsBody* b : moved) b->moveQueued_ = false;
    moved.clear();
    if (rebuild) rebuildIndex();
    index.prepare();
}

void ContactWorld::Impl::rebuildIndex() {
    movers.clear();
    index.clear(bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Slot& s = bodies[i];
        if (!s.isStatic) {
            movers.push_back(i);
            continue;
        }
        const Node* node = s.body->node();
        index.add(static_cast<std::uint32_t>(i), node ? node->parent() : nullptr,
                  localRect(*s.body), s.isEdge ? s.edgeWidth / 2 : 0.0f);
    }
    index.sort();
    membershipChanged = false;
}

void ContactWorld::Impl::readMovers() {
    for (std::size_t i : movers) {
        Slot& s = bodies[i];
        const BodyDef& d = s.body->def();
        s.rect = s.body->worldRect();
        s.category = d.categoryMask;
        s.contactTest = d.contactTestMask;
    }
}

// Static pairs never touch, so only pairs with a moving body are tested: each mover against
// the movers after it and the static bodies near it.
void ContactWorld::Impl::findTouches() {
    nextTouching.clear();
    begins.clear();
    Slot* const slots = bodies.data();
    for (std::size_t mi = 0; mi < movers.size(); ++mi) {
        const std::size_t i = movers[mi];
        // Copied out, so the compiler keeps it in registers across the stores below.
        const Shape a = slots[i];
        for (std::size_t mj = mi + 1; mj < movers.size(); ++mj)
            testPair(a, i, slots[movers[mj]], movers[mj]);
        index.visitNear(a.rect, [&](std::uint32_t j, const Affine* parentWorld) {
            Slot& b = slots[j];
            const PhysicsBody& body = *b.body;
            b.rect = parentWorld ? body.rectIn(*parentWorld) : body.worldRect();
            b.category = body.def().categoryMask;
            b.contactTest = body.def().contactTestMask;
            testPair(a, i, b, j);
        });
    }
}

inline void ContactWorld::Impl::testPair(const Shape& a, std::size_t i, Slot& slot, std::size_t j) {
    const Shape& b = slot;
    if (!masksMatch(a, b) || !touches(a, b)) return;
    const std::uint64_t k = key(a.serial, b.serial);
    nextTouching.push_back(k);
    if (!std::binary_search(touching.begin(), touching.end(), k))
        begins.push_back({std::min(i, j), std::max(i, j), k});
}

void ContactWorld::Impl::orderBegins() {
    // Callbacks run in body order, first by the earlier body of the pair, then the later.
    if (begins.size() > 1)
        std::sort(begins.begin(), begins.end(), [](const Begin& x, const Begin& y) {
            return std::tie(x.lo, x.hi) < std::tie(y.lo, y.hi);
        });
    std::sort(nextTouching.begin(), nextTouching.end());
}

// Accepted contacts that ended this step; the touching pairs become this step's.
void ContactWorld::Impl::collectSeparations() {
    separations.clear();
    auto ended = [this](std::uint64_t k) {
        return !std::binary_search(nextTouching.begin(), nextTouching.end(), k);
    };
    for (std::uint64_t k : accepted) {
        if (!ended(k)) continue;
        const Slot* a = slotOf(static_cast<std::uint32_t>(k >> 32));
        const Slot* b = slotOf(static_cast<std::uint32_t>(k));
        if (a && b && a->body && b->body) separations.emplace_back(a->body.get(), b->body.get());
    }
    std::erase_if(accepted, ended);
    touching.swap(nextTouching);
}

void ContactWorld::Impl::reportBegins(const ContactWorld* world) {
    for (const Begin& bg : begins) {
        // The edge box (or the static body) is reported first.
        const bool swap = bodies[bg.hi].isEdge && !bodies[bg.lo].isEdge;
        PhysicsBody* a = bodies[swap ? bg.hi : bg.lo].body.get();
        PhysicsBody* b = bodies[swap ? bg.lo : bg.hi].body.get();
        if (a == nullptr || b == nullptr) continue;  // removed by an earlier callback
        if (a->world_ != world || b->world_ != world) continue;
        Ptr<PhysicsBody> ka(a), kb(b);
        const Contact c{a, b};
        bool accept = true;
        const std::size_t nl = listeners.size();
        for (std::size_t i = 0; i < nl; ++i) {
            if (listeners[i].removed || !listeners[i].fn) continue;
            accept = listeners[i].fn(c) && accept;  // every listener is asked
            if (a->world_ != world || b->world_ != world) break;
        }
        // A body taken out and put back by a callback is in toAdd with a new serial: its old
        // slot is empty, and the contact is not remembered.
        if (accept && bodies[bg.lo].body && bodies[bg.hi].body && a->world_ == world &&
            b->world_ == world)
            accepted.insert(std::lower_bound(accepted.begin(), accepted.end(), bg.key), bg.key);
    }
    begins.clear();
}

void ContactWorld::Impl::reportSeparations(const ContactWorld* world) {
    for (auto& [a, b] : separations) {
        if (a->world_ != world || b->world_ != world) continue;
        const Contact c{a, b};
        const std::size_t nl = listeners.size();
        for (std::size_t i = 0; i < nl; ++i) {
            if (listeners[i].removed || !listeners[i].separate) continue;
            listeners[i].separate(c);
        }
    }
    separations.clear();
}

// Bodies removed by callbacks leave, bodies added by them join, removed listeners go.
void ContactWorld::Impl::finishStep() {
    if (removedWhileStepping) {
        std::erase_if(bodies, [](auto& s) { return !s.body; });
        membershipChanged = true;
    }
    removedWhileStepping = false;
    for (auto& b : toAdd) bodies.emplace_back(std::move(b), nextSerial++);
    if (!toAdd.empty()) membershipChanged = true;
    toAdd.clear();
    std::erase_if(listeners, [](auto& l) { return l.removed; });
}

}  // namespace eng
