// WriteFaults: what the player is told about writes to the store that fail. Each kind of
// failure is said once; a disk without room once per spell, with one more line when there is
// room again. One per writer (the calling thread's direct writes, the side file's thread);
// not thread-safe. Used only by engine/storage.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace eng::detail {

class WriteFaults final {
public:
    // keptWhere: where values that failed wait ("in memory", ...), for the messages.
    WriteFaults(std::filesystem::path file, std::string keptWhere, std::string noRoomNote);

    // A write of key failed with SQLite result rc and the system's errno err.
    void failed(std::string_view key, int rc, int err);
    // A write went through.
    void succeeded();
    // Failures of this primary SQLite code are known and not to be said.
    void known(int primaryCode) { reported_.insert(primaryCode); }
    void knownNoRoom() { noRoom_ = true; }
    // What the latest failure met ("database or disk is full: No space left on device").
    const std::string& last() const { return last_; }

    static std::string describe(int rc, int err);

private:
    std::filesystem::path file_;
    std::string keptWhere_;
    std::string noRoomNote_;
    std::set<int> reported_;  // primary SQLite codes already said
    std::string last_;
    bool noRoom_ = false;  // in a spell without room, said once
};

}  // namespace eng::detail
