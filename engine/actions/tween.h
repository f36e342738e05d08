// Tweens: timed changes of a node (move, scale, rotate, fade), their compositions (sequence,
// spawn), delays and callbacks, with easing. A tween is started on one node with
// Node::runAction and is stepped by the stage's TweenRunner while the node is active.
//
// Time: every step advances by the frame's dt (no skipped first frame); a tween that ends
// inside a frame hands the rest of the frame to the next tween of its sequence. Values are
// captured when a tween starts ("to" tweens move from wherever the node is then).
//
// Memory: tweens (any class derived from Tween) and the step lists of compositions come from
// the live stage's block pool, so starting the same kinds of motion again and again in steady
// play does not reach the heap.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ptr.h"

namespace eng {

class Node;

class Tween : public Ref {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    float duration() const { return duration_; }
    Node* target() const { return target_; }
    bool isDone() const { return done_; }

    // Binds to the node and captures start values.
    virtual void start(Node* target);
    // Advances by dt; returns the part of dt left over after the tween ended (0 if running).
    virtual double advance(double dt);
    // Applies the state at normalised time t in [0, 1] (leaf tweens; used by easing).
    virtual void apply(float t);
    // Ends the tween where it is (stopped tweens never apply again).
    void stop() {
        done_ = true;
        stopped_ = true;
    }
    bool isStopped() const { return stopped_; }

protected:
    explicit Tween(float duration) : duration_(duration) {}
    float duration_;
    double elapsed_ = 0;
    Node* target_ = nullptr;
    bool done_ = false;
    bool stopped_ = false;
    int tag_ = -1;
};

using TweenList = std::initializer_list<Ptr<Tween>>;

// The block sizes of every kind of tween below and of step lists of up to four tweens: what
// TweenRunner::reserve puts aside.
std::span<const std::size_t> tweenBlockSizes();

// Leaf tweens.
Ptr<Tween> moveTo(float seconds, Vec2 to);
Ptr<Tween> moveBy(float seconds, Vec2 delta);
Ptr<Tween> scaleTo(float seconds, float scale);
Ptr<Tween> scaleTo(float seconds, float sx, float sy);
// Turns the shorter way to the angle (degrees).
Ptr<Tween> rotateTo(float seconds, float degrees);
Ptr<Tween> fadeTo(float seconds, float opacity);
Ptr<Tween> fadeIn(float seconds);
Ptr<Tween> fadeOut(float seconds);
Ptr<Tween> delay(float seconds);

// Instant tweens.
Ptr<Tween> call(std::function<void()> fn);
Ptr<Tween> callWithNode(std::function<void(Node*)> fn);
// Removes the target from its parent (with cleanup).
Ptr<Tween> removeSelf();

// Compositions.
Ptr<Tween> sequence(TweenList steps);
Ptr<Tween> sequence(std::vector<Ptr<Tween>> steps);
Ptr<Tween> spawn(TweenList parts);  // all at once; ends with the longest
Ptr<Tween> repeatForever(Ptr<Tween> body);

// Easing of a leaf tween.
enum class Ease {
    Linear,
    SineIn,
    SineOut,
    SineInOut,
    BackOut,
    ElasticOut,
    ExpoIn,
    ExpoOut,
    ExpoInOut
};
Ptr<Tween> eased(Ptr<Tween> leaf, Ease ease, float period = 0.3f);

// Tag helper: returns the tween after setting its tag.
inline Ptr<Tween> tagged(Ptr<Tween> t, int tag) {
    t->setTag(tag);
    return t;
}

float applyEase(Ease ease, float t, float period);

}  // namespace eng
