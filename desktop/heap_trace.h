// HeapTrace: with UPDRAFT_HEAP_TRACE=1 in the environment, prints
// "HEAP: <game seconds> <bytes in use>" on stderr when made and then once a minute of game time,
// so a long run's memory can be judged from the allocator's own figure (scripts/soak).
// Otherwise it does nothing. Made after the stage and gone before it.
#pragma once

namespace eng {
class Stage;
}

namespace updraft {

class HeapTrace final {
public:
    explicit HeapTrace(eng::Stage& stage);
    HeapTrace(const HeapTrace&) = delete;
    HeapTrace& operator=(const HeapTrace&) = delete;

private:
    void tick();

    eng::Stage& stage_;
    double next_ = 0;
};

}  // namespace updraft
