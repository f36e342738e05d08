// Prefs: the persistent settings store, integers and booleans by key, read with a default.
//
// Promises:
//  - Every set is committed to disk in its own transaction before it returns, so a process
//    killed right after a set keeps the value (SQLite, WAL journal, synchronous=NORMAL; the
//    file layout is in docs/formats.md, "Settings store").
//  - A set waits for no sync and no checkpoint: a commit only appends to the write-ahead log.
//    The log is folded back into the store file (a checkpoint, which syncs) by a thread of
//    the store's own once it holds kFoldFrames pages, and at quiet moments the game names with
//    useQuietMoment(); builds without threads (the browser) fold at quiet moments only, and
//    inline in a set when the log reaches kMaxLogFrames pages without one. After its first
//    write, a key's set allocates nothing on the calling thread.
//  - Reads never touch the disk: values are loaded once at open and kept in memory.
//  - Kinds mix freely: getInt on a boolean reads 0 or 1; getBool on an integer reads
//    "non-zero". A set replaces both the value and its kind.
//  - Nothing here crashes or throws on bad files: a corrupt, foreign or unreadable store is
//    moved aside (prefs.sqlite3.broken-<UTC timestamp>) with one warning and replaced by a
//    fresh one; a failed write (read-only place, I/O error) is logged once per kind of
//    failure, the in-memory value still changes, and the value is written again with the next
//    set that succeeds, at a quiet moment, and when the store is closed.
//  - A full disk loses nothing acknowledged: a write that finds no room folds the log and
//    cuts it to zero bytes, then tries once more; values that still cannot be written are
//    kept as above, and one warning says that progress is not being saved until there is
//    room (one more line says when saving works again). A store that can be read but not
//    written at open (a full disk, a read-only folder) is read as it is, untouched, with one
//    warning that progress will not be kept.
//  - With UPDRAFT_PREFS_TRACE=1 in the environment (read at open), every write of a store on
//    disk is reported on stderr: "PREFS: write key=value" before the commit starts and
//    "PREFS: set key=value" after it has returned, or "PREFS: unsaved key=value" when it
//    failed, values as integers (booleans 0 or 1). A "set" line is only printed for a write
//    that is on disk; kill tests check against them.
// Threading: not thread-safe; use it from the main thread only (the folding thread is the
// store's own and touches no value).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/result.h"

namespace eng {

class Prefs final {
public:
    // Pages the log may hold before the folding thread is asked to fold it.
    static constexpr int kFoldFrames = 128;
    // Pages after which a set folds the log itself (a stall, but a bound). In the browser the
    // files live in memory, so a fold costs no sync, while the whole log is copied on to
    // IndexedDB after writes: there the bound is kFoldFrames.
#if defined(__EMSCRIPTEN__)
    static constexpr int kMaxLogFrames = kFoldFrames;
#else
    static constexpr int kMaxLogFrames = 1024;
#endif

    enum class Folding {
        Thread,        // a thread of the store's own folds the log (where threads exist)
        QuietMoments,  // only useQuietMoment() and the kMaxLogFrames bound fold it
    };

    // Opens (or creates) dir/prefs.sqlite3. Missing directories are created with mode 0700,
    // a new file with mode 0600. Fails only when no store can be opened or created there
    // (e.g. the directory cannot be created); callers may then go on with inMemory(). A full
    // disk is no failure: the store then keeps its values in memory (see above).
    static Result<std::unique_ptr<Prefs>> open(const std::filesystem::path& dir,
                                               Folding folding = Folding::Thread);
    // A store that keeps values for the life of the object only (headless runs, fallback).
    static std::unique_ptr<Prefs> inMemory();
    // $XDG_DATA_HOME/updraft, else ~/.local/share/updraft: the headless default location.
    static std::filesystem::path defaultDir();

    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // The stored value, or def when the key was never set.
    int getInt(std::string_view key, int def) const;
    bool getBool(std::string_view key, bool def) const;
    bool has(std::string_view key) const;

    // Sets the value in memory and commits it to disk before returning.
    void setInt(std::string_view key, int value);
    void setBool(std::string_view key, bool value);

    // A moment the player does not feel (pause, death, the end of a run, the app going to
    // the background): writes the values that failed before, and folds the log (on the
    // folding thread where there is one, else here and now, syncing).
    void useQuietMoment();
    // Waits until the folding thread has done what was asked of it so far (tests; at once
    // without the thread).
    void settle();

    // Called on the calling thread after every write that is complete on the local disk (an
    // acknowledged set, a value saved late, a fold at a quiet moment), e.g. for copying the
    // store to the browser's storage (IndexedDB). The folding thread's own folds are not
    // reported: they change no value, and builds without threads have none. Empty to stop.
    void setWriteObserver(std::function<void()> observer);

    // Keys whose latest value is not on disk yet because writing failed (0 when all is saved).
    std::size_t unsavedCount() const;
    // The store file, empty for an in-memory store.
    const std::filesystem::path& file() const;

private:
    struct Impl;
    struct Key {};  // construction goes through open() and inMemory()

public:
    Prefs(Key, std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
