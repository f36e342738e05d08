// Scene: the root of a node tree that the stage runs. A physics-enabled scene is a subclass
// provided by the physics module; the stage asks every running scene to step its physics.
#pragma once

#include "engine/scene/node.h"

namespace eng {

class Scene : public Node {
public:
    static Ptr<Scene> create() { return make<Scene>(); }
    Scene();

    // Advances the scene's physics by dt (after tweens, before the pool drains). Default: none.
    virtual void stepPhysics(double dt);
};

// Layer: a full-screen node (content size = the design size, anchor at its lower-left), the
// usual parent of a screen's content.
class Layer : public Node {
public:
    static Ptr<Layer> create() { return make<Layer>(); }
    Layer();
};

}  // namespace eng
