// StoreThread: the thread of a store whose sets go through the side file (SetSlots). It applies
// the values in the slots to the store, all that changed since its last batch in one
// transaction, through the one connection that writes on this path, and folds the log once it
// holds a given number of pages or when asked at a quiet moment. The setting thread never
// waits for it: a value is safe from a kill once its slot is written.
//
// Waking: after a batch the thread keeps looking for new values every kBatchEvery, so sets
// while the game plays cost no system call at all; only after kIdleBatches empty looks does
// it sleep for good, and the first set after that wakes it (one futex wake). Batching on a
// timer rather than per set keeps the thread's share of a shared core small: a batch of any
// size costs about one commit. Used only by engine/storage.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/storage/detail/prefs_db.h"
#include "engine/storage/detail/write_faults.h"

namespace eng::detail {

class SetSlots;

// Whether this build has threads (the browser's has none).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kStoreThreads = false;
#else
inline constexpr bool kStoreThreads = true;
#endif

class StoreThread final {
public:
    static constexpr std::chrono::milliseconds kBatchEvery{5};
    static constexpr int kIdleBatches = 50;  // a quarter of a second without a set

    struct Def {
        std::filesystem::path file;  // the store
        SetSlots* slots = nullptr;   // outlives the thread; its applied marks are the thread's
        int foldFrames = 128;        // log pages that make the thread fold
        bool tracing = false;        // UPDRAFT_PREFS_TRACE: "unsaved" lines for failed values
    };
    // Starts the thread; null where threads are not available or its connection cannot be
    // opened.
    static std::unique_ptr<StoreThread> start(const Def& def);
    // Tries once more to write every value not in the store yet, then stops.
    ~StoreThread();
    StoreThread(const StoreThread&) = delete;
    StoreThread& operator=(const StoreThread&) = delete;

    // After a set: nothing unless the thread sleeps, then one wake. No allocation.
    void wake();
    // Soon: tries again the values that failed and folds the log.
    void quietMoment();
    // Waits until every value published so far has been tried and every fold asked for has
    // run.
    void settle();
    // Keys whose latest value the latest try could not write to the store (0 when it could).
    std::size_t failing() const { return failing_.load(std::memory_order_relaxed); }
    // The SQLite result of a try that found the store's content bad (0 when none did). The
    // thread then tries nothing more: the store must be replaced (Prefs does it).
    int broken() const { return broken_.load(std::memory_order_relaxed); }

private:
    struct Key {};

public:
    StoreThread(Key, const Def& def, std::unique_ptr<PrefsDb> db);

private:
    void run();
    bool workWaiting() const;
    bool urgent() const;
    void waitForWork(std::unique_lock<std::mutex>& lock);
    void applyBatch();
    void failedBatch(int rc);

    Def def_;
    SetSlots& slots_;
    std::unique_ptr<PrefsDb> db_;
    WriteFaults faults_;
    std::vector<PrefWrite> rows_;  // the batch being written, and the slots it came from
    std::vector<std::pair<int, std::uint64_t>> picked_;

    mutable std::mutex mutex_;  // held only to look at the flags below, never during I/O
    std::condition_variable wake_;
    std::condition_variable done_;
    std::uint64_t tried_ = 0;  // the published sequence number the latest batch started from
    bool foldWanted_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    bool stopped_ = false;
    int settling_ = 0;
    std::atomic<bool> sleeping_{false};
    std::atomic<std::size_t> failing_{0};
    std::atomic<int> broken_{0};
    std::thread thread_;  // started once everything it uses exists
};

}  // namespace eng::detail
