// ContactWorld: detects when bodies start to touch and asks listeners what to do.
//
// Each step tests the moving bodies (not static, not edge boxes) against every other body that
// may touch them: pairs of static bodies never touch. A pair is tested when
// (A.category & B.contactTest) or (B.category & A.contactTest) is non-zero; box-box touches when
// the world rectangles intersect; box-edge box when the box overlaps the outline (a box strictly
// inside the edge box, clear of the edges, does not touch it; one that covers it does). A pair
// raises one contact-begin when it starts touching; it raises another only after it has
// separated. In a contact the edge-box body comes first; begins are reported in body order (by
// the earlier body of the pair, then the later). A listener returning false tells the world to
// ignore the contact: no separate event follows it (there is no collision response either way).
// Bodies added or removed during a callback take effect from the next step; a body whose node
// leaves the scene leaves the world. A body that left forgets its contacts (no separate event
// follows them): put back, it is a new body, last in body order, and begins with whatever it
// touches then. Static bodies are kept in their parent's space, sorted by height, so a step
// costs about the few items near each mover, not the number of items: a parent that scrolls
// costs nothing, an item that moves in its parent is placed again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ptr.h"
#include "engine/physics/physics_body.h"

namespace eng {

struct Contact {
    PhysicsBody* bodyA;
    PhysicsBody* bodyB;
    Node* nodeA() const { return bodyA ? bodyA->node() : nullptr; }
    Node* nodeB() const { return bodyB ? bodyB->node() : nullptr; }
};

class ContactWorld {
public:
    using BeginFn = std::function<bool(const Contact&)>;
    using SeparateFn = std::function<void(const Contact&)>;

    ContactWorld();
    ~ContactWorld();
    ContactWorld(const ContactWorld&) = delete;
    ContactWorld& operator=(const ContactWorld&) = delete;

    // onSeparate is called when a contact that every listener accepted (returned true) ends.
    int addContactListener(Node* owner, BeginFn onBegin, SeparateFn onSeparate = {});
    void removeListener(int id);
    void removeListenersFor(const Node* owner);

    void addBody(PhysicsBody* body);
    void removeBody(PhysicsBody* body);
    std::size_t bodyCount() const;
    // Room for `bodies` bodies with one moving body touching all of them, so a step, and bodies
    // joining or leaving within that, allocate nothing. More bodies or movers still work; they
    // grow the storage then.
    void reserve(std::size_t bodies);
    Vec2 gravity() const { return gravity_; }
    void setGravity(Vec2 g) { gravity_ = g; }

    // Detects contacts for the bodies' current positions and calls listeners.
    void step(double dt);

private:
    friend class PhysicsBody;
    // A static body's node moved: its place in the index is brought up to date next step.
    void bodyMoved(PhysicsBody* body);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    Vec2 gravity_{0, -98};
};

}  // namespace eng
