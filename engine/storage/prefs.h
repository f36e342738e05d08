// Prefs: the persistent settings store, integers and booleans by key, read with a default.
//
// Promises:
//  - Every set is stored before it returns, so a process killed right after a set keeps the
//    value. Where threads exist and Folding::Thread is asked for, a set writes the key's slot
//    in a small memory-mapped side file next to the store (prefs.sqlite3-sets, layout in
//    docs/formats.md, "Settings store"): plain stores into the page cache, about a
//    microsecond, no system call, no lock, no allocation after the key's first set. A thread
//    of the store's own then writes what changed into the store (SQLite, WAL journal,
//    synchronous=NORMAL) in one transaction per batch, a few milliseconds later, and folds
//    the log. The next open writes into the store whatever a killed session left in the side
//    file. On power loss, as with the store itself, recent sets may be lost, never garbled.
//  - The direct way, as the browser and these cases have it: no thread (Folding::QuietMoments,
//    the browser), a key longer than 44 bytes or beyond the side file's 127 slots, a side file
//    that cannot be made or mapped (a read-only folder, no room) or that another process
//    holds. Such a set commits its own transaction before it returns; it waits for no sync
//    and no checkpoint (a commit only appends to the write-ahead log), which the store's
//    thread folds once it holds kFoldFrames pages, and so do quiet moments (useQuietMoment());
//    builds without threads fold at quiet moments only, and inline in a set when the log
//    reaches kMaxLogFrames pages without one. After its first write, a key's set allocates
//    nothing on the calling thread.
//  - Reads never touch the disk: values are loaded once at open and kept in memory.
//  - Kinds mix freely: getInt on a boolean reads 0 or 1; getBool on an integer reads
//    "non-zero". A set replaces both the value and its kind.
//  - Nothing here crashes or throws on bad files: a corrupt, foreign or unreadable store is
//    moved aside (prefs.sqlite3.broken-<UTC timestamp>) with one warning and replaced by a
//    fresh one, and so is a side file that is not ours (prefs.sqlite3-sets.broken-<stamp>);
//    a damaged slot of the side file is ignored (the store's value stands). A failed write
//    (read-only place, I/O error) is logged once per kind of failure; the in-memory value
//    still changes. Written directly, the value is written again with the next set that
//    succeeds, at a quiet moment, and when the store is closed; set through the side file, it
//    stays there, safe from a kill, and the thread writes it with its next batch, at a quiet
//    moment, at close, or else the next open does.
//  - A full disk loses nothing acknowledged: a write that finds no room folds the log and
//    cuts it to zero bytes, then tries once more; values that still cannot be written are
//    kept as above, and one warning says that progress is not being saved until there is
//    room (one more line says when saving works again). A store that can be read but not
//    written at open (a full disk, a read-only folder) is read as it is, untouched, with the
//    newer values of a side file left beside it, and one warning that progress will not be
//    kept.
//  - With UPDRAFT_PREFS_TRACE=1 in the environment (read at open), every write of a store on
//    disk is reported on stderr, values as integers (booleans 0 or 1): "PREFS: write
//    key=value" before the value is written, "PREFS: set key=value" once it would survive a
//    kill (its slot written, or its commit returned), and "PREFS: unsaved key=value" when its
//    commit failed (for a value in the side file: each time the thread's commit of it fails).
//    Kill tests check against them.
// Threading: not thread-safe; use it from the main thread only (the store's thread touches no
// value of the caller's).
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
    // Pages the log may hold before the store's thread folds it.
    static constexpr int kFoldFrames = 128;
    // Pages after which a set folds the log itself (a stall, but a bound). In the browser the
    // files live in memory, so a fold costs no sync, while the whole log is copied on to
    // IndexedDB after writes (a structured clone of every byte on the page's thread): there the
    // bound is small, a log file of about 100 KB. At kFoldFrames (a 527 KB file) each copy took
    // about 3 ms of the page's thread, several times a second while the bot played.
#if defined(__EMSCRIPTEN__)
    static constexpr int kMaxLogFrames = 24;
#else
    static constexpr int kMaxLogFrames = 1024;
#endif

    enum class Folding {
        Thread,        // a thread of the store's own writes the side file's values and folds
                       // the log (where threads exist)
        QuietMoments,  // no side file, sets committed directly; only useQuietMoment() and the
                       // kMaxLogFrames bound fold the log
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

    // Closes: the store's thread writes what is pending first, and the side file goes once the
    // store holds all of it (else it stays, for the next open).
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // The stored value, or def when the key was never set.
    int getInt(std::string_view key, int def) const;
    bool getBool(std::string_view key, bool def) const;
    bool has(std::string_view key) const;

    // Sets the value in memory and stores it before returning (see above: in the side file,
    // or committed directly).
    void setInt(std::string_view key, int value);
    void setBool(std::string_view key, bool value);

    // A moment the player does not feel (pause, death, the end of a run, the app going to
    // the background): writes the values that failed before (the store's thread does so for
    // the side file's, soon) and folds the log (on the store's thread where there is one,
    // else here and now, syncing).
    void useQuietMoment();
    // Waits until the store's thread has done what was asked of it so far: every value set
    // through the side file until now has been tried in the store (written, or failed and
    // reported), and every fold asked for has run (tests; at once without the thread).
    void settle();

    // Called on the calling thread after every write that is complete on the local disk (an
    // acknowledged set, whichever way it went; a value saved late; a fold at a quiet moment),
    // e.g. for copying the store to the browser's storage (IndexedDB). What the store's
    // thread does is not reported: it changes no value the caller does not have, and builds
    // without threads have none. Empty to stop.
    void setWriteObserver(std::function<void()> observer);

    // Keys whose latest value is not in the store file because writing it failed: written
    // directly and failed (kept in memory), or set through the side file and not written by
    // the thread's latest try (kept in the side file). 0 when all is saved or still on its way.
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
