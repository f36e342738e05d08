// LogFolder: a thread with its own connection to the store that folds the write-ahead log into
// the store file when asked, so the syncs of a checkpoint never hold up the thread that writes
// the values. Copying the pages runs beside the writer; starting the log over takes the write
// lock for one page and one sync, so it waits for a gap of kQuietGap after the writer's latest
// commit (the rest of a frame, in a game), and a write that comes anyway waits for that sync.
// Used only by engine/storage.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace eng::detail {

class PrefsDb;

class LogFolder final {
public:
    // Starts the thread; null where threads are not available or the connection cannot be
    // opened (the caller then folds at quiet moments itself).
    static std::unique_ptr<LogFolder> start(const std::filesystem::path& file);
    // Finishes a fold under way and stops the thread.
    ~LogFolder();
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    static constexpr std::chrono::microseconds kQuietGap{2000};
    // How long a fold waits for such a gap before it gives up until the next request.
    static constexpr std::chrono::milliseconds kPatience{250};

    // Asks for a fold soon. Any thread; allocates nothing and waits for nothing but a lock the
    // folding thread only holds to look at its flags.
    void request();
    // The writer committed (its commit hook). Allocates nothing, takes no lock.
    void noteCommit();
    // Waits until every fold asked for so far has run.
    void settle();
    // Folds completed so far.
    std::uint64_t folds() const;

private:
    struct Key {};

public:
    LogFolder(Key, std::unique_ptr<PrefsDb> db);

private:
    void run();
    void fold();
    std::int64_t now() const;

    std::unique_ptr<PrefsDb> db_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool wanted_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    std::uint64_t folds_ = 0;
    std::atomic<std::int64_t> lastCommit_{0};  // steady clock, nanoseconds
    std::atomic<std::uint64_t> commits_{0};
    std::atomic<bool> quitting_{false};
    std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace eng::detail
