// Node: the element of the scene graph.
//
// A node has a transform (position of its anchor point in the parent, scale, rotation), a
// content size, visibility, opacity, tint, a tag and a name, and owns its children (Ptr). Children
// are kept sorted by z-order, then by insertion order; drawing visits children with negative z,
// the node itself, then the others. Timers, per-frame updates and tweens of a node run only while
// it is part of the running scene ("running") and not paused. Removing a node from its parent
// cleans it up by default: its timers and tweens stop (for the node and all descendants).
//
// Coordinates are design points, origin bottom-left, y up. Rotation is in degrees, positive
// turns clockwise on screen. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ptr.h"

namespace eng {

class Scene;
class Canvas;
struct DrawMoment;
class Tween;
class NodeBody;

class Node : public Ref {
public:
    static Ptr<Node> create() { return make<Node>(); }
    Node();
    ~Node() override;

    // --- hierarchy ---
    // Adds a child (retained). A child that already has a parent is not added (logged).
    void addChild(Node* child, int zOrder = 0);
    void addChild(Node* child, int zOrder, int tag);
    // Detaches from the parent; with cleanup, the subtree's timers and tweens stop.
    void removeFromParent(bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* parent() const { return parent_; }
    std::span<const Ptr<Node>> children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    // Room for `n` children, so adding children up to that many allocates nothing.
    void reserveChildren(std::size_t n) { children_.reserve(n); }
    // First direct child with this tag, or null.
    Node* childByTag(int tag) const;
    Node* childByName(std::string_view name) const;
    // The scene this node belongs to, or null.
    Scene* scene() const;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_ = name; }
    int zOrder() const { return z_; }
    // Re-sorts the node among its siblings (it goes last among equal z).
    void setZOrder(int z);

    // --- transform ---
    Vec2 position() const { return pos_; }
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    void setPositionX(float x) { setPosition(Vec2{x, pos_.y}); }
    void setPositionY(float y) { setPosition(Vec2{pos_.x, y}); }
    float scaleX() const { return sx_; }
    float scaleY() const { return sy_; }
    // Uniform scale; scale() is only meaningful when both axes are equal.
    float scale() const { return sx_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    float rotation() const { return rot_; }
    void setRotation(float degrees);
    Vec2 anchor() const { return anchor_; }
    void setAnchor(Vec2 a);
    Size contentSize() const { return size_; }
    void setContentSize(Size s);

    // Parent-space transform of this node's local space (origin at the lower-left of its content).
    Affine localTransform() const {
        if (localDirty_) refreshLocalTransform();
        return local_;
    }
    // Transform from local space to scene (world) space.
    Affine worldTransform() const {
        Affine t = localTransform();
        for (const Node* p = parent_; p != nullptr; p = p->parent_) t = p->localTransform() * t;
        return t;
    }
    Vec2 toWorld(Vec2 local) const { return worldTransform().apply(local); }
    Vec2 toLocal(Vec2 world) const { return worldTransform().inverse().apply(world); }
    // Bounding box of the content in the parent's space.
    Rect boundingBox() const;

    // --- look ---
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // True when this node and every ancestor are visible.
    bool isVisibleInTree() const;
    float opacity() const { return opacity_; }  // 0..1, multiplied down the tree
    void setOpacity(float o);
    Color color() const { return color_; }  // tint of the node's own pictures
    void setColor(Color c) { color_ = c; }

    // --- life cycle ---
    bool isRunning() const { return running_; }
    // Called when the node (and its ancestors) becomes part of the running scene.
    virtual void onEnter();
    // Called after a scene transition into this node's scene has finished.
    virtual void onEnterTransitionDidFinish();
    // Called when the node leaves the running scene.
    virtual void onExit();
    // Stops timers and tweens of this node and its descendants (removal with cleanup).
    virtual void cleanup();

    // --- timers (see engine/timers/timers.h) ---
    using TimerFn = std::function<void(float dt)>;
    // Calls fn every `interval` seconds with the time elapsed since its previous call. A key
    // already scheduled on this node is replaced. interval 0 = every frame.
    void schedule(std::string_view key, float interval, TimerFn fn);
    void unschedule(std::string_view key);
    bool isScheduled(std::string_view key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    void unscheduleAll();
    virtual void update(float dt);

    // Pausing stops timers, updates and tweens where they are; resume continues them.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // True when timers and tweens of this node advance.
    bool isActive() const { return running_ && !paused_; }

    // --- tweens (see engine/actions/tween.h) ---
    // Runs a tween on this node; the tween is owned by the stage's tween runner until done.
    Tween* runAction(Ptr<Tween> tween);
    void stopAllActions();
    void stopAction(Tween* tween);
    void stopActionByTag(int tag);
    Tween* actionByTag(int tag) const;
    std::size_t runningActionCount() const;

    // --- physics (filled by the physics module) ---
    NodeBody* body() const { return body_; }
    void setBody(Ptr<NodeBody> body);

    // --- drawing between steps ---
    // A frame drawn between two fixed steps shows each node part of the way along the move
    // its position made in the newest step (rules stay at the steps; only drawing slides).
    // A move that is a jump (a wrap, a respawn, a reset, a placement) calls this in the step
    // that made it: the node is drawn where it is, not slid there. A node entering the
    // running scene is never slid in its first step. Scale and rotation are drawn as they are.
    void skipInterpolation();
    // setPosition(p) as a jump (see skipInterpolation).
    void jumpTo(Vec2 p) {
        setPosition(p);
        skipInterpolation();
    }

    // --- drawing ---
    // Draws this node's own content (not its children). `world` maps local space to design
    // space; `opacity` is the cascaded opacity. Default: nothing.
    virtual void draw(Canvas& canvas, const Affine& world, float opacity) const;
    // localTransform() as drawn at the moment `m` (see skipInterpolation).
    Affine drawnLocalTransform(const DrawMoment& m) const;
    // Visits this subtree in drawing order (used by renderers and input priority).
    void visit(Canvas& canvas, const Affine& parentWorld, float parentOpacity) const;

protected:
    // Lets subclasses react to transform changes (bodies follow their node).
    virtual void onTransformChanged() {}

private:
    void refreshLocalTransform() const;
    void insertSorted(Ptr<Node> child);
    void detachChild(std::size_t index, bool cleanup);
    void setParent(Node* p) { parent_ = p; }

    Node* parent_ = nullptr;
    std::vector<Ptr<Node>> children_;
    std::uint64_t order_ = 0;  // insertion order among siblings
    std::uint64_t nextChildOrder_ = 0;
    int tag_ = -1;
    int z_ = 0;
    std::string name_;
    Vec2 pos_{};
    // Where the step movedIn_ found the node before it first moved it; drawing slides from
    // there unless that step's move was a jump.
    Vec2 movedFrom_{};
    std::uint64_t movedIn_ = UINT64_MAX;
    bool jumped_ = false;
    float sx_ = 1, sy_ = 1, rot_ = 0;
    Vec2 anchor_{0.5f, 0.5f};
    Size size_{};
    // localTransform() is asked for every frame by bodies and drawing; kept until a setter runs.
    mutable Affine local_{};
    mutable bool localDirty_ = true;
    float opacity_ = 1;
    Color color_{};
    bool visible_ = true;
    bool running_ = false;
    bool paused_ = false;
    bool hasTimers_ = false;
    // Where the timers keep this node's per-frame update (a hint they check; see timers.cpp).
    friend class Timers;
    std::uint32_t updateSlot_ = UINT32_MAX;
    Ptr<NodeBody> body_;
};

// A physics body attached to a node; implemented by the physics module. The node tells it when
// it joins or leaves a running scene and when its transform changed.
class NodeBody : public Ref {
public:
    virtual void onNodeEnter(Node& node) = 0;
    virtual void onNodeExit(Node& node) = 0;
    virtual void onNodeDetached(Node& node) = 0;
    // The node's position, scale or rotation changed (not its parent's).
    virtual void onNodeMoved(Node& node) { (void)node; }
};

}  // namespace eng
