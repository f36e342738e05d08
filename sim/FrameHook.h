// FrameHook: calls a function at the start of every frame of a stage, before the frame's input
// is delivered, for as long as the hook lives. It rides on Stage::post, so bots and replayers
// can feed input to whatever steps the stage (the headless runner, the window loop, a test)
// without that runner's help. Main thread only; destroying the hook stops the calls at once.
#pragma once

#include <functional>
#include <memory>

namespace eng {
class Stage;
}

namespace sim {

class FrameHook final {
public:
    FrameHook(eng::Stage& stage, std::function<void()> fn);
    ~FrameHook();
    FrameHook(const FrameHook&) = delete;
    FrameHook& operator=(const FrameHook&) = delete;

private:
    struct State;
    // Posts the next call; the posted call holds only a weak reference.
    static void arm(const std::weak_ptr<State>& weak, eng::Stage& stage);
    std::shared_ptr<State> state_;
};

}  // namespace sim
