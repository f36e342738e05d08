// SaveSync: when the browser's copy of the saves (IndexedDB) is brought up to date with the
// store file the game writes (an in-memory file system in the page).
//
// A sync is asked for after every write the store acknowledges and when the page is being
// hidden or left. The browser's sync is asynchronous and must not overlap itself, so a request
// while one runs is remembered and one more sync starts when it finishes: the last write is
// always covered by a sync that started after it. A failed sync is retried with the next
// request, never in a loop. Pure: the owner starts the real sync when start() says so.
#pragma once

#include <cstdint>

namespace eng {

class SaveSync final {
public:
    // Something changed; true when the owner must start a sync now.
    bool request();
    // The running sync ended; true when the owner must start the next one now.
    bool finished(bool ok);

    bool running() const { return running_; }
    bool pending() const { return pending_; }
    std::uint64_t started() const { return started_; }
    std::uint64_t failures() const { return failures_; }

private:
    bool begin();

    bool running_ = false;
    bool pending_ = false;
    std::uint64_t started_ = 0;
    std::uint64_t failures_ = 0;
};

}  // namespace eng
