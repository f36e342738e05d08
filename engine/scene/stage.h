// Stage: the engine's one context object. It owns the engine services (timers, tweens, input,
// and any service a module registers), the view, the running scene and scene transitions, and
// runs frames in a fixed order:
//   1. calls posted from other threads   2. a pending scene switch or the start of a fade
//   3. input                             4. timers and per-frame updates
//   5. tweens                            6. physics steps (the outgoing scene's, then the new)
//   7. the end of a fade                 8. autorelease pool drain
// (drawing is separate: render(), after a frame). The same order as docs/architecture.md.
// Frames are fixed steps of frameInterval(); the back end decides when to run them (a real
// clock for a window, advance() on a virtual timeline for tests and headless runs).
// Exactly one Stage exists at a time; Stage::current() reaches it. Main thread only, except
// post(), which any thread may call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/actions/tween_runner.h"
#include "engine/core/clock.h"
#include "engine/core/ptr.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/timers/timers.h"

namespace eng {

class Canvas;

// Base of services a module registers on the stage (frame cache, audio, prefs, ...).
class Service {
public:
    virtual ~Service() = default;
};

class Stage {
public:
    Stage();
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // The live stage, or null.
    static Stage* current();

    Timers& timers() { return timers_; }
    TweenRunner& tweens() { return tweens_; }
    Input& input() { return input_; }
    // Stack of child lists that life-cycle walks take snapshots into (engine/scene/node.cpp):
    // one vector for the whole stage keeps its capacity, so attaching and removing nodes in
    // steady play does not allocate.
    std::vector<Ptr<Node>>& childSnapshots() { return childSnapshots_; }

    // Services registered by modules; each type at most once, destroyed with the stage in
    // reverse order of registration.
    template <class T>
    T* find() const {
        for (auto& [type, s] : services_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(s.get());
        return nullptr;
    }
    template <class T>
    T& set(std::unique_ptr<T> service) {
        remove<T>();
        T& ref = *service;
        services_.emplace_back(std::type_index(typeid(T)), std::move(service));
        return ref;
    }
    // The service, created with its default constructor on first use.
    template <class T>
    T& get() {
        if (T* s = find<T>()) return *s;
        return set(std::make_unique<T>());
    }
    template <class T>
    void remove() {
        std::erase_if(services_, [](auto& p) { return p.first == std::type_index(typeid(T)); });
    }

    // --- view ---
    View* view() const { return view_.get(); }
    void setView(std::unique_ptr<View> view);
    // How a back end makes a view when the game asks for one (see createView).
    void setViewFactory(std::function<std::unique_ptr<View>(std::string_view title)> factory);
    // Creates and installs a view with this title through the factory (a FixedView of the
    // design size when there is none).
    View* createView(std::string_view title);
    Size designSize() const { return view_ ? view_->designSize() : Size{540, 960}; }
    void setStatsShown(bool on) { statsShown_ = on; }
    bool statsShown() const { return statsShown_; }

    // --- scenes ---
    // Makes `scene` the running scene at once.
    void runWithScene(Ptr<Scene> scene);
    // Switches to `scene` at the start of the next frame; with fadeSeconds > 0 the old scene
    // fades to black over the first half and the new one in from black over the second, then
    // the old scene exits and is destroyed. Touches are ignored during the fade.
    void replaceScene(Ptr<Scene> scene, float fadeSeconds = 0);
    Scene* runningScene() const { return running_.get(); }
    bool inTransition() const { return static_cast<bool>(outgoing_); }

    // --- loop ---
    double frameInterval() const { return interval_; }
    void setFrameInterval(double seconds);
    // Stops frames (the app went to the background): no ticks, no drawing until startLoop().
    void stopLoop();
    void startLoop();
    bool isLoopRunning() const { return loopRunning_; }
    // Runs one frame of frameInterval() (nothing while the loop is stopped).
    void stepFrame();
    // Runs as many frames as fit into `seconds` of game time (remainders carry over).
    void advance(double seconds);
    double time() const { return time_; }
    std::uint64_t frames() const { return frames_; }
    // Where drawing falls between the last two steps: 0 = the state before the newest step,
    // 1 = the newest step as it is. Each step resets it to 1; a frame pacer sets it after its
    // steps (see engine/scene/frame_pacer.h).
    double drawFraction() const { return drawFraction_; }
    void setDrawFraction(double f) { drawFraction_ = std::clamp(f, 0.0, 1.0); }
    // Asks the back end to end the program after this frame.
    void requestEnd(int exitCode = 0) {
        endRequested_ = true;
        exitCode_ = exitCode;
    }
    bool endRequested() const { return endRequested_; }
    int exitCode() const { return exitCode_; }

    // Draws the running scene (and a transition) through the canvas, nodes moved in the newest
    // step drawn at drawFraction() of their move (see Node::skipInterpolation).
    void render(Canvas& canvas) const;

    // --- threads and clocks ---
    // Queues fn to run on the main thread at the start of the next frame. Thread-safe.
    void post(std::function<void()> fn);
    // Runs queued calls now (the first step of a frame).
    void runPosted();
    WallClock& wallClock() { return *wall_; }
    void setWallClock(std::unique_ptr<WallClock> clock) { wall_ = std::move(clock); }

private:
    void applyPendingScene();
    void finishTransition();
    void exitScene(Ptr<Scene>& scene);

    Timers timers_;
    TweenRunner tweens_;
    std::vector<Ptr<Node>> childSnapshots_;
    Input input_;
    std::vector<std::pair<std::type_index, std::unique_ptr<Service>>> services_;
    std::unique_ptr<View> view_;
    std::function<std::unique_ptr<View>(std::string_view)> viewFactory_;
    std::unique_ptr<WallClock> wall_;

    Ptr<Scene> running_;
    Ptr<Scene> outgoing_;
    Ptr<Scene> pending_;
    float pendingFade_ = 0;
    bool hasPending_ = false;
    double fadeDuration_ = 0;
    double fadeElapsed_ = 0;

    double interval_ = 1.0 / 60.0;
    double time_ = 0;
    double carry_ = 0;
    double drawFraction_ = 1;
    std::uint64_t frames_ = 0;
    bool loopRunning_ = true;
    bool statsShown_ = false;
    bool endRequested_ = false;
    int exitCode_ = 0;

    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> running_posted_;
};

}  // namespace eng
