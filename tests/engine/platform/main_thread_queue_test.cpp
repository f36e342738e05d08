/*
 * Exercises a task queue that threads post callables into and one thread drains with runPending(),
 * which returns how many tasks it ran. The single-threaded tests pin down posting order, null
 * posts and what counts as one batch. The contention test posts from eight threads while the main
 * thread drains. The last test uses a shared_ptr's reference count to see what happens to tasks
 * still queued at destruction.
 */
#include "engine/platform/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace {

using eng::MainThreadQueue;

TEST(MainThreadQueue, RunsTasksInPostingOrderOnce) {
    MainThreadQueue q;
    std::vector<int> ran;
    for (int i = 0; i < 5; ++i) q.post([&ran, i] { ran.push_back(i); });
    q.post(nullptr);  // ignored
    EXPECT_EQ(q.pendingCount(), 5u);
    EXPECT_EQ(q.runPending(), 5u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(q.runPending(), 0u);
    EXPECT_EQ(ran.size(), 5u);
}

TEST(MainThreadQueue, TasksPostedByTasksWaitForTheNextRun) {
    MainThreadQueue q;
    int runs = 0;
    // Capturing by reference lets the lambda post itself by name; with auto, the name could not be
    // used in its own initializer.
    std::function<void()> again = [&] {
        ++runs;
        q.post(again);  // would never end if it ran in the same batch
    };
    q.post(again);
    EXPECT_EQ(q.runPending(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(q.pendingCount(), 1u);
    EXPECT_EQ(q.runPending(), 1u);
    EXPECT_EQ(runs, 2);
}

TEST(MainThreadQueue, ManyPostersUnderContentionLoseNothing) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 5000;
    MainThreadQueue q;
    const std::thread::id mainId = std::this_thread::get_id();
    // Touched only by tasks, hence only by the main thread: no lock, which the sanitizer
    // builds would flag if a task ever ran elsewhere.
    std::vector<std::vector<int>> seen(kThreads);
    bool offMain = false;

    // Holds the posters back until all eight threads exist, so the early ones can't finish before
    // the late ones start.
    std::atomic<bool> go{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                q.post([&, t, i] {
                    offMain = offMain || std::this_thread::get_id() != mainId;
                    seen[static_cast<size_t>(t)].push_back(i);
                });
            }
        });
    }
    go.store(true);
    // Draining starts while posters may still be posting, so runs and posts overlap. The batch
    // sizes must add up to 8 * 5000 = 40000.
    std::size_t ran = 0;
    while (ran < static_cast<std::size_t>(kThreads) * kPerThread) ran += q.runPending();
    for (std::thread& p : posters) p.join();

    EXPECT_EQ(ran, static_cast<std::size_t>(kThreads) * kPerThread);
    EXPECT_EQ(q.runPending(), 0u);
    EXPECT_FALSE(offMain);
    // Order is checked within each poster only; how the posters interleave is left open.
    for (int t = 0; t < kThreads; ++t) {
        const auto& s = seen[static_cast<size_t>(t)];
        ASSERT_EQ(s.size(), static_cast<size_t>(kPerThread)) << t;
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(s[static_cast<size_t>(i)], i) << "poster " << t;
    }
}

TEST(MainThreadQueue, DropsWhatIsLeftWhenDestroyed) {
    auto token = std::make_shared<int>(0);
    {
        MainThreadQueue q;
        // The queued closure holds the second reference. Back at 1 after the scope means the
        // closure was destroyed, and a value of 0 means it never ran.
        q.post([token] { ++*token; });
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(*token, 0);
}

}  // namespace
