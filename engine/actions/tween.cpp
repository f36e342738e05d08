/*
 * Implements node animation as a tree of tweens driven by advance(dt). A leaf turns elapsed time
 * into a fraction and passes it to apply(), which writes to the node; compositions override
 * advance() to pass time on to their children and hand back what is left. start() must come before
 * advance(), because it binds the target and records the starting values. Callbacks run inside
 * advance() and may stop the tween that is running them, so compositions check stopped_ after each
 * child's step.
 */
#include "engine/actions/tween.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/actions/easing.h"
#include "engine/core/block_pool.h"
#include "engine/scene/node.h"
#include "engine/scene/stage.h"

namespace eng {

// The pool is that of the stage current at the time of allocation; with no stage, BlockPool gets a
// null pool.
void* Tween::operator new(std::size_t size) {
    Stage* stage = Stage::current();
    return BlockPool::allocate(stage != nullptr ? &stage->tweens().memory() : nullptr, size);
}

void Tween::operator delete(void* block) noexcept { BlockPool::deallocate(block); }

// Resets all progress, so the same object can run again; RepeatForeverTween relies on this for its
// body.
void Tween::start(Node* target) {
    target_ = target;
    elapsed_ = 0;
    done_ = false;
    stopped_ = false;
}

double Tween::advance(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // Frame steps of 1/60 s sum to a hair under decimal durations; end on the frame that
    // reaches the duration.
    if (duration_ <= 0 || elapsed_ + 1e-7 >= duration_) {
        apply(1.0f);
        done_ = true;
        // With a duration of 0.5, going from 0.49 by a dt of 0.02 leaves 0.01. The tolerance above
        // can end a tween just short of its duration, and max keeps that remainder from going
        // negative. A zero-length tween uses no time and returns the whole dt.
        return duration_ <= 0 ? dt : std::max(0.0, elapsed_ - duration_);
    }
    apply(static_cast<float>(elapsed_ / duration_));
    return 0;
}

// Does nothing by default, which is all a delay needs.
void Tween::apply(float) {}

// period matters only to ElasticOut.
float applyEase(Ease ease, float t, float period) {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::SineIn: return easing::sineIn(t);
        case Ease::SineOut: return easing::sineOut(t);
        case Ease::SineInOut: return easing::sineInOut(t);
        case Ease::BackOut: return easing::backOut(t);
        case Ease::ElasticOut: return easing::elasticOut(t, period);
        case Ease::ExpoIn: return easing::exponentialIn(t);
        case Ease::ExpoOut: return easing::exponentialOut(t);
        case Ease::ExpoInOut: return easing::exponentialInOut(t);
    }
    return t;
}

namespace {

// Step lists of compositions share the tweens' pool.
template <class T>
struct PooledAllocator {
    using value_type = T;
    PooledAllocator() = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(Tween::operator new(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { Tween::operator delete(p); }
    // The allocator holds no state, so memory from one instance can be freed through another.
    friend bool operator==(const PooledAllocator&, const PooledAllocator&) { return true; }
};
using Steps = std::vector<Ptr<Tween>, PooledAllocator<Ptr<Tween>>>;

class MoveTween final : public Tween {
public:
    MoveTween(float d, Vec2 v, bool relative) : Tween(d), v_(v), relative_(relative) {}
    void start(Node* t) override {
        Tween::start(t);
        from_ = t->position();
        // A relative move fixes its end point here: from (270, 480), a delta of (0, 60) ends at
        // (270, 540). apply() then writes absolute positions, so of two moves on one node the
        // later one in a frame wins.
        to_ = relative_ ? from_ + v_ : v_;
    }
    void apply(float k) override { target_->setPosition(from_ + (to_ - from_) * k); }

private:
    Vec2 v_, from_, to_;
    bool relative_;
};

class ScaleTween final : public Tween {
public:
    ScaleTween(float d, float sx, float sy) : Tween(d), tx_(sx), ty_(sy) {}
    void start(Node* t) override {
        Tween::start(t);
        fx_ = t->scaleX();
        fy_ = t->scaleY();
    }
    void apply(float k) override {
        target_->setScale(fx_ + (tx_ - fx_) * k, fy_ + (ty_ - fy_) * k);
    }

private:
    float tx_, ty_, fx_ = 1, fy_ = 1;
};

class RotateTween final : public Tween {
public:
    RotateTween(float d, float deg) : Tween(d), to_(deg) {}
    void start(Node* t) override {
        Tween::start(t);
        from_ = t->rotation();
        // Brings the turn into -180 to 180 degrees. From 350 to 10 the difference is -340, which
        // becomes +20, so the tween ends by setting 370 rather than 10.
        float diff = std::fmod(to_ - from_, 360.0f);
        if (diff > 180.0f) diff -= 360.0f;
        if (diff < -180.0f) diff += 360.0f;
        diff_ = diff;
    }
    void apply(float k) override {
        target_->setRotation(k >= 1.0f ? from_ + diff_ : from_ + diff_ * k);
    }

private:
    float to_, from_ = 0, diff_ = 0;
};

class FadeTween final : public Tween {
public:
    FadeTween(float d, float to) : Tween(d), to_(to) {}
    void start(Node* t) override {
        Tween::start(t);
        from_ = t->opacity();
    }
    void apply(float k) override { target_->setOpacity(from_ + (to_ - from_) * k); }

private:
    float to_, from_ = 1;
};

class DelayTween final : public Tween {
public:
    explicit DelayTween(float d) : Tween(d) {}
};

// Zero duration makes Tween::advance call apply() once, on the first step, and pass the full dt
// on. An empty function is skipped.
class CallTween final : public Tween {
public:
    explicit CallTween(std::function<void(Node*)> fn) : Tween(0), fn_(std::move(fn)) {}
    void apply(float) override {
        if (fn_) fn_(target_);
    }

private:
    std::function<void(Node*)> fn_;
};

// Keeps the caller's function as it is: wrapping it in a node-taking one would not fit the
// function's small buffer and would cost a heap block per call step.
class CallVoidTween final : public Tween {
public:
    explicit CallVoidTween(std::function<void()> fn) : Tween(0), fn_(std::move(fn)) {}
    void apply(float) override {
        if (fn_) fn_();
    }

private:
    std::function<void()> fn_;
};

class SequenceTween final : public Tween {
public:
    // The base is initialised before steps_, so total() reads the list before it is moved from.
    explicit SequenceTween(Steps steps) : Tween(total(steps)), steps_(std::move(steps)) {}
    void start(Node* t) override {
        Tween::start(t);
        index_ = 0;
        started_ = false;
    }
    // Runs steps in order, feeding each one's leftover time to the next: if a step ends with 0.006
    // s of the frame unused, the next starts and advances by 0.006 at once. An empty sequence
    // finishes immediately and returns dt.
    double advance(double dt) override {
        if (done_) return dt;
        Ptr<Tween> self(this);  // a step's callback may stop this sequence
        double left = dt;
        while (index_ < steps_.size()) {
            Tween* cur = steps_[index_].get();
            if (!started_) {
                // Started only when its turn comes, so the step captures the node as the previous
                // step left it.
                cur->start(target_);
                started_ = true;
            }
            left = cur->advance(left);
            if (stopped_) return 0;
            if (!cur->isDone()) return 0;
            ++index_;
            started_ = false;
            // With no time left, a step that has a duration waits for the next frame, but
            // zero-length steps such as calls still run in this one.
            if (left <= 0 && index_ < steps_.size() && steps_[index_]->duration() > 0) return 0;
        }
        done_ = true;
        return left;
    }

private:
    static float total(const Steps& s) {
        float d = 0;
        for (auto& t : s) d += t->duration();
        return d;
    }
    Steps steps_;
    std::size_t index_ = 0;
    bool started_ = false;
};

class SpawnTween final : public Tween {
public:
    explicit SpawnTween(Steps parts) : Tween(longest(parts)), parts_(std::move(parts)) {}
    void start(Node* t) override {
        Tween::start(t);
        for (auto& p : parts_) p->start(t);
    }
    // Every unfinished part gets the full dt. The leftover is the smallest among parts ending in
    // this frame, as the last to end decides: leftovers of 0.01 and 0.004 give 0.004.
    double advance(double dt) override {
        if (done_) return dt;
        Ptr<Tween> self(this);
        double left = dt;
        bool all = true;
        for (auto& p : parts_) {
            if (p->isDone()) continue;
            double l = p->advance(dt);
            if (stopped_) return 0;
            if (p->isDone())
                left = std::min(left, l);
            else
                all = false;
        }
        if (!all) return 0;
        done_ = true;
        return left;
    }

private:
    static float longest(const Steps& s) {
        float d = 0;
        for (auto& t : s) d = std::max(d, t->duration());
        return d;
    }
    Steps parts_;
};

class RepeatForeverTween final : public Tween {
public:
    explicit RepeatForeverTween(Ptr<Tween> body)
        : Tween(body->duration()), body_(std::move(body)) {}
    void start(Node* t) override {
        Tween::start(t);
        body_->start(t);
    }
    // Never sets done_ itself, so it runs until stopped. Time left from one pass goes into the
    // next, which keeps the loop's period independent of the frame rate; after 64 passes in one
    // frame the remainder is dropped.
    double advance(double dt) override {
        double left = dt;
        // Guard against zero-length bodies spinning forever within one frame.
        for (int i = 0; i < 64; ++i) {
            left = body_->advance(left);
            if (stopped_) return 0;
            if (!body_->isDone()) break;
            // Restarting captures values afresh, so a repeated moveBy carries on from where the
            // last pass ended.
            body_->start(target_);
            if (left <= 0 || body_->duration() <= 0) break;
        }
        return 0;
    }

private:
    Ptr<Tween> body_;
};

// Keeps its own clock and reaches the leaf only through start() and apply(); the leaf's advance()
// is never called. A composition therefore cannot be eased, since its work happens in advance().
// Curves such as BackOut pass the leaf fractions above 1.
class EasedTween final : public Tween {
public:
    EasedTween(Ptr<Tween> leaf, Ease e, float period)
        : Tween(leaf->duration()), leaf_(std::move(leaf)), ease_(e), period_(period) {}
    void start(Node* t) override {
        Tween::start(t);
        leaf_->start(t);
    }
    void apply(float k) override { leaf_->apply(applyEase(ease_, k, period_)); }

private:
    Ptr<Tween> leaf_;
    Ease ease_;
    float period_;
};

}  // namespace

// A new tween class needs its size added here, or TweenRunner::reserve will not ask for blocks of
// that size. The array is static, so the returned span stays valid.
std::span<const std::size_t> tweenBlockSizes() {
    static constexpr std::size_t kSizes[] = {
        sizeof(MoveTween),     sizeof(ScaleTween),         sizeof(RotateTween),
        sizeof(FadeTween),     sizeof(DelayTween),         sizeof(CallTween),
        sizeof(CallVoidTween), sizeof(SequenceTween),      sizeof(SpawnTween),
        sizeof(EasedTween),    sizeof(RepeatForeverTween), 2 * sizeof(Ptr<Tween>),
        4 * sizeof(Ptr<Tween>)};
    return kSizes;
}

Ptr<Tween> moveTo(float s, Vec2 to) { return make<MoveTween>(s, to, false); }
Ptr<Tween> moveBy(float s, Vec2 d) { return make<MoveTween>(s, d, true); }
Ptr<Tween> scaleTo(float s, float scale) { return make<ScaleTween>(s, scale, scale); }
Ptr<Tween> scaleTo(float s, float sx, float sy) { return make<ScaleTween>(s, sx, sy); }
Ptr<Tween> rotateTo(float s, float deg) { return make<RotateTween>(s, deg); }
Ptr<Tween> fadeTo(float s, float o) { return make<FadeTween>(s, o); }
// Fades from the opacity at start, not from 0.
Ptr<Tween> fadeIn(float s) { return make<FadeTween>(s, 1.0f); }
Ptr<Tween> fadeOut(float s) { return make<FadeTween>(s, 0.0f); }
Ptr<Tween> delay(float s) { return make<DelayTween>(s); }
Ptr<Tween> call(std::function<void()> fn) { return make<CallVoidTween>(std::move(fn)); }
Ptr<Tween> callWithNode(std::function<void(Node*)> fn) { return make<CallTween>(std::move(fn)); }
Ptr<Tween> removeSelf() {
    return make<CallTween>([](Node* n) {
        if (n) n->removeFromParent(true);
    });
}
Ptr<Tween> sequence(TweenList steps) { return make<SequenceTween>(Steps(steps)); }
// Moves the pointers one by one, because the caller's vector uses a different allocator from
// Steps.
Ptr<Tween> sequence(std::vector<Ptr<Tween>> steps) {
    return make<SequenceTween>(
        Steps(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end())));
}
Ptr<Tween> spawn(TweenList parts) { return make<SpawnTween>(Steps(parts)); }
Ptr<Tween> repeatForever(Ptr<Tween> body) { return make<RepeatForeverTween>(std::move(body)); }
Ptr<Tween> eased(Ptr<Tween> leaf, Ease e, float period) {
    return make<EasedTween>(std::move(leaf), e, period);
}

}  // namespace eng
