// PhysicsScene: a scene that owns a contact world and steps it every frame.
#pragma once

#include "engine/physics/contact_world.h"
#include "engine/scene/scene.h"

namespace eng {

class PhysicsScene final : public Scene {
public:
    static Ptr<PhysicsScene> create() { return make<PhysicsScene>(); }
    ContactWorld& world() { return world_; }
    void stepPhysics(double dt) override { world_.step(dt); }

private:
    ContactWorld world_;
};

// The contact world of the node's scene, or null when the node is not in a physics scene.
ContactWorld* worldOf(const Node& node);

}  // namespace eng
