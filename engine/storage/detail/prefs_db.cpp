#include "engine/storage/detail/prefs_db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

namespace eng::detail {
namespace {

namespace fs = std::filesystem;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

constexpr int kBusyTimeoutMs = 2000;  // another process of ours briefly holding the write lock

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
    return o;
}

StmtHandle prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    return StmtHandle(s);
}

// Runs a statement whose rows are not needed.
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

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

enum class Schema { Ours, Missing, Foreign, Wrong };

Schema checkSchema(sqlite3* db, int& rc) {
    StmtHandle s =
        prepare(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')", rc);
    if (rc != SQLITE_OK) return Schema::Wrong;
    size_t n = 0;
    bool same = true;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        if (n < std::size(kColumns)) {
            const Column& want = kColumns[n];
            same = same && columnText(s.get(), 0) == want.name &&
                   strcasecmp(columnText(s.get(), 1).c_str(), want.type) == 0 &&
                   (sqlite3_column_int(s.get(), 2) != 0) == want.notNull &&
                   (sqlite3_column_int(s.get(), 3) != 0) == want.primaryKey;
        }
        ++n;
    }
    if (rc != SQLITE_DONE) return Schema::Wrong;
    rc = SQLITE_OK;
    if (n == 0) {
        StmtHandle t = prepare(db,
                               "SELECT count(*) FROM sqlite_schema WHERE type IN ('table', 'view') "
                               "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                               rc);
        if (rc != SQLITE_OK) return Schema::Wrong;
        rc = sqlite3_step(t.get());
        if (rc != SQLITE_ROW) return Schema::Wrong;
        rc = SQLITE_OK;
        return sqlite3_column_int(t.get(), 0) == 0 ? Schema::Missing : Schema::Foreign;
    }
    return same && n == std::size(kColumns) ? Schema::Ours : Schema::Wrong;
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
// fileWritable: the file's own permissions let us write it.
PrefsDb::Opened configure(sqlite3* d, bool immutable, bool fileWritable, StmtHandle& upsert) {
    sqlite3_busy_timeout(d, kBusyTimeoutMs);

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
        rc = exec(d, "PRAGMA synchronous=NORMAL");
        if (rc != SQLITE_OK) return failWith(d, rc, "cannot set synchronous=NORMAL");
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
        upsert =
            prepare(d, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", rc);
        if (rc != SQLITE_OK) return failWith(d, rc, "cannot prepare the write");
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
    if (!fs::exists(st)) {
        std::string reason;
        if (!createEmptyFile(file, reason)) return fail(Fault::Unavailable, std::move(reason));
    }

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK && ::access(file.c_str(), R_OK) != 0) {
        return fail(Fault::Broken, std::string("unreadable: ") + std::strerror(errno));
    }
    if (rc != SQLITE_OK) return failWith(db.get(), rc, "cannot open");

    StmtHandle upsert;
    Opened opened = configure(db.get(), false, ::access(file.c_str(), W_OK) == 0, upsert);
    if (opened.fault == Fault::None)
        opened.db = std::make_unique<PrefsDb>(Key{}, db.release(), upsert.release());
    const int p = primary(opened.code);
    if (opened.fault != Fault::Unavailable || (p != SQLITE_CANTOPEN && p != SQLITE_READONLY))
        return opened;
    db.reset();

    // A WAL store in a folder we may not write to cannot make its -shm file; reading it as an
    // immutable file still gives the player their values (writes then fail and are reported).
    raw = nullptr;
    rc = sqlite3_open_v2(fileUri(file).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                         nullptr);
    DbHandle ro(raw);
    if (rc != SQLITE_OK) return opened;
    upsert.reset();
    Opened fallback = configure(ro.get(), true, false, upsert);
    if (fallback.fault != Fault::None) return opened;
    fallback.db = std::make_unique<PrefsDb>(Key{}, ro.release(), upsert.release());
    return fallback;
}

PrefsDb::~PrefsDb() {
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
}

int PrefsDb::write(std::string_view key, PrefKind kind, int value) {
    if (upsert_ == nullptr) return SQLITE_READONLY;
    if (key.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
    sqlite3_bind_int(upsert_, 3, value);
    int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc == SQLITE_DONE) return SQLITE_OK;
    // A failed commit normally rolls itself back; make sure no transaction stays open, or
    // every later write would join it and never be committed.
    if (sqlite3_get_autocommit(db_) == 0) exec(db_, "ROLLBACK");
    return rc == SQLITE_OK ? SQLITE_ERROR : rc;
}

std::string PrefsDb::describe(int code) { return sqlite3_errstr(code); }

bool PrefsDb::isContentFault(int code) {
    const int p = primary(code);
    return p == SQLITE_NOTADB || p == SQLITE_CORRUPT || p == SQLITE_ERROR;
}

}  // namespace eng::detail
