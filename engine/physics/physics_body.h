// PhysicsBody: a shape attached to a node for contact detection. Two shapes exist: a solid box
// and an edge box (the outline of a rectangle, edges of the given width). A body follows its
// node's world transform (position, and scale: the size is scaled with the node); rotation is
// ignored (axis-aligned boxes). Material, gravity and rotation flags are kept as data: the world
// only reports contacts, it never moves bodies.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/node.h"

namespace eng {

class ContactWorld;

enum class BodyShape { Box, EdgeBox };

struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;
};

struct BodyDef {
    BodyShape shape = BodyShape::Box;
    Size size;          // unscaled, centred on the node's anchor point plus offset
    Vec2 offset;
    float edgeWidth = 1;  // EdgeBox only
    PhysicsMaterial material;
    std::uint32_t categoryMask = 0xFFFFFFFF;
    std::uint32_t collisionMask = 0xFFFFFFFF;
    std::uint32_t contactTestMask = 0;
    bool dynamic = true;  // edge boxes are always static
    bool gravityEnabled = true;
    bool rotationEnabled = true;
};

class PhysicsBody final : public NodeBody {
public:
    static Ptr<PhysicsBody> create(const BodyDef& def);
    explicit PhysicsBody(const BodyDef& def);
    ~PhysicsBody() override;

    const BodyDef& def() const { return def_; }
    void setCategoryMask(std::uint32_t m) { def_.categoryMask = m; }
    void setCollisionMask(std::uint32_t m) { def_.collisionMask = m; }
    void setContactTestMask(std::uint32_t m) { def_.contactTestMask = m; }
    void setGravityEnabled(bool on) { def_.gravityEnabled = on; }
    void setRotationEnabled(bool on) { def_.rotationEnabled = on; }
    bool isStatic() const { return def_.shape == BodyShape::EdgeBox || !def_.dynamic; }

    // The node the body is attached to (null when detached).
    Node* node() const { return node_; }
    // World-space rectangle of the shape, from the node's current transform.
    Rect worldRect() const;
    // The same, given the world transform of the node's parent (siblings share it).
    Rect rectIn(const Affine& parentWorld) const;

    void onNodeEnter(Node& node) override;
    void onNodeExit(Node& node) override;
    void onNodeDetached(Node& node) override;

private:
    BodyDef def_;
    Node* node_ = nullptr;
    ContactWorld* world_ = nullptr;
    friend class ContactWorld;
};

}  // namespace eng
