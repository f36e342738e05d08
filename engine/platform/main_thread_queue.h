// MainThreadQueue: hands work from any thread to the main thread. post() may be called from
// any thread at any time; runPending() runs, on the main thread, every task posted before it
// began, in the order they were posted (per posting thread and overall as seen by the lock).
// Tasks posted while runPending() runs, including by the tasks themselves, wait for the next
// call, so one frame's hand-over always ends. Tasks left when the queue is destroyed are
// dropped without running. Tasks must not throw.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue final {
public:
    using Task = std::function<void()>;

    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Queues a task (an empty one is ignored). Any thread.
    void post(Task task);
    // Runs the tasks queued so far; returns how many ran. Main thread only.
    std::size_t runPending();
    // Tasks waiting now. Any thread; the answer may be stale at once.
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> pending_;
};

}  // namespace eng
