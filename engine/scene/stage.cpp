/*
 * Advances the game in fixed steps and draws the result. replaceScene() and post() only queue work
 * that stepFrame() picks up at its start, so a switch asked for by a timer or tween waits until
 * that step is over. During a fade both running_ and outgoing_ are set: both step their physics,
 * render() shows one of them under a black cover, and finishTransition() lets the old one go.
 * advance() turns elapsed time into whole steps and keeps the remainder.
 */
#include "engine/scene/stage.h"

#include <algorithm>
#include <atomic>

#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/scene/canvas.h"

namespace eng {
namespace {
// Atomic: the Java side may ask for the stage from its own threads to post work to it.
std::atomic<Stage*> g_current{nullptr};
}  // namespace

Stage::Stage() : wall_(std::make_unique<SystemWallClock>()) {
    if (g_current.load() != nullptr)
        log::warn("Stage", "a second stage replaces the first as current");
    g_current.store(this);
}

Stage::~Stage() {
    exitScene(outgoing_);
    exitScene(running_);
    pending_.reset();
    AutoreleasePool::drain();
    // Services may own nodes (caches of pre-built objects); they go while the stage is current.
    while (!services_.empty()) services_.pop_back();
    AutoreleasePool::drain();
    // A stage that a newer one has replaced must leave the newer one current.
    if (g_current == this) g_current = nullptr;
}

Stage* Stage::current() { return g_current.load(std::memory_order_acquire); }

void Stage::setView(std::unique_ptr<View> view) { view_ = std::move(view); }

void Stage::setViewFactory(std::function<std::unique_ptr<View>(std::string_view)> factory) {
    viewFactory_ = std::move(factory);
}

View* Stage::createView(std::string_view title) {
    std::unique_ptr<View> v = viewFactory_ ? viewFactory_(title) : nullptr;
    if (!v) v = std::make_unique<FixedView>(Size{540, 960});
    v->setTitle(title);
    view_ = std::move(v);
    return view_.get();
}

void Stage::exitScene(Ptr<Scene>& scene) {
    if (!scene) return;
    // The local reference keeps the scene alive until cleanup() returns, while its own callbacks
    // run.
    Ptr<Scene> s = std::move(scene);
    if (s->isRunning()) s->onExit();
    s->cleanup();
}

void Stage::runWithScene(Ptr<Scene> scene) {
    exitScene(running_);
    running_ = std::move(scene);
    if (running_) {
        running_->onEnter();
        running_->onEnterTransitionDidFinish();
    }
}

void Stage::replaceScene(Ptr<Scene> scene, float fadeSeconds) {
    pending_ = std::move(scene);
    pendingFade_ = fadeSeconds;
    hasPending_ = true;
}

void Stage::applyPendingScene() {
    if (!hasPending_) return;
    // Cleared before any scene callback runs, so a replaceScene() made from onEnter() stays queued
    // for the next frame.
    hasPending_ = false;
    Ptr<Scene> next = std::move(pending_);
    if (!next) return;
    input_.cancelAll();
    if (outgoing_) finishTransition();  // a switch during a fade ends the fade at once
    if (pendingFade_ <= 0 || !running_) {
        runWithScene(std::move(next));
        return;
    }
    outgoing_ = std::move(running_);
    running_ = std::move(next);
    fadeDuration_ = pendingFade_;
    fadeElapsed_ = 0;
    // The new scene's onEnterTransitionDidFinish() waits for finishTransition().
    running_->onEnter();
}

void Stage::finishTransition() {
    exitScene(outgoing_);
    if (running_) running_->onEnterTransitionDidFinish();
}

void Stage::setFrameInterval(double seconds) {
    // A zero interval would keep the loop in advance() from ending, since carry_ would not shrink.
    if (seconds > 0) interval_ = seconds;
}

void Stage::stopLoop() {
    loopRunning_ = false;
    input_.cancelAll();
}

void Stage::startLoop() { loopRunning_ = true; }

void Stage::stepFrame() {
    if (!loopRunning_) return;
    const double dt = interval_;
    runPosted();
    applyPendingScene();
    if (outgoing_) input_.cancelAll();  // no touches while fading
    input_.deliverPending(running_.get(), time_);
    timers_.tick(dt);
    tweens_.tick(dt);
    if (outgoing_) {
        Ptr<Scene> out = outgoing_;
        out->stepPhysics(dt);
    }
    if (running_) {
        Ptr<Scene> in = running_;
        in->stepPhysics(dt);
    }
    if (outgoing_) {
        fadeElapsed_ += dt;
        if (fadeElapsed_ + 1e-9 >= fadeDuration_) finishTransition();
    }
    AutoreleasePool::drain();
    time_ += dt;
    ++frames_;
    drawFraction_ = 1;
}

void Stage::advance(double seconds) {
    carry_ += seconds;
    // The small margin keeps rounding error from holding back a frame that is due. With 1/60 s
    // steps, a first advance(0.04) runs two frames and carries about 0.0067 s over.
    while (carry_ + 1e-9 >= interval_ && !endRequested_) {
        if (!loopRunning_) {
            carry_ = 0;
            return;
        }
        stepFrame();
        carry_ -= interval_;
    }
}

void Stage::render(Canvas& canvas) const {
    const Size d = designSize();
    DrawMoment moment;
    if (frames_ > 0) moment = {frames_ - 1, static_cast<float>(drawFraction_)};
    canvas.setDrawMoment(moment);
    if (outgoing_) {
        const double half = fadeDuration_ / 2;
        const bool first = fadeElapsed_ < half;
        const Scene* shown = first ? outgoing_.get() : running_.get();
        // k is how black the cover is. For a 1 s fade it is 0.5 at 0.25 s (alpha 127), 1 at 0.5 s,
        // where the shown scene changes, and 0.5 again at 0.75 s.
        double k = first ? fadeElapsed_ / half : 1.0 - (fadeElapsed_ - half) / half;
        k = std::clamp(k, 0.0, 1.0);
        if (shown) shown->visit(canvas, Affine::identity(), 1.0f);
        canvas.fillRect({0, 0, d.width, d.height},
                        Color{0, 0, 0, static_cast<std::uint8_t>(k * 255)});
        return;
    }
    if (running_) running_->visit(canvas, Affine::identity(), 1.0f);
}

void Stage::post(std::function<void()> fn) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(fn));
}

void Stage::runPosted() {
    {
        std::lock_guard lock(postMutex_);
        if (posted_.empty()) return;
        // The calls run after the lock is released, so one may itself call post(); the new call
        // lands in posted_ and waits for the next run.
        running_posted_.swap(posted_);
    }
    for (auto& fn : running_posted_) fn();
    running_posted_.clear();
}

}  // namespace eng
