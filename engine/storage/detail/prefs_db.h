// The SQLite side of Prefs: opens and validates one store file, loads its rows, writes one row
// per transaction or a batch of rows in one, and folds the write-ahead log back into the file.
// Used only by engine/storage.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng::detail {

enum class PrefKind : int { Int = 0, Bool = 1 };

struct PrefRow {
    std::string key;
    PrefKind kind = PrefKind::Int;
    int value = 0;
};

// One row of a batch, its key owned by the caller.
struct PrefWrite {
    std::string_view key;
    PrefKind kind = PrefKind::Int;
    int value = 0;
};

class PrefsDb final {
public:
    enum class Fault {
        None,         // opened
        Broken,       // the file is not a usable store: move it aside and start again
        Unavailable,  // the store cannot be reached at all (no file can be made here, ...)
    };
    struct Opened {
        std::unique_ptr<PrefsDb> db;  // set when fault is None
        Fault fault = Fault::None;
        std::string reason;  // what is wrong, when fault is not None
        int code = 0;        // the SQLite result code behind the fault, if any
        int sysErrno = 0;    // the errno behind it, if any
        std::vector<PrefRow> rows;
        int malformedRows = 0;   // rows skipped (wrong kind, type or range)
        bool readOnly = false;   // opened, but writes will fail
        bool noRoom = false;     // read-only because the disk is full (readOnly is set too)
        bool reindexed = false;  // a damaged index was rebuilt from the table's rows
        // Every value of the side file with a sequence number up to this one is in the store
        // (0 when none ever was; see writeBatch).
        std::uint64_t setsApplied = 0;
    };

    // Opens file, creating it (mode 0600) when missing, and loads every row. A store that can
    // be read but not written (a read-only folder, a full disk) opens read-only.
    static Opened open(const std::filesystem::path& file);
    // Another connection to a store open() has set up, for folding the log from another
    // thread; null when it cannot be opened. It never writes a value.
    static std::unique_ptr<PrefsDb> openFolder(const std::filesystem::path& file);
    // Another connection to a store open() has set up that writes batches (the side file's
    // thread); null when it cannot be opened.
    static std::unique_ptr<PrefsDb> openWriter(const std::filesystem::path& file);

    ~PrefsDb();
    PrefsDb(const PrefsDb&) = delete;
    PrefsDb& operator=(const PrefsDb&) = delete;

    // Inserts or updates one row, committed before returning. Returns an SQLite result code
    // (SQLITE_OK on success). Each key keeps its own prepared statement, made on its first
    // write: after that a write allocates nothing.
    int write(std::string_view key, PrefKind kind, int value);
    enum class Sync {
        Normal,  // the store's setting: synced when the log is folded
        Full,    // the log synced at the commit
    };
    // Inserts or updates rows and records setsApplied, all in one transaction, committed
    // before returning: the side file's values up to that sequence number are then in the
    // store. Returns an SQLite result code; nothing is changed when it is not SQLITE_OK.
    int writeBatch(std::span<const PrefWrite> rows, std::uint64_t setsApplied, Sync sync);

    enum class Fold {
        Passive,   // copy what can be copied without waiting for anyone
        Truncate,  // copy everything and cut the log file to zero bytes (frees disk space)
    };
    // Copies the log's pages into the store file (a checkpoint, which syncs both), then, once
    // all of it is there, starts the log over with a one-page write, so that the sync of the
    // log's new header happens here and not in the next write. SQLITE_OK when done.
    int fold(Fold how);
    // The two halves of fold(), for a caller that chooses the moment of the second:
    // copies the log's pages,
    struct LogState {
        int frames = 0;  // in the log
        int copied = 0;  // of them, now in the store file
        bool complete() const { return frames > 0 && copied >= frames; }
    };
    int checkpoint(Fold how, LogState* state);
    // and, after a complete passive checkpoint with no write since, starts the log over.
    int restartLog();
    // A full disk may be full of our own log: folds it and cuts it to zero bytes. True when
    // there was a log and it is gone.
    bool cutLog();
    // Frames in the log after the latest commit of this connection.
    int logFrames() const { return logFrames_.load(std::memory_order_relaxed); }
    // Called on the writing thread after each commit with the frames now in the log.
    void onCommit(std::function<void(int frames)> listener) { onCommit_ = std::move(listener); }
    // errno of the system call behind the latest failed write (0 when there was none).
    int systemErrno() const { return lastErrno_; }

    static constexpr int kReadOnly = 8;  // SQLITE_READONLY, for callers without sqlite3.h

    // Human-readable text of an SQLite result code.
    static std::string describe(int code);
    // The primary SQLite code (SQLITE_FULL, SQLITE_IOERR, ...) of a possibly extended one.
    static int primary(int code) { return code & 0xff; }
    // Whether a failure of one of our statements means the file's content is bad (the store
    // is to be moved aside), rather than the disk or the folder failing.
    static bool isContentFault(int code);
    // Whether a failure means there is no room to write (a full disk or quota, a file size
    // limit), given the system errno behind it.
    static bool isNoRoom(int code, int sysErrno);

private:
    struct Key {};  // only open() makes one

public:
    // Takes ownership of the handle. writable: the rows table exists and may be written.
    PrefsDb(Key, sqlite3* db, bool writable);

private:
    static int walHook(void* self, sqlite3* db, const char* name, int frames);
    sqlite3_stmt* statementFor(std::string_view key, int& rc);
    int upsert(std::string_view key, PrefKind kind, int value);
    sqlite3_stmt* fixed(sqlite3_stmt*& slot, const char* sql, int& rc);
    int rollBack(int rc);

    sqlite3* db_;
    bool writable_;
    std::map<std::string, sqlite3_stmt*, std::less<>> perKey_;
    sqlite3_stmt* begin_ = nullptr;  // the batch's statements, made on the first batch
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* setsApplied_ = nullptr;
    std::atomic<int> logFrames_{0};
    int lastErrno_ = 0;
    std::function<void(int)> onCommit_;
};

}  // namespace eng::detail
