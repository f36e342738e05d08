// The SQLite side of Prefs: opens and validates one store file, loads its rows, writes one row
// per transaction. Used only by engine/storage.
#pragma once

#include <filesystem>
#include <memory>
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
        std::vector<PrefRow> rows;
        int malformedRows = 0;   // rows skipped (wrong kind, type or range)
        bool readOnly = false;   // opened, but writes will fail
        bool reindexed = false;  // a damaged index was rebuilt from the table's rows
    };

    // Opens file, creating it (mode 0600) when missing, and loads every row.
    static Opened open(const std::filesystem::path& file);

    ~PrefsDb();
    PrefsDb(const PrefsDb&) = delete;
    PrefsDb& operator=(const PrefsDb&) = delete;

    // Inserts or replaces one row, committed before returning. Returns an SQLite result code
    // (SQLITE_OK on success).
    int write(std::string_view key, PrefKind kind, int value);

    // Human-readable text of an SQLite result code.
    static std::string describe(int code);
    // The primary SQLite code (SQLITE_FULL, SQLITE_IOERR, ...) of a possibly extended one.
    static int primary(int code) { return code & 0xff; }
    // Whether a failure of one of our statements means the file's content is bad (the store
    // is to be moved aside), rather than the disk or the folder failing.
    static bool isContentFault(int code);

private:
    struct Key {};  // only open() makes one

public:
    // Takes ownership of both handles.
    PrefsDb(Key, sqlite3* db, sqlite3_stmt* upsert) : db_(db), upsert_(upsert) {}

private:
    sqlite3* db_;
    sqlite3_stmt* upsert_;
};

}  // namespace eng::detail
