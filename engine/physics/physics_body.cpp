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
    const Affine t = node_->worldTransform();
    const Size cs = node_->contentSize();
    const Vec2 a = node_->anchor();
    const Vec2 centre = t.apply({a.x * cs.width + def_.offset.x, a.y * cs.height + def_.offset.y});
    const float sx = std::sqrt(t.a * t.a + t.b * t.b);
    const float sy = std::sqrt(t.c * t.c + t.d * t.d);
    const float w = def_.size.width * sx, h = def_.size.height * sy;
    return {centre.x - w / 2, centre.y - h / 2, w, h};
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

ContactWorld* worldOf(const Node& node) {
    auto* s = dynamic_cast<PhysicsScene*>(node.scene());
    return s ? &s->world() : nullptr;
}

}  // namespace eng
