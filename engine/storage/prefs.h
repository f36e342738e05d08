// Prefs: the persistent settings store, integers and booleans by key, read with a default.
//
// Promises:
//  - Every set is committed to disk in its own transaction before it returns, so a process
//    killed right after a set keeps the value (SQLite, WAL journal, synchronous=NORMAL; the
//    file layout is in docs/formats.md, "Settings store").
//  - Reads never touch the disk: values are loaded once at open and kept in memory.
//  - Kinds mix freely: getInt on a boolean reads 0 or 1; getBool on an integer reads
//    "non-zero". A set replaces both the value and its kind.
//  - Nothing here crashes or throws on bad files: a corrupt, foreign or unreadable store is
//    moved aside (prefs.sqlite3.broken-<UTC timestamp>) with one warning and replaced by a
//    fresh one; a failed write (disk full, read-only place) is logged once per kind of
//    failure, the in-memory value still changes, and the value is written again with the next
//    set that succeeds.
//  - With UPDRAFT_PREFS_TRACE=1 in the environment (read at open), every write of a store on
//    disk is reported on stderr: "PREFS: write key=value" before the commit starts and
//    "PREFS: set key=value" after it has returned, values as integers (booleans 0 or 1). A
//    "set" line is only printed for a write that is on disk; kill tests check against them.
// Threading: not thread-safe; use it from the main thread only.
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
    // Opens (or creates) dir/prefs.sqlite3. Missing directories are created with mode 0700,
    // a new file with mode 0600. Fails only when no store can be opened or created there
    // (e.g. the directory cannot be created); callers may then go on with inMemory().
    static Result<std::unique_ptr<Prefs>> open(const std::filesystem::path& dir);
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

    // Called after each set whose value reached the file (not for a failed write, never for an
    // in-memory store), e.g. to copy the file on to the browser's storage; empty = none.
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
