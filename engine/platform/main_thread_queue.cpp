#include "engine/platform/main_thread_queue.h"

namespace eng {

void MainThreadQueue::post(Task task) {
    if (!task) return;
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(task));
}

std::size_t MainThreadQueue::runPending() {
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    // Run outside the lock: tasks may post, and posters must never wait on a task.
    for (Task& task : batch) task();
    return batch.size();
}

std::size_t MainThreadQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

}  // namespace eng
