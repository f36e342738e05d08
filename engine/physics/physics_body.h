// PhysicsBody: a shape attached to a node for contact detection. Two shapes exist: a solid box
// and an edge box (the outline of a rectangle, edges of the given width). A body follows its
// node's world transform (position, and scale: the size is scaled with the node); rotation is
// ignored (axis-aligned boxes). Material, gravity and rotation flags are kept as data: the world
// only reports contacts, it never moves bodies.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/bit_cast.h"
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
    Size size;  // unscaled, centred on the node's anchor point plus offset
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
    // The same, given the world transform of the node's parent (siblings share it). Inline:
    // the contact world calls it for every body on every step.
    Rect rectIn(const Affine& parentWorld) const {
        Rect r;
        return unturnedRectIn(parentWorld, r) ? r : turnedRectIn(parentWorld);
    }
    // rectIn() into `out` when the node is detached or not turned (the usual case, with no call
    // out of line); false, and `out` untouched, for a turned node.
    bool unturnedRectIn(const Affine& parentWorld, Rect& out) const {
        if (node_ == nullptr) {
            out = {};
            return true;
        }
        const Node& n = *node_;
        if (nonZero(n.rotation())) return false;
        // The shape is centred on the anchor point (plus offset), and the node's position is
        // where its anchor point sits in the parent: only the node's scale is needed, not its
        // whole transform. `t` is the linear part of parentWorld * node transform.
        const Affine& p = parentWorld;
        const Vec2 o = def_.offset;
        const float sx = n.scaleX(), sy = n.scaleY();
        const Vec2 centre = p.apply(n.position() + Vec2{sx * o.x, sy * o.y});
        out = rectAround(centre, {p.a * sx, p.b * sx, p.c * sy, p.d * sy, 0, 0});
        return true;
    }

    void onNodeEnter(Node& node) override;
    void onNodeExit(Node& node) override;
    void onNodeDetached(Node& node) override;
    void onNodeMoved(Node& node) override;

private:
    // f != 0 (true for NaN too) from the bits: no compare-and-parity branches on the path every
    // body takes every step.
    static bool nonZero(float f) { return (eng::bitCast<std::uint32_t>(f) & 0x7FFFFFFFu) != 0; }
    // rectIn() for a turned node (a rare case: the trigonometry lives out of line).
    Rect turnedRectIn(const Affine& parentWorld) const;
    // The shape's rectangle centred on `centre`, scaled by the linear transform `t`.
    Rect rectAround(Vec2 centre, const Affine& t) const {
        // Without a turn the scales are the diagonal (sqrt(a*a) == |a| exactly).
        const bool turned = nonZero(t.b) || nonZero(t.c);
        const float sx = turned ? std::sqrt(t.a * t.a + t.b * t.b) : std::fabs(t.a);
        const float sy = turned ? std::sqrt(t.c * t.c + t.d * t.d) : std::fabs(t.d);
        const float w = def_.size.width * sx, h = def_.size.height * sy;
        return {centre.x - w / 2, centre.y - h / 2, w, h};
    }

    BodyDef def_;
    Node* node_ = nullptr;
    ContactWorld* world_ = nullptr;
    // Kept by the world: the body's number in it, and whether it is listed as moved.
    std::uint32_t serial_ = 0;
    bool moveQueued_ = false;
    friend class ContactWorld;
};

}  // namespace eng
