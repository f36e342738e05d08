/*
 * Ties a body to its node and, through the node's scene, to a contact world. Entering a physics
 * scene adds the body; leaving it, or destroying the body, removes it, so the world keeps no
 * dangling pointer. Rectangles are worked out from the node's current transform on request.
 */
#include "engine/physics/physics_body.h"

#include <cmath>

#include "engine/physics/contact_world.h"
#include "engine/physics/physics_scene.h"

namespace eng {

Ptr<PhysicsBody> PhysicsBody::create(const BodyDef& def) { return make<PhysicsBody>(def); }

PhysicsBody::PhysicsBody(const BodyDef& def) : def_(def) {
    if (def_.shape == BodyShape::EdgeBox) def_.dynamic = false;
}

PhysicsBody::~PhysicsBody() {
    if (world_) world_->removeBody(this);
}

Rect PhysicsBody::worldRect() const {
    if (node_ == nullptr) return {};
    const Node* parent = node_->parent();
    return rectIn(parent ? parent->worldTransform() : Affine::identity());
}

Rect PhysicsBody::turnedRectIn(const Affine& parentWorld) const {
    Affine m = node_->localTransform();
    // Without its translation, m only turns and scales the offset; the node's position is added
    // separately below.
    m.tx = m.ty = 0;
    const Vec2 centre = parentWorld.apply(node_->position() + m.apply(def_.offset));
    return rectAround(centre, parentWorld * m);
}

void PhysicsBody::onNodeEnter(Node& node) {
    node_ = &node;
    if (ContactWorld* w = worldOf(node)) w->addBody(this);
}

void PhysicsBody::onNodeExit(Node& node) {
    (void)node;
    if (world_) world_->removeBody(this);
}

void PhysicsBody::onNodeDetached(Node& node) { (void)node; }

void PhysicsBody::onNodeMoved(Node& node) {
    (void)node;
    // Only static bodies are reported, and one already queued is not reported again.
    if (world_ && !moveQueued_ && isStatic()) world_->bodyMoved(this);
}

ContactWorld* worldOf(const Node& node) {
    auto* s = dynamic_cast<PhysicsScene*>(node.scene());
    return s ? &s->world() : nullptr;
}

}  // namespace eng
