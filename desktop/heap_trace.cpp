#include "desktop/heap_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/heap_usage.h"
#include "engine/scene/stage.h"

namespace updraft {

namespace {
constexpr double kEverySeconds = 60;
}

HeapTrace::HeapTrace(eng::Stage& stage) : stage_(stage) {
    const char* on = std::getenv("UPDRAFT_HEAP_TRACE");
    if (on == nullptr || std::strcmp(on, "1") != 0) return;
    next_ = stage_.time();
    tick();
}

void HeapTrace::tick() {
    if (stage_.time() + 1e-9 >= next_) {
        std::fprintf(stderr, "HEAP: %.0f %zu\n", stage_.time(), eng::heapBytesInUse());
        next_ += kEverySeconds;
    }
    // Once a frame: a posted call runs at the start of the next one.
    stage_.post([this] { tick(); });
}

}  // namespace updraft
