#include "engine/storage/detail/prefs_db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sched.h>
#include <strings.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <span>

namespace eng::detail {
namespace {

namespace fs = std::filesystem;

static_assert(PrefsDb::kReadOnly == SQLITE_READONLY);

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Runs a statement whose rows are not needed.
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Another connection briefly holding a lock: our own log folding, or another process of ours.
// SQLite's own busy handler sleeps a whole millisecond at the first try; a fold holds the write
// lock for one page and one sync, so wait in short steps instead, for up to two seconds.
int busyWait(void*, int tries) {
    constexpr int kYields = 16;
    constexpr int kSleepUs = 100;
    constexpr int kMaxTries = kYields + 2'000'000 / kSleepUs;
    if (tries >= kMaxTries) return 0;
    if (tries < kYields) {
        sched_yield();
    } else {
        ::usleep(kSleepUs);
    }
    return 1;
}

// The log is cut back to this size when it starts over; it is folded long before it gets here
// (kFoldFrames in prefs.cpp), so only a log left by an older version or a lagging fold is cut.
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit=1048576";

constexpr const char* kUpsert =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
// Changes one stored row and changes it back in one transaction: the row ends as it was, but
// its page is written (SQLite skips rewriting a row with the same bytes), which starts a
// folded log over. Rows of a foreign kind are left alone: arithmetic would convert them.
constexpr const char* kRestartLog =
    "BEGIN IMMEDIATE;"
    "UPDATE prefs SET kind = kind + 2 WHERE rowid = "
    "(SELECT min(rowid) FROM prefs WHERE typeof(kind) = 'integer');"
    "UPDATE prefs SET kind = kind - 2 WHERE rowid = "
    "(SELECT min(rowid) FROM prefs WHERE typeof(kind) = 'integer');"
    "COMMIT";

int setUpConnection(sqlite3* d) {
    sqlite3_busy_handler(d, busyWait, nullptr);
    int rc = exec(d, "PRAGMA synchronous=NORMAL");
    if (rc == SQLITE_OK) rc = exec(d, kJournalSizeLimit);
    // Checkpoints are ours to run, off the writing path (the log hook below replaces SQLite's
    // automatic ones too; this says so for anyone reading the pragma back).
    if (rc == SQLITE_OK) rc = exec(d, "PRAGMA wal_autocheckpoint=0");
    return rc;
}

PrefsDb::Opened fail(PrefsDb::Fault fault, std::string reason) {
    PrefsDb::Opened o;
    o.fault = fault;
    o.reason = std::move(reason);
    return o;
}

// Not-a-database and corruption mean the file's content is bad, and so does a plain error
// from our own fixed statements (a header announcing an unsupported schema format, a schema
// SQLite cannot read). So does running out of memory or a value too big while opening: SQLite
// answers those when a damaged record claims more than it will allocate, and a settings store
// is far too small to reach either otherwise. Every other failure (I/O, locks, permissions on the
// folder) says nothing about the content, so the file must not be moved aside for it.
PrefsDb::Opened failWith(sqlite3* db, int rc, std::string_view doing) {
    std::string reason(doing);
    reason.append(": ").append(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    const int p = PrefsDb::primary(rc);
    const bool broken = PrefsDb::isContentFault(rc) || p == SQLITE_NOMEM || p == SQLITE_TOOBIG;
    PrefsDb::Opened o =
        fail(broken ? PrefsDb::Fault::Broken : PrefsDb::Fault::Unavailable, std::move(reason));
    o.code = rc;
    o.sysErrno = db ? sqlite3_system_errno(db) : 0;
    return o;
}

StmtHandle prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    return StmtHandle(s);
}

std::string columnText(sqlite3_stmt* s, int col) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// SQLite URIs need '%', '?' and '#' (and anything unusual) percent-encoded.
std::string fileUri(const fs::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) ||
            std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos) {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(kHex[c >> 4]);
            uri.push_back(kHex[c & 15]);
        }
    }
    return uri + "?immutable=1";
}

// SQLite's check report spans lines and opens with a header naming the database; a log line
// wants just the faults.
std::string oneLine(std::string text) {
    constexpr std::string_view kHeader = "*** in database main ***";
    if (text.starts_with(kHeader)) text.erase(0, kHeader.size());
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            if (!out.empty()) out += "; ";
        } else {
            out += c;
        }
    }
    return out;
}

bool createEmptyFile(const fs::path& file, std::string& reason) {
    int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) return true;  // appeared meanwhile: open it as it is
    if (fd < 0) {
        reason = std::string("cannot create: ") + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600);  // exact, whatever the umask
    ::close(fd);
    return true;
}

struct Column {
    const char* name;
    const char* type;
    bool notNull;
    bool primaryKey;
};
// docs/formats.md, "Settings store". SQLite reports notnull 0 for a TEXT primary key.
constexpr Column kColumns[] = {
    {"key", "TEXT", false, true},
    {"kind", "INTEGER", true, false},
    {"value", "INTEGER", true, false},
};
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value INTEGER NOT NULL)";
// How far the side file's values are in the store: one row, id 1.
constexpr Column kSetsColumns[] = {
    {"id", "INTEGER", false, true},
    {"applied", "INTEGER", true, false},
};
constexpr const char* kCreateSetsTable =
    "CREATE TABLE prefs_sets (id INTEGER PRIMARY KEY, applied INTEGER NOT NULL)";
constexpr const char* kReadSetsApplied = "SELECT applied FROM prefs_sets WHERE id = 1";
constexpr const char* kWriteSetsApplied =
    "INSERT INTO prefs_sets (id, applied) VALUES (1, ?1) "
    "ON CONFLICT (id) DO UPDATE SET applied = excluded.applied";

enum class Schema { Ours, Missing, Foreign, Wrong };

// Whether table has exactly the columns want (Missing when there is no such table).
Schema checkColumns(sqlite3* db, const char* table, std::span<const Column> want, int& rc) {
    StmtHandle s = prepare(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)", rc);
    if (rc != SQLITE_OK) return Schema::Wrong;
    sqlite3_bind_text(s.get(), 1, table, -1, SQLITE_STATIC);
    size_t n = 0;
    bool same = true;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        if (n < want.size()) {
            const Column& w = want[n];
            same = same && columnText(s.get(), 0) == w.name &&
                   strcasecmp(columnText(s.get(), 1).c_str(), w.type) == 0 &&
                   (sqlite3_column_int(s.get(), 2) != 0) == w.notNull &&
                   (sqlite3_column_int(s.get(), 3) != 0) == w.primaryKey;
        }
        ++n;
    }
    if (rc != SQLITE_DONE) return Schema::Wrong;
    rc = SQLITE_OK;
    if (n == 0) return Schema::Missing;
    return same && n == want.size() ? Schema::Ours : Schema::Wrong;
}

Schema checkSchema(sqlite3* db, int& rc) {
    const Schema prefs = checkColumns(db, "prefs", kColumns, rc);
    if (prefs != Schema::Missing) return prefs;
    StmtHandle t = prepare(db,
                           "SELECT count(*) FROM sqlite_schema WHERE type IN ('table', 'view') "
                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name != 'prefs_sets'",
                           rc);
    if (rc != SQLITE_OK) return Schema::Wrong;
    rc = sqlite3_step(t.get());
    if (rc != SQLITE_ROW) return Schema::Wrong;
    rc = SQLITE_OK;
    return sqlite3_column_int(t.get(), 0) == 0 ? Schema::Missing : Schema::Foreign;
}

// The side file's mark (0 when there is none, or none that reads as one). A writable store
// gets the table when it lacks it; one a foreign hand changed is made again, as it holds
// nothing but the mark.
int prepareSetsApplied(sqlite3* db, bool writable, std::uint64_t& applied) {
    applied = 0;
    int rc = SQLITE_OK;
    const Schema sets = checkColumns(db, "prefs_sets", kSetsColumns, rc);
    if (rc != SQLITE_OK) return rc;
    if (sets != Schema::Ours) {
        if (!writable) return SQLITE_OK;
        rc = exec(db, sets == Schema::Wrong ? "BEGIN; DROP TABLE prefs_sets; " : "BEGIN;");
        if (rc == SQLITE_OK) rc = exec(db, kCreateSetsTable);
        if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
        if (rc != SQLITE_OK && sqlite3_get_autocommit(db) == 0) exec(db, "ROLLBACK");
        return rc;
    }
    StmtHandle s = prepare(db, kReadSetsApplied, rc);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW && sqlite3_column_type(s.get(), 0) == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(s.get(), 0);
        applied = v > 0 ? static_cast<std::uint64_t>(v) : 0;
    }
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads every row; rows a foreign hand could have put there (text values, kinds we do not
// know, numbers beyond 32 bits) are skipped and counted rather than misread.
int loadRows(sqlite3* db, PrefsDb::Opened& out) {
    int rc = SQLITE_OK;
    StmtHandle s = prepare(db, "SELECT key, kind, value FROM prefs", rc);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        sqlite3_stmt* r = s.get();
        const sqlite3_int64 kind = sqlite3_column_int64(r, 1);
        const sqlite3_int64 value = sqlite3_column_int64(r, 2);
        const bool ok = sqlite3_column_type(r, 0) == SQLITE_TEXT &&
                        sqlite3_column_type(r, 1) == SQLITE_INTEGER &&
                        sqlite3_column_type(r, 2) == SQLITE_INTEGER && (kind == 0 || kind == 1) &&
                        value >= INT_MIN && value <= INT_MAX;
        if (!ok) {
            ++out.malformedRows;
            continue;
        }
        out.rows.push_back(
            {columnText(r, 0), static_cast<PrefKind>(kind), static_cast<int>(value)});
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Everything after the connection exists: journal, integrity, schema, rows, statement.
// fileWritable: the file's own permissions let us write it. writable: set when the rows may be
// written through this connection.
PrefsDb::Opened configure(sqlite3* d, bool immutable, bool fileWritable, bool& writable) {
    sqlite3_busy_handler(d, busyWait, nullptr);
    writable = false;

    int rc = SQLITE_OK;
    // The full check, not quick_check: an index that lost rows passes the quick one, and an
    // upsert through it would then add a second row for a key that is already stored.
    const auto check = [&](std::string& verdict) {
        StmtHandle stmt = prepare(d, "PRAGMA integrity_check(1)", rc);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW) return false;
        verdict = columnText(stmt.get(), 0);
        return true;
    };
    std::string verdict;
    if (!check(verdict)) return failWith(d, rc, "cannot check the file");
    // Asked only after the check has read the header: a header announcing a newer write format
    // makes SQLite keep the file read-only, which it tells only once it has looked.
    const bool readOnly = immutable || sqlite3_db_readonly(d, "main") == 1;
    if (readOnly && !immutable && fileWritable) {
        return fail(PrefsDb::Fault::Broken,
                    "a file format this program cannot write (header write version)");
    }
    Schema schema = checkSchema(d, rc);
    bool reindexed = false;
    if (verdict != "ok") {
        // In our own store the rows may be fine while an index is not: rebuilding the indexes
        // keeps the player's values. Any other damaged file is left as it is.
        if (schema == Schema::Ours && !readOnly && exec(d, "REINDEX") == SQLITE_OK) {
            std::string after;
            reindexed = check(after) && after == "ok";
        }
        if (!reindexed)
            return fail(PrefsDb::Fault::Broken,
                        "integrity check failed (" + oneLine(verdict) + ")");
    }
    switch (schema) {
        case Schema::Ours: break;
        case Schema::Missing:  // an empty database, e.g. a store whose first open was cut short
            break;
        case Schema::Foreign:
            return fail(PrefsDb::Fault::Broken, "a foreign database (no prefs table)");
        case Schema::Wrong:
            if (rc != SQLITE_OK) return failWith(d, rc, "cannot read the schema");
            return fail(PrefsDb::Fault::Broken, "the prefs table has an unexpected schema");
    }

    // Only now that the file is known to be ours may it be changed.
    if (!immutable) {
        StmtHandle journal = prepare(d, "PRAGMA journal_mode=WAL", rc);
        if (rc == SQLITE_OK) rc = sqlite3_step(journal.get());
        if (rc != SQLITE_ROW) return failWith(d, rc, "cannot set the WAL journal");
        const std::string mode = columnText(journal.get(), 0);
        if (mode != "wal" && !readOnly) {
            return fail(PrefsDb::Fault::Unavailable, "journal mode " + mode + " instead of wal");
        }
        rc = setUpConnection(d);
        if (rc != SQLITE_OK) return failWith(d, rc, "cannot set up the journal");
    }
    // A read-only empty store stays empty; its writes fail and are reported.
    if (schema == Schema::Missing && !readOnly) {
        rc = exec(d, kCreateTable);
        if (rc != SQLITE_OK) return failWith(d, rc, "cannot create the prefs table");
        schema = Schema::Ours;
    }

    PrefsDb::Opened out;
    if (schema == Schema::Ours) {
        rc = loadRows(d, out);
        if (rc != SQLITE_OK) return failWith(d, rc, "cannot read the values");
        StmtHandle upsert = prepare(d, kUpsert, rc);
        if (rc != SQLITE_OK) return failWith(d, rc, "cannot prepare the write");
        rc = prepareSetsApplied(d, !readOnly, out.setsApplied);
        if (rc != SQLITE_OK) return failWith(d, rc, "cannot read the side file's mark");
        writable = !readOnly;
    }
    out.readOnly = readOnly;
    out.reindexed = reindexed;
    return out;
}

}  // namespace

PrefsDb::Opened PrefsDb::open(const fs::path& file) {
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    if (fs::exists(st) && !fs::is_regular_file(st))
        return fail(Fault::Broken, "not a regular file");
    // What this open adds to the folder, to be taken away again if it ends up reading only.
    std::vector<fs::path> made;
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file.string() + suffix;
        if (!fs::exists(fs::symlink_status(side, ec))) made.push_back(std::move(side));
    }
    if (!fs::exists(st)) {
        std::string reason;
        if (!createEmptyFile(file, reason)) return fail(Fault::Unavailable, std::move(reason));
        made.push_back(file);
    }

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK && ::access(file.c_str(), R_OK) != 0) {
        return fail(Fault::Broken, std::string("unreadable: ") + std::strerror(errno));
    }
    if (rc != SQLITE_OK) return failWith(db.get(), rc, "cannot open");

    bool writable = false;
    Opened opened = configure(db.get(), false, ::access(file.c_str(), W_OK) == 0, writable);
    if (opened.fault == Fault::None) {
        opened.db = std::make_unique<PrefsDb>(Key{}, db.release(), writable);
        return opened;
    }
    const int p = primary(opened.code);
    const bool noRoom = isNoRoom(opened.code, opened.sysErrno);
    if (opened.fault != Fault::Unavailable ||
        (p != SQLITE_CANTOPEN && p != SQLITE_READONLY && !noRoom))
        return opened;
    db.reset();

    // A WAL store in a folder we may not write to, or on a full disk, cannot make its -shm
    // file; reading it as an immutable file still gives the player their values (writes then
    // fail and are reported). A store that was never folded keeps its newest values in the
    // log, which such a read does not see: they stay on disk, untouched, for the next start.
    for (const fs::path& side : made) {
        if (side != file || fs::file_size(side, ec) == 0) fs::remove(side, ec);
    }
    if (!fs::exists(file, ec)) {
        Opened empty;
        empty.readOnly = true;
        empty.noRoom = noRoom;
        return empty;  // a store that could not even be started: nothing to read
    }
    raw = nullptr;
    rc = sqlite3_open_v2(fileUri(file).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                         nullptr);
    DbHandle ro(raw);
    if (rc != SQLITE_OK) return opened;
    Opened fallback = configure(ro.get(), true, false, writable);
    if (fallback.fault != Fault::None) return opened;
    fallback.db = std::make_unique<PrefsDb>(Key{}, ro.release(), false);
    fallback.noRoom = noRoom;
    return fallback;
}

std::unique_ptr<PrefsDb> PrefsDb::openFolder(const fs::path& file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK || setUpConnection(db.get()) != SQLITE_OK) return nullptr;
    return std::make_unique<PrefsDb>(Key{}, db.release(), false);
}

std::unique_ptr<PrefsDb> PrefsDb::openWriter(const fs::path& file) {
    std::unique_ptr<PrefsDb> db = openFolder(file);
    if (db) db->writable_ = true;
    return db;
}

PrefsDb::PrefsDb(Key, sqlite3* db, bool writable) : db_(db), writable_(writable) {
    sqlite3_wal_hook(db_, walHook, this);
}

PrefsDb::~PrefsDb() {
    for (auto& [key, stmt] : perKey_) sqlite3_finalize(stmt);
    for (sqlite3_stmt* stmt : {begin_, commit_, setsApplied_}) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
}

int PrefsDb::walHook(void* self, sqlite3*, const char*, int frames) {
    auto* db = static_cast<PrefsDb*>(self);
    db->logFrames_.store(frames, std::memory_order_relaxed);
    if (db->onCommit_) db->onCommit_(frames);
    return SQLITE_OK;
}

sqlite3_stmt* PrefsDb::statementFor(std::string_view key, int& rc) {
    rc = SQLITE_OK;
    if (auto it = perKey_.find(key); it != perKey_.end()) return it->second;
    StmtHandle s = prepare(db_, kUpsert, rc);
    if (rc != SQLITE_OK) return nullptr;
    // Bound once for good: the key is the one thing that never changes between its writes.
    rc = sqlite3_bind_text(s.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) return nullptr;
    return perKey_.emplace(std::string(key), s.release()).first->second;
}

// Runs one key's upsert inside whatever transaction is open.
int PrefsDb::upsert(std::string_view key, PrefKind kind, int value) {
    if (key.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
    int rc = SQLITE_OK;
    sqlite3_stmt* s = statementFor(key, rc);
    if (s == nullptr) return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    sqlite3_bind_int(s, 2, static_cast<int>(kind));
    sqlite3_bind_int(s, 3, value);
    rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) lastErrno_ = sqlite3_system_errno(db_);
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A failed commit normally rolls itself back; make sure no transaction stays open, or every
// later write would join it and never be committed.
int PrefsDb::rollBack(int rc) {
    if (sqlite3_get_autocommit(db_) == 0) exec(db_, "ROLLBACK");
    return rc == SQLITE_OK ? SQLITE_ERROR : rc;
}

int PrefsDb::write(std::string_view key, PrefKind kind, int value) {
    if (!writable_) return SQLITE_READONLY;
    const int rc = upsert(key, kind, value);
    if (rc != SQLITE_OK) return rollBack(rc);
    lastErrno_ = 0;
    return SQLITE_OK;
}

sqlite3_stmt* PrefsDb::fixed(sqlite3_stmt*& slot, const char* sql, int& rc) {
    rc = SQLITE_OK;
    if (slot == nullptr) slot = prepare(db_, sql, rc).release();
    return slot;
}

int PrefsDb::writeBatch(std::span<const PrefWrite> rows, std::uint64_t setsApplied, Sync sync) {
    if (!writable_) return SQLITE_READONLY;
    int rc = SQLITE_OK;
    const auto step = [&](sqlite3_stmt* s) {
        if (s == nullptr) return rc == SQLITE_OK ? SQLITE_ERROR : rc;
        const int r = sqlite3_step(s);
        if (r != SQLITE_DONE) lastErrno_ = sqlite3_system_errno(db_);
        sqlite3_reset(s);
        return r == SQLITE_DONE ? SQLITE_OK : r;
    };
    if (sync == Sync::Full) exec(db_, "PRAGMA synchronous=FULL");
    rc = step(fixed(begin_, "BEGIN IMMEDIATE", rc));
    for (std::size_t i = 0; rc == SQLITE_OK && i < rows.size(); ++i)
        rc = upsert(rows[i].key, rows[i].kind, rows[i].value);
    if (rc == SQLITE_OK) {
        sqlite3_stmt* mark = fixed(setsApplied_, kWriteSetsApplied, rc);
        if (mark != nullptr) sqlite3_bind_int64(mark, 1, static_cast<sqlite3_int64>(setsApplied));
        rc = step(mark);
    }
    if (rc == SQLITE_OK) rc = step(fixed(commit_, "COMMIT", rc));
    if (sync == Sync::Full) exec(db_, "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) return rollBack(rc);
    lastErrno_ = 0;
    return SQLITE_OK;
}

bool PrefsDb::cutLog() {
    const char* name = sqlite3_db_filename(db_, "main");
    if (name == nullptr || *name == '\0') return false;
    std::error_code ec;
    const auto size = fs::file_size(std::string(name) + "-wal", ec);
    if (ec || size == 0) return false;
    return fold(Fold::Truncate) == SQLITE_OK;
}

int PrefsDb::checkpoint(Fold how, LogState* state) {
    LogState st;
    const int rc = sqlite3_wal_checkpoint_v2(
        db_, "main", how == Fold::Truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE,
        &st.frames, &st.copied);
    if (rc == SQLITE_OK && how == Fold::Truncate) logFrames_.store(0, std::memory_order_relaxed);
    if (state != nullptr) *state = st;
    return rc;
}

int PrefsDb::restartLog() {
    const int rc = exec(db_, kRestartLog);
    if (rc != SQLITE_OK && sqlite3_get_autocommit(db_) == 0) exec(db_, "ROLLBACK");
    return rc;
}

int PrefsDb::fold(Fold how) {
    // Writes that land while the pages are being copied leave the log not quite folded; the
    // next pass copies only those, so it is short and usually catches up.
    constexpr int kPasses = 4;
    for (int pass = 0; pass < kPasses; ++pass) {
        LogState st;
        const int rc = checkpoint(how, &st);
        if (rc != SQLITE_OK || how == Fold::Truncate || st.frames <= 0) return rc;
        if (st.complete()) return restartLog();
    }
    return SQLITE_BUSY;  // tried again with the next request
}

std::string PrefsDb::describe(int code) { return sqlite3_errstr(code); }

bool PrefsDb::isNoRoom(int code, int sysErrno) {
    const int p = primary(code);
    if (p == SQLITE_FULL) return true;
    return p == SQLITE_IOERR && (sysErrno == ENOSPC || sysErrno == EDQUOT || sysErrno == EFBIG);
}

bool PrefsDb::isContentFault(int code) {
    const int p = primary(code);
    return p == SQLITE_NOTADB || p == SQLITE_CORRUPT || p == SQLITE_ERROR;
}

}  // namespace eng::detail
