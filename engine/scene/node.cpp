/*
 * Keeps a tree of nodes and walks it for life-cycle calls and drawing, while timers and tweens are
 * handed to the current stage and ignored without one. Adding a child to a running node enters it
 * at once; detaching runs the child's exit and optional cleanup before the parent link is cut.
 * Setters that affect the local transform only mark it dirty, and the next reader rebuilds it.
 * Position changes also record where the node stood, which visit() uses to draw between steps.
 * Life-cycle walks go over a snapshot of the children, because callbacks may change the list.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/tween.h"
#include "engine/actions/tween_runner.h"
#include "engine/core/log.h"
#include "engine/core/portable_math.h"
#include "engine/input/input.h"
#include "engine/scene/canvas.h"
#include "engine/scene/scene.h"
#include "engine/scene/stage.h"
#include "engine/timers/timers.h"

namespace eng {
namespace {
// Looked up at each call, since a node can exist without a stage; callers must check for null.
Timers* timersOrNull() { return Stage::current() ? &Stage::current()->timers() : nullptr; }
TweenRunner* tweensOrNull() { return Stage::current() ? &Stage::current()->tweens() : nullptr; }

// The children as they were when a life-cycle walk began (a callback may add or remove
// siblings), each kept alive until the walk ends. Nested walks stack their snapshots on the
// stage's vector, so a walk allocates nothing once that vector has grown to its size.
class ChildSnapshot {
public:
    explicit ChildSnapshot(const std::vector<Ptr<Node>>& children)
        : stack_(Stage::current() ? Stage::current()->childSnapshots() : own_),
          base_(stack_.size()) {
        stack_.insert(stack_.end(), children.begin(), children.end());
        size_ = children.size();
    }
    ~ChildSnapshot() {
        // One at a time, each released after the vector is whole again: a node dying here may
        // walk its own children on this stack.
        while (stack_.size() > base_) {
            Ptr<Node> last = std::move(stack_.back());
            stack_.pop_back();
        }
    }
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;

    std::size_t size() const { return size_; }
    // By index each time: nested walks may move the stack's storage.
    Node* operator[](std::size_t i) const { return stack_[base_ + i].get(); }

private:
    // Members are initialised in declaration order: own_ comes before stack_, which may bind to
    // it, and stack_ before base_, which reads its size.
    std::vector<Ptr<Node>> own_;
    std::vector<Ptr<Node>>& stack_;
    // Index of this walk's first entry. With an outer walk of 3 children and a nested one of 2,
    // the bases are 0 and 3; the inner destructor pops back to 3 and leaves the outer entries
    // alone. Snapshots must therefore end in reverse order of creation, as locals do.
    std::size_t base_;
    std::size_t size_ = 0;
};
}  // namespace

Node::Node() = default;

Node::~Node() {
    if (Stage* s = Stage::current()) {
        if (hasTimers_) s->timers().removeTarget(this);
        s->input().removeListenersFor(this);
    }
    // A child may outlive this node through another owner, so its parent pointer is cleared before
    // children_ lets go of it.
    for (auto& c : children_) c->setParent(nullptr);
}

// ---------------------------------------------------------------- hierarchy

void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : -1); }

void Node::addChild(Node* child, int zOrder, int tag) {
    if (child == nullptr) return;
    if (child->parent_ != nullptr) {
        log::warn("Node", "addChild: the node already has a parent; detach it first");
        return;
    }
    child->z_ = zOrder;
    child->tag_ = tag;
    // The counter only grows, so among equal z the newest child sorts last: adding z 0 to siblings
    // with z 0, 0, 1 puts it at index 2.
    child->order_ = nextChildOrder_++;
    child->parent_ = this;
    insertSorted(Ptr<Node>(child));
    // Entered only once it is linked and stored, so its callbacks already find the parent and
    // siblings in place.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertSorted(Ptr<Node> child) {
    auto it = std::upper_bound(children_.begin(), children_.end(), child,
                               [](const Ptr<Node>& a, const Ptr<Node>& b) {
                                   if (a->z_ != b->z_) return a->z_ < b->z_;
                                   return a->order_ < b->order_;
                               });
    children_.insert(it, std::move(child));
}

void Node::setZOrder(int z) {
    if (parent_ == nullptr) {
        // A z set while detached lasts only until addChild, which writes its own zOrder argument
        // over it.
        z_ = z;
        return;
    }
    Node* p = parent_;
    auto it = std::find_if(p->children_.begin(), p->children_.end(),
                           [this](const Ptr<Node>& c) { return c.get() == this; });
    Ptr<Node> self = *it;  // keep alive while moving
    p->children_.erase(it);
    z_ = z;
    // A fresh number moves the node behind its equals even when z itself is unchanged.
    order_ = p->nextChildOrder_++;
    p->insertSorted(std::move(self));
}

void Node::removeFromParent(bool cleanup) {
    if (parent_ != nullptr) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

// Exit and cleanup run while the child still has its parent and its place in the list; the link
// and the entry go last. The index is used again for the final erase, so the callbacks in between
// must not shift the siblings.
void Node::detachChild(std::size_t index, bool cleanup) {
    Ptr<Node> child = children_[index];  // survives until the end of this call
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    if (child->body_) child->body_->onNodeDetached(*child);
    child->parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
}

void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

Node* Node::childByTag(int tag) const {
    for (const auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::childByName(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

Scene* Node::scene() const {
    const Node* n = this;
    while (n->parent_ != nullptr) n = n->parent_;
    // The topmost ancestor need not be a Scene; a detached subtree gets null from the cast.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// ---------------------------------------------------------------- transform

namespace {
// The step in progress (or the next one, between steps): what moves are stamped with.
std::uint64_t stepInProgress() {
    const Stage* stage = Stage::current();
    // Without a stage the stamp is 0. movedIn_ starts at UINT64_MAX, so the first move still
    // records its origin.
    return stage != nullptr ? stage->frames() : 0;
}
}  // namespace

void Node::setPosition(Vec2 p) {
    // Only the first move of a step records the origin, so several moves draw as one slide: going
    // from 10 to 12 to 15 within a step slides from 10 to 15.
    if (const std::uint64_t step = stepInProgress(); movedIn_ != step) {
        movedIn_ = step;
        movedFrom_ = pos_;
        jumped_ = false;
    }
    pos_ = p;
    localDirty_ = true;
    if (body_) body_->onNodeMoved(*this);
    onTransformChanged();
}

void Node::setScale(float sx, float sy) {
    sx_ = sx;
    sy_ = sy;
    localDirty_ = true;
    if (body_) body_->onNodeMoved(*this);
    onTransformChanged();
}

void Node::setRotation(float degrees) {
    rot_ = degrees;
    localDirty_ = true;
    if (body_) body_->onNodeMoved(*this);
    onTransformChanged();
}

void Node::setAnchor(Vec2 a) {
    anchor_ = a;
    localDirty_ = true;
    onTransformChanged();
}

void Node::setContentSize(Size s) {
    size_ = s;
    localDirty_ = true;
    onTransformChanged();
}

void Node::refreshLocalTransform() const {
    // Most nodes never turn; skipping the trigonometry gives the same exact result for 0.
    const portable::SinCosF turn =
        rot_ == 0 ? portable::SinCosF{0.0f, 1.0f} : portable::sinCos(degToRad(rot_));
    const float c = turn.cos, s = turn.sin;
    // Clockwise rotation on a y-up screen.
    Affine t{c * sx_, -s * sx_, s * sy_, c * sy_, pos_.x, pos_.y};
    // Shifts the translation so that the anchor point, not the lower-left corner, lands on pos_.
    // An unrotated 100 by 50 node at scale 2 with anchor (0.5, 0.5) has ap (50, 25), so its origin
    // lies 100 left of pos_ and 50 below it.
    const Vec2 ap{anchor_.x * size_.width, anchor_.y * size_.height};
    t.tx -= t.a * ap.x + t.c * ap.y;
    t.ty -= t.b * ap.x + t.d * ap.y;
    local_ = t;
    localDirty_ = false;
}

Rect Node::boundingBox() const {
    const Affine t = localTransform();
    // All four corners are needed, because a turn or a negative scale can make any of them the
    // extreme.
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({size_.width, 0}), t.apply({0, size_.height}),
                             t.apply({size_.width, size_.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n != nullptr; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::setOpacity(float o) { opacity_ = std::clamp(o, 0.0f, 1.0f); }

// ---------------------------------------------------------------- life cycle

void Node::skipInterpolation() {
    // Stamping the step too means that a later setPosition in the same step leaves jumped_ set, so
    // the jump may be marked before or after the move.
    movedIn_ = stepInProgress();
    jumped_ = true;
}

void Node::onEnter() {
    // Set before the walk, so a child added by a callback is entered by addChild. The test below
    // then skips a child that is already running, and one that has since left this parent.
    running_ = true;
    skipInterpolation();
    if (body_) body_->onNodeEnter(*this);
    const ChildSnapshot kids(children_);
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (Node* c = kids[i]; c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    const ChildSnapshot kids(children_);
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (Node* c = kids[i]; c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExit() {
    // The children leave first and running_ falls last, so the body is told while this node still
    // counts as running.
    const ChildSnapshot kids(children_);
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (Node* c = kids[i]; c->parent_ == this && c->running_) c->onExit();
    if (body_) body_->onNodeExit(*this);
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    const ChildSnapshot kids(children_);
    for (std::size_t i = 0; i < kids.size(); ++i) kids[i]->cleanup();
}

// ---------------------------------------------------------------- timers

void Node::schedule(std::string_view key, float interval, TimerFn fn) {
    Timers* t = timersOrNull();
    if (t == nullptr) return;
    // Lets the destructor and the unschedule calls skip the timers for a node that never scheduled
    // anything.
    hasTimers_ = true;
    t->schedule(this, key, interval, std::move(fn));
}

void Node::unschedule(std::string_view key) {
    if (Timers* t = timersOrNull(); t && hasTimers_) t->unschedule(this, key);
}

bool Node::isScheduled(std::string_view key) const {
    Timers* t = timersOrNull();
    return t != nullptr && hasTimers_ && t->isScheduled(this, key);
}

void Node::scheduleUpdate() {
    Timers* t = timersOrNull();
    if (t == nullptr) return;
    hasTimers_ = true;
    t->scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    if (Timers* t = timersOrNull(); t && hasTimers_) t->unscheduleUpdate(this);
}

void Node::unscheduleAll() {
    if (Timers* t = timersOrNull(); t && hasTimers_) t->removeTarget(this);
}

void Node::update(float) {}

void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

// ---------------------------------------------------------------- tweens

Tween* Node::runAction(Ptr<Tween> tween) {
    TweenRunner* r = tweensOrNull();
    // On a null return the tween was not started, and the reference passed in is released.
    if (r == nullptr || !tween) return nullptr;
    return r->add(this, std::move(tween));
}

void Node::stopAllActions() {
    if (TweenRunner* r = tweensOrNull()) r->stopAll(this);
}

void Node::stopAction(Tween* tween) {
    if (TweenRunner* r = tweensOrNull()) r->stop(this, tween);
}

void Node::stopActionByTag(int tag) {
    if (TweenRunner* r = tweensOrNull()) r->stopByTag(this, tag);
}

Tween* Node::actionByTag(int tag) const {
    TweenRunner* r = tweensOrNull();
    return r ? r->byTag(this, tag) : nullptr;
}

std::size_t Node::runningActionCount() const {
    TweenRunner* r = tweensOrNull();
    return r ? r->count(this) : 0;
}

// ---------------------------------------------------------------- physics

void Node::setBody(Ptr<NodeBody> body) {
    // The old body leaves before the new one enters. On a node that is not running neither is told
    // here; onEnter() tells the new body later.
    if (body_ && running_) body_->onNodeExit(*this);
    body_ = std::move(body);
    if (body_ && running_) body_->onNodeEnter(*this);
}

// ---------------------------------------------------------------- drawing

void Node::draw(Canvas&, const Affine&, float) const {}

Affine Node::drawnLocalTransform(const DrawMoment& m) const {
    Affine local = localTransform();
    // Only a move made in the newest step slides; a node that last moved earlier is drawn where it
    // is. At fraction 0.25 a move from x 10 to 20 gives back = 0.75, so the node is drawn at 20 -
    // 7.5 = 12.5. The shift goes into a copy, leaving the cached transform alone.
    if (m.fraction < 1 && movedIn_ == m.newestStep && !jumped_) {
        const float back = 1 - m.fraction;
        local.tx += (movedFrom_.x - pos_.x) * back;
        local.ty += (movedFrom_.y - pos_.y) * back;
    }
    return local;
}

void Node::visit(Canvas& canvas, const Affine& parentWorld, float parentOpacity) const {
    if (!visible_) return;
    const Affine world = parentWorld * drawnLocalTransform(canvas.drawMoment());
    const float op = parentOpacity * opacity_;
    std::size_t i = 0;
    // Relies on children_ being sorted by z: this loop stops at the first child with z 0 or more,
    // and the last loop carries on from the same i. With z -1, 0, 2, one child is drawn, then the
    // node, then the other two. No snapshot is taken, so draw() must not change the list.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i)
        children_[i]->visit(canvas, world, op);
    canvas.beginNode(*this);
    draw(canvas, world, op);
    for (; i < children_.size(); ++i) children_[i]->visit(canvas, world, op);
}

}  // namespace eng
