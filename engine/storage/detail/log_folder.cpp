/*
 * Runs log folds on a background thread: request() sets wanted_ and wakes run(), which clears it,
 * sets busy_ and calls fold() with the mutex released. The mutex guards wanted_, busy_, stopping_
 * and folds_, while noteCommit() hands over the commit time and count through relaxed atomics.
 * fold() copies pages, then waits for a gap in the commits before it starts the log over. settle()
 * sleeps on done_, which run() signals after each pass and on exit.
 */
#include "engine/storage/detail/log_folder.h"

#include "engine/storage/detail/prefs_db.h"

namespace eng::detail {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

std::unique_ptr<LogFolder> LogFolder::start(const std::filesystem::path& file) {
    if (!kThreads) return nullptr;
    std::unique_ptr<PrefsDb> db = PrefsDb::openFolder(file);
    if (!db) return nullptr;
    return std::make_unique<LogFolder>(Key{}, std::move(db));
}

LogFolder::LogFolder(Key, std::unique_ptr<PrefsDb> db)
    : db_(std::move(db)), thread_([this] { run(); }) {}

LogFolder::~LogFolder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Atomic because fold() polls it without holding the mutex.
    quitting_.store(true, std::memory_order_relaxed);  // cuts a wait for a quiet gap short
    wake_.notify_one();
    thread_.join();
}

void LogFolder::request() {
    {
        std::lock_guard lock(mutex_);
        if (wanted_) return;
        wanted_ = true;
    }
    wake_.notify_one();
}

void LogFolder::noteCommit() {
    lastCommit_.store(now(), std::memory_order_relaxed);
    commits_.fetch_add(1, std::memory_order_relaxed);
}

std::int64_t LogFolder::now() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LogFolder::fold() {
    using namespace std::chrono;
    const std::int64_t gap = duration_cast<nanoseconds>(kQuietGap).count();
    const std::int64_t deadline = now() + duration_cast<nanoseconds>(kPatience).count();
    while (now() < deadline) {
        // Read before the checkpoint, so a commit that lands during the copy or the wait shows as
        // a changed count.
        const std::uint64_t before = commits_.load(std::memory_order_relaxed);
        PrefsDb::LogState st;
        // A failed checkpoint (a full disk, another process holding the log) is tried again
        // with the next request; the writer deals with what it means for its writes.
        if (db_->checkpoint(PrefsDb::Fold::Passive, &st) != 0 || st.frames <= 0) return;
        if (!st.complete()) continue;  // writes came in meanwhile: copy those too
        // With a 2 ms gap and a commit 0.5 ms ago this sleeps 1.5 ms, then looks again, since a
        // newer commit restarts the wait.
        for (std::int64_t since;
             (since = now() - lastCommit_.load(std::memory_order_relaxed)) < gap;) {
            if (now() >= deadline || quitting_.load(std::memory_order_relaxed)) return;
            std::this_thread::sleep_for(nanoseconds(gap - since));
        }
        if (commits_.load(std::memory_order_relaxed) != before) continue;  // copy the new ones
        db_->restartLog();
        return;
    }
}

void LogFolder::settle() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return (!wanted_ && !busy_) || stopping_; });
}

std::uint64_t LogFolder::folds() const {
    std::lock_guard lock(mutex_);
    return folds_;
}

void LogFolder::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return wanted_ || stopping_; });
        if (stopping_) break;
        // Cleared before the fold, so a request made during it brings another pass.
        wanted_ = false;
        busy_ = true;
        lock.unlock();
        fold();
        lock.lock();
        busy_ = false;
        // Counts passes, including those where fold() gave up early.
        ++folds_;
        done_.notify_all();
    }
    done_.notify_all();
}

}  // namespace eng::detail
