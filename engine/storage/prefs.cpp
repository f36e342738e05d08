#include "engine/storage/prefs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/detail/log_folder.h"
#include "engine/storage/detail/prefs_db.h"
#include "engine/storage/detail/sqlite_heap.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using detail::PrefKind;
using detail::PrefsDb;

constexpr std::string_view kTag = "Prefs";
constexpr const char* kFileName = "prefs.sqlite3";

// Creates every missing folder of dir with mode 0700: settings are the player's own. err: the
// errno of a failed mkdir.
Result<void> ensureDir(const fs::path& dir, int& err) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return {};
    if (fs::exists(dir, ec)) return makeError(kTag, dir.string(), "exists and is not a directory");
    fs::path built;
    for (const fs::path& part : dir) {
        built /= part;
        if (fs::is_directory(built, ec)) continue;
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
            err = errno;
            return makeError(kTag, built.string(),
                             std::string("cannot create directory: ") + std::strerror(errno));
        }
        ::chmod(built.c_str(), 0700);
    }
    return {};
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Renames file (and its WAL, which belongs to it) to file.broken-<stamp>[-n]; drops the -shm
// index, which is rebuilt from nothing. Returns the new name of the file.
Result<fs::path> moveAside(const fs::path& file) {
    std::error_code ec;
    const std::string base = file.string() + ".broken-" + utcStamp();
    fs::path target = base;
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(file, target, ec);
    if (ec)
        return makeError(kTag, file.string(),
                         "cannot move the broken store aside: " + ec.message());
    const fs::path wal = file.string() + "-wal";
    if (fs::exists(fs::symlink_status(wal, ec))) fs::rename(wal, target.string() + "-wal", ec);
    fs::remove(file.string() + "-shm", ec);
    return target;
}

// UPDRAFT_PREFS_TRACE=1 reports every write on stderr, for the kill tests that check what
// survives a crash: "PREFS: write key=value" before the commit starts, "PREFS: set key=value"
// once it has returned. One write(2) per line, so a killed process leaves whole lines only.
bool traceEnabled() {
    const char* env = std::getenv("UPDRAFT_PREFS_TRACE");
    return env != nullptr && env[0] != '\0' && std::strcmp(env, "0") != 0;
}

void traceLine(std::string_view what, std::string_view key, int value) {
    std::string line = "PREFS: ";
    line.append(what)
        .append(" ")
        .append(key)
        .append("=")
        .append(std::to_string(value))
        .append("\n");
    for (std::string_view rest = line; !rest.empty();) {
        const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

struct Prefs::Impl {
    struct Value {
        PrefKind kind = PrefKind::Int;
        int value = 0;
    };

    ~Impl() {
        if (!db || readOnly) return;  // read-only: said at open that nothing is kept
        stopFolding();                // its fold finishes first
        if (!unsaved.empty()) saveUnsaved();
        if (!unsaved.empty()) {
            log::warn(kTag, file.string() + ": " +
                                log::format("%d", static_cast<int>(unsaved.size())) +
                                " value(s) could not be saved before closing (" + lastFault +
                                "); the store keeps the values saved before");
        }
    }

    fs::path file;
    std::map<std::string, Value, std::less<>> values;
    std::unique_ptr<PrefsDb> db;                // null for an in-memory store
    std::unique_ptr<detail::LogFolder> folder;  // null without the folding thread
    std::set<std::string, std::less<>> unsaved;
    std::set<int> reportedFaults;  // primary SQLite codes already logged
    std::string lastFault;         // what the latest failed write met
    std::function<void()> saved;   // setWriteObserver()
    bool noRoom = false;           // writes are failing for lack of room; said once
    bool readOnly = false;         // opened read-only: no write can work
    bool threaded = false;         // Folding::Thread asked for
    bool tracing = false;          // UPDRAFT_PREFS_TRACE

    const Value* find(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }

    void set(std::string_view key, PrefKind kind, int value) {
        auto it = values.find(key);
        if (it == values.end()) it = values.emplace(std::string(key), Value{}).first;
        it->second = {kind, value};
        if (!db) {
            if (!file.empty()) unsaved.insert(it->first);  // a store that could not be read
            return;
        }
        if (!save(it->first, it->second)) {
            unsaved.insert(it->first);
            return;
        }
        if (auto u = unsaved.find(key); u != unsaved.end()) unsaved.erase(u);
        // The disk takes writes again: bring back the values that failed before.
        if (!unsaved.empty()) saveUnsaved();
        written();
        if (db->logFrames() >= kMaxLogFrames) {
            // No quiet moment for far too long, or writes faster than the thread can fold:
            // bound the log here, at the cost of a stall.
            if (folder) folder->settle();
            fold();
        }
    }

    // Writes every value that failed before, stopping at the first that fails again. A save
    // may replace a broken store and rewrite `unsaved`, so walk a copy.
    void saveUnsaved() {
        const std::vector<std::string> pending(unsaved.begin(), unsaved.end());
        for (const std::string& k : pending) {
            const Value* v = find(k);
            if (v != nullptr && !save(k, *v)) break;
            unsaved.erase(k);
        }
    }

    void written() const {
        if (saved) saved();
    }

    // Folds the log here and now (no folding thread, or a quiet moment without one).
    void fold() {
        if (db->fold(PrefsDb::Fold::Passive) == 0) written();
    }

    bool save(const std::string& key, const Value& v) {
        if (tracing) traceLine("write", key, v.value);
        int rc = db->write(key, v.kind, v.value);
        if (rc == 0) return acknowledged(key, v);
        if (PrefsDb::isContentFault(rc) && replaceBrokenStore(rc)) {
            if (!unsaved.contains(key)) return acknowledged(key, v);
            rc = db->write(key, v.kind, v.value);
            if (rc == 0) return acknowledged(key, v);
        }
        int err = db->systemErrno();
        if (PrefsDb::isNoRoom(rc, err) && makeRoom()) {
            rc = db->write(key, v.kind, v.value);
            if (rc == 0) return acknowledged(key, v);
            err = db->systemErrno();
        }
        if (tracing) traceLine("unsaved", key, v.value);
        lastFault = describe(rc, err);
        if (PrefsDb::isNoRoom(rc, err)) {
            if (!noRoom) {
                log::warn(kTag, file.string() + ": no room to save (" + lastFault +
                                    "): progress is not being saved; the values are kept in "
                                    "memory and saved as soon as there is room");
            }
            noRoom = true;
        } else if (reportedFaults.insert(PrefsDb::primary(rc)).second) {
            log::warn(kTag,
                      file.string() + ": cannot save \"" + key + "\": " + lastFault +
                          "; the value is kept in memory and saved with the next write that works"
                          " (further failures of this kind are not logged)");
        }
        return false;
    }

    static std::string describe(int rc, int err) {
        std::string text = PrefsDb::describe(rc);
        if (err != 0) text.append(": ").append(std::strerror(err));
        return text;
    }

    // A full disk may be full of our own log: fold it into the store file and cut it to zero
    // bytes. True when there was a log to cut and it is gone.
    bool makeRoom() {
        std::error_code ec;
        const auto size = fs::file_size(file.string() + "-wal", ec);
        if (ec || size == 0) return false;
        if (folder) folder->settle();
        return db->fold(PrefsDb::Fold::Truncate) == 0;
    }

    bool acknowledged(const std::string& key, const Value& v) {
        if (tracing) traceLine("set", key, v.value);
        if (noRoom) {
            noRoom = false;
            log::warn(kTag, file.string() + ": there is room again; progress is being saved");
        }
        return true;
    }

    // The open-time check does not read every page, so a damaged store can first show itself
    // on a write, and would then refuse every later one. Treat it as a store found broken at
    // open: move it aside, start a fresh one, and write every value held in memory into it.
    // False (the old store kept) when the fresh store cannot be made.
    bool replaceBrokenStore(int rc) {
        stopFolding();
        db.reset();
        Result<fs::path> aside = moveAside(file);
        if (!aside) {
            log::warn(kTag, aside.error().message);
            db = std::move(PrefsDb::open(file).db);
            if (db) startFolding();
            return false;
        }
        PrefsDb::Opened fresh = PrefsDb::open(file);
        if (fresh.fault != PrefsDb::Fault::None || fresh.readOnly) {
            log::warn(kTag,
                      file.string() + ": cannot start a fresh store: " +
                          (fresh.readOnly ? std::string("it opens read-only") : fresh.reason));
            if (fresh.db) db = std::move(fresh.db);
            return false;
        }
        db = std::move(fresh.db);
        log::warn(kTag,
                  file.string() + ": " + PrefsDb::describe(rc) + " on writing; moved aside to " +
                      aside->filename().string() + ", starting a fresh store with the " +
                      log::format("%d", static_cast<int>(values.size())) + " value(s) in memory");
        for (const auto& [k, v] : values) {
            if (db->write(k, v.kind, v.value) == 0) {
                unsaved.erase(k);
            } else {
                unsaved.insert(k);
            }
        }
        startFolding();
        return true;
    }

    void stopFolding() {
        if (db) db->onCommit({});
        folder.reset();
    }

    void startFolding() {
        if (threaded) folder = detail::LogFolder::start(file);
        detail::LogFolder* f = folder.get();
        if (f == nullptr) return;
        db->onCommit([f](int frames) {
            f->noteCommit();
            if (frames >= kFoldFrames) f->request();
        });
    }
};

Prefs::Prefs(Key, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Prefs::~Prefs() = default;

Result<std::unique_ptr<Prefs>> Prefs::open(const fs::path& dir, Folding folding) {
    detail::useSqliteHeap();
    const fs::path file = dir / kFileName;
    int dirErrno = 0;
    if (Result<void> made = ensureDir(dir, dirErrno); !made) {
        if (dirErrno != ENOSPC && dirErrno != EDQUOT && dirErrno != EROFS) return made.error();
        // No folder, so no saves to read: play on with values kept in memory.
        std::string_view why = made.error().message;
        if (why.starts_with(kTag)) why.remove_prefix(kTag.size() + 2);  // the log says "Prefs"
        log::warn(kTag, std::string(why) +
                            ": playing without saves; progress will not be kept this session");
        auto impl = std::make_unique<Impl>();
        impl->file = file;
        impl->readOnly = true;
        return std::make_unique<Prefs>(Key{}, std::move(impl));
    }

    PrefsDb::Opened opened = PrefsDb::open(file);
    if (opened.fault == PrefsDb::Fault::Broken) {
        Result<fs::path> aside = moveAside(file);
        if (!aside) return aside.error();
        log::warn(kTag, file.string() + ": " + opened.reason + "; moved aside to " +
                            aside->filename().string() + ", starting a fresh store");
        opened = PrefsDb::open(file);
    }
    if (opened.fault != PrefsDb::Fault::None) return makeError(kTag, file.string(), opened.reason);

    if (opened.malformedRows > 0) {
        log::warn(kTag, file.string() + ": " + log::format("%d", opened.malformedRows) +
                            " malformed row(s) ignored; those keys read their defaults");
    }
    if (opened.reindexed)
        log::warn(kTag, file.string() + ": a damaged index was rebuilt from the stored rows");
    if (opened.noRoom) {
        log::warn(kTag, file.string() +
                            ": the disk is full: playing with the saves as they are; progress "
                            "will not be kept this session");
    } else if (opened.readOnly) {
        log::warn(kTag, file.string() + ": opened read-only; changes will not be saved");
    }

    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->tracing = traceEnabled();
    impl->threaded = folding == Folding::Thread;
    for (detail::PrefRow& row : opened.rows)
        impl->values[std::move(row.key)] = {row.kind, row.value};
    if (opened.db && !opened.readOnly) {
        impl->db = std::move(opened.db);
        // A log left by a session that was killed, or by an older version, is folded now,
        // while nobody plays (a fold that fails, e.g. on a full disk, leaves it as it is).
        impl->db->fold(PrefsDb::Fold::Passive);
        impl->startFolding();
    } else {
        // Read-only (or nothing could be read at all): values live in memory, and the one
        // warning above stands for every write that cannot be made.
        impl->db = std::move(opened.db);
        impl->reportedFaults.insert(PrefsDb::kReadOnly);
        impl->noRoom = opened.noRoom;
        impl->readOnly = true;
    }
    log::debug(kTag, file.string() + ": " +
                         log::format("%d", static_cast<int>(impl->values.size())) + " value(s)");
    return std::make_unique<Prefs>(Key{}, std::move(impl));
}

std::unique_ptr<Prefs> Prefs::inMemory() {
    return std::make_unique<Prefs>(Key{}, std::make_unique<Impl>());
}

fs::path Prefs::defaultDir() {
    // XDG base directories: a relative XDG_DATA_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / "updraft";
    const char* home = std::getenv("HOME");
    std::string fromPasswd;
    if (home == nullptr || home[0] == '\0') {
        std::vector<char> buf(16384);
        passwd pw{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
            found->pw_dir) {
            fromPasswd = found->pw_dir;
        }
        home = fromPasswd.c_str();
    }
    if (home[0] == '\0') return fs::path(".updraft");
    return fs::path(home) / ".local" / "share" / "updraft";
}

int Prefs::getInt(std::string_view key, int def) const {
    const Impl::Value* v = impl_->find(key);
    return v ? v->value : def;
}

bool Prefs::getBool(std::string_view key, bool def) const {
    const Impl::Value* v = impl_->find(key);
    return v ? v->value != 0 : def;
}

bool Prefs::has(std::string_view key) const { return impl_->find(key) != nullptr; }

void Prefs::setInt(std::string_view key, int value) { impl_->set(key, PrefKind::Int, value); }
void Prefs::setBool(std::string_view key, bool value) {
    impl_->set(key, PrefKind::Bool, value ? 1 : 0);
}

void Prefs::useQuietMoment() {
    Impl& m = *impl_;
    if (!m.db || m.readOnly) return;
    if (!m.unsaved.empty()) {
        m.saveUnsaved();
        if (m.unsaved.empty()) m.written();
    }
    if (m.folder) {
        m.folder->request();
    } else {
        m.fold();
    }
}

void Prefs::settle() {
    if (impl_->folder) impl_->folder->settle();
}

void Prefs::setWriteObserver(std::function<void()> observer) { impl_->saved = std::move(observer); }

std::size_t Prefs::unsavedCount() const { return impl_->unsaved.size(); }
const fs::path& Prefs::file() const { return impl_->file; }

}  // namespace eng
