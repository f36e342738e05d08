// SaveSync: when the browser's copy of the saves (IndexedDB) is brought up to date with the
// store file the game writes (an in-memory file system in the page).
//
// A sync is asked for after every write the store acknowledges and when the page is being
// hidden or left. The writes of one frame share one sync, started after the frame (off its
// callback: a sync's own work then never lengthens a frame); leaving starts it at once, as the
// page may not run another task. The browser's sync is asynchronous and must not overlap
// itself, so a write while one runs is remembered and one more sync starts when it finishes:
// every write is covered by a sync that started after it. A failed sync is retried with the
// next request, never in a loop. Pure: the owner arranges the calls and starts the real sync
// when told to.
#pragma once

#include <cstdint>

namespace eng {

class SaveSync final {
public:
    // A write was acknowledged; true when the owner must arrange one call of due() after the
    // current frame (none is arranged yet).
    bool request();
    // The arranged moment; true when the owner must start a sync now.
    bool due();
    // The page is being hidden or left; true when the owner must start a sync now.
    bool leaving();
    // The running sync ended; true when the owner must start the next one now.
    bool finished(bool ok);

    bool running() const { return running_; }
    // A write no started sync covers yet.
    bool pending() const { return dirty_; }
    std::uint64_t started() const { return started_; }
    std::uint64_t failures() const { return failures_; }

private:
    bool begin();

    bool running_ = false;
    bool dirty_ = false;
    bool arranged_ = false;  // a call of due() is on its way
    std::uint64_t started_ = 0;
    std::uint64_t failures_ = 0;
};

}  // namespace eng
