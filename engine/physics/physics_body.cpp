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

Rect PhysicsBody::rectIn(const Affine& parentWorld) const {
    if (node_ == nullptr) return {};
    const Node& n = *node_;
    const Affine& p = parentWorld;
    const Vec2 o = def_.offset;
    // The shape is centred on the anchor point (plus offset), and the node's position is where
    // its anchor point sits in the parent: only the node's scale and turn are needed, not its
    // whole transform. `t` is the linear part of parentWorld * node transform.
    Vec2 centre;
    Affine t;
    if (n.rotation() == 0) {
        const float sx = n.scaleX(), sy = n.scaleY();
        centre = p.apply(n.position() + Vec2{sx * o.x, sy * o.y});
        t = {p.a * sx, p.b * sx, p.c * sy, p.d * sy, 0, 0};
    } else {
        Affine m = n.localTransform();
        m.tx = m.ty = 0;
        centre = p.apply(n.position() + m.apply(o));
        t = p * m;
    }
    // Without a turn the scales are the diagonal (sqrt(a*a) == |a| exactly).
    const bool turned = t.b != 0 || t.c != 0;
    const float sx = turned ? std::sqrt(t.a * t.a + t.b * t.b) : std::fabs(t.a);
    const float sy = turned ? std::sqrt(t.c * t.c + t.d * t.d) : std::fabs(t.d);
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
