#include "sim/FrameHook.h"

#include "engine/scene/stage.h"

namespace sim {

struct FrameHook::State {
    eng::Stage* stage;
    std::function<void()> fn;
};

FrameHook::FrameHook(eng::Stage& stage, std::function<void()> fn)
    : state_(std::make_shared<State>(State{&stage, std::move(fn)})) {
    arm(state_, stage);
}

FrameHook::~FrameHook() = default;

void FrameHook::arm(const std::weak_ptr<State>& weak, eng::Stage& stage) {
    // A posted call runs once, at the start of the next frame, so each call posts the next.
    stage.post([weak] {
        std::shared_ptr<State> s = weak.lock();
        if (!s) return;
        arm(weak, *s->stage);
        s->fn();
    });
}

}  // namespace sim
