#include "engine/storage/prefs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/detail/aside_name.h"
#include "engine/storage/detail/log_folder.h"
#include "engine/storage/detail/prefs_db.h"
#include "engine/storage/detail/prefs_trace.h"
#include "engine/storage/detail/set_file.h"
#include "engine/storage/detail/set_layout.h"
#include "engine/storage/detail/set_slots.h"
#include "engine/storage/detail/sqlite_heap.h"
#include "engine/storage/detail/store_thread.h"
#include "engine/storage/detail/write_faults.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
namespace sets = detail::sets;
using detail::PrefKind;
using detail::PrefsDb;
using detail::traceLine;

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

// Renames file (and its WAL, which belongs to it) to file.broken-<stamp>[-n]; drops the -shm
// index, which is rebuilt from nothing. Returns the new name of the file.
Result<fs::path> moveAside(const fs::path& file) {
    std::error_code ec;
    const fs::path target = detail::asideName(file);
    fs::rename(file, target, ec);
    if (ec)
        return makeError(kTag, file.string(),
                         "cannot move the broken store aside: " + ec.message());
    const fs::path wal = file.string() + "-wal";
    if (fs::exists(fs::symlink_status(wal, ec))) fs::rename(wal, target.string() + "-wal", ec);
    fs::remove(file.string() + "-shm", ec);
    return target;
}

}  // namespace

struct Prefs::Impl {
    // A key's place in the side file: its slot, or one of these.
    static constexpr int kNoSlotYet = -1;
    static constexpr int kNoSlot = -2;  // too long for a slot, or none left: written directly

    struct Value {
        PrefKind kind = PrefKind::Int;
        int value = 0;
        int slot = kNoSlotYet;
    };

    explicit Impl(fs::path f = {})
        : file(std::move(f)), faults(file, "in memory", "progress is not being saved") {}

    ~Impl() {
        if (!db || readOnly) return;  // read-only: said at open that nothing is kept
        if (worker && worker->broken() != 0) replaceBrokenStore(worker->broken());
        stopFolding();  // its fold finishes first; the side file's thread tries once more
        if (!unsaved.empty()) saveUnsaved();
        if (!unsaved.empty()) {
            log::warn(kTag, file.string() + ": " +
                                log::format("%d", static_cast<int>(unsaved.size())) +
                                " value(s) could not be saved before closing (" + faults.last() +
                                "); the store keeps the values saved before");
        }
        closeSideFile();
    }

    fs::path file;
    std::map<std::string, Value, std::less<>> values;
    std::unique_ptr<PrefsDb> db;                  // null for an in-memory store
    std::unique_ptr<detail::LogFolder> folder;    // direct writes with a thread: folds the log
    std::unique_ptr<detail::SetSlots> slots;      // the side file, when sets go through it
    std::unique_ptr<detail::StoreThread> worker;  // with slots: applies them, folds the log
    std::set<std::string, std::less<>> unsaved;
    detail::WriteFaults faults;     // of the direct writes
    std::function<void()> saved;    // setWriteObserver()
    std::uint64_t setsApplied = 0;  // the store's mark of the side file's values, at open
    std::uint64_t sideMark = 0;     // to record once `unsaved` is saved (see applyFound)
    bool readOnly = false;          // opened read-only: no write can work
    bool threaded = false;          // Folding::Thread asked for
    bool tracing = false;           // UPDRAFT_PREFS_TRACE

    const Value* find(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }

    void set(std::string_view key, PrefKind kind, int value) {
        auto it = values.find(key);
        if (it == values.end()) it = values.emplace(std::string(key), Value{}).first;
        Value& v = it->second;
        v.kind = kind;
        v.value = value;
        if (!db) {
            if (!file.empty()) unsaved.insert(it->first);  // a store that could not be read
            return;
        }
        if (worker && worker->broken() != 0) replaceBrokenStore(worker->broken());
        if (worker && slotOf(it->first, v) >= 0) {
            setInSlot(it->first, v);
            return;
        }
        setDirectly(it->first, v);
    }

    int slotOf(const std::string& key, Value& v) {
        if (v.slot == kNoSlotYet) {
            v.slot = slots->assign(key);
            if (v.slot < 0) v.slot = kNoSlot;
        }
        return v.slot;
    }

    // The side file's way: once the slot is written the value outlives a kill; the store's
    // thread puts it into the store later.
    void setInSlot(const std::string& key, const Value& v) {
        if (tracing) traceLine("write", key, v.value);
        slots->write(v.slot, v.kind, v.value);
        if (tracing) traceLine("set", key, v.value);
        worker->wake();
        written();
    }

    // The direct way: committed to the store before returning.
    void setDirectly(const std::string& key, const Value& v) {
        if (!save(key, v)) {
            unsaved.insert(key);
            return;
        }
        if (auto u = unsaved.find(key); u != unsaved.end()) unsaved.erase(u);
        // The disk takes writes again: bring back the values that failed before.
        if (!unsaved.empty()) saveUnsaved();
        noteSavedAll();
        written();
        if (!worker && db->logFrames() >= kMaxLogFrames) {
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
        noteSavedAll();
    }

    // Values of a side file that could not be applied at open were kept in `unsaved`; once
    // those are saved, the store records that the side file has nothing newer, so that a
    // later open does not apply them over what this session wrote.
    void noteSavedAll() {
        if (sideMark == 0 || !unsaved.empty()) return;
        if (db->writeBatch({}, sideMark, PrefsDb::Sync::Normal) == 0) sideMark = 0;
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
        faults.failed(key, rc, err);
        return false;
    }

    // A full disk may be full of our own log: fold it into the store file and cut it to zero
    // bytes. True when there was a log to cut and it is gone.
    bool makeRoom() {
        if (folder) folder->settle();
        return db->cutLog();
    }

    bool acknowledged(const std::string& key, const Value& v) {
        if (tracing) traceLine("set", key, v.value);
        faults.succeeded();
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
        // Memory holds every value the side file does: the fresh store has them all now.
        if (slots && unsaved.empty() &&
            db->writeBatch({}, slots->lastSeq(), PrefsDb::Sync::Normal) == 0)
            slots->markAllApplied();
        startFolding();
        return true;
    }

    void stopFolding() {
        if (db) db->onCommit({});
        folder.reset();
        worker.reset();
    }

    void startFolding() {
        if (slots) {
            worker = detail::StoreThread::start({file, slots.get(), kFoldFrames, tracing});
            if (worker) return;
            dropSideFile();
        }
        if (threaded) folder = detail::LogFolder::start(file);
        detail::LogFolder* f = folder.get();
        if (f == nullptr) return;
        db->onCommit([f](int frames) {
            f->noteCommit();
            if (frames >= kFoldFrames) f->request();
        });
    }

    // The side file's thread cannot run (its connection cannot be opened): values not in the
    // store yet wait in memory like values whose write failed, and every set goes directly.
    void dropSideFile() {
        for (int i = 0; i < slots->used(); ++i) {
            if (slots->read(i).seq > slots->applied(i)) unsaved.insert(std::string(slots->key(i)));
        }
        for (auto& [k, v] : values) v.slot = kNoSlot;
        slots->file().clear();
        slots->file().remove();
        slots.reset();
    }

    // At close, once the store has every value of the side file, the side file goes; if not,
    // it stays, and the next open applies what it holds.
    void closeSideFile() {
        if (!slots) return;
        const int pending = slots->pending();
        if (pending == 0) {
            db.reset();  // the last connection: closing it folds the log into the store file
            slots->file().remove();
            return;
        }
        log::warn(kTag, file.string() + ": " + log::format("%d", pending) +
                            " value(s) could not be written to the store before closing; they "
                            "are kept in " +
                            slots->file().path().filename().string() +
                            " and written at the next start");
    }

    // A side file left by a session that was killed holds values the store may lack: those
    // newer than the store's mark are written to it (the log synced, so that the side file may
    // be blanked) and read into memory. Then the side file takes this session's sets, if it
    // can be had and a thread may run.
    void takeOverSideFile(bool sidePath) {
        const fs::path side = detail::SetFile::pathFor(file);
        detail::SetFile::Opened got = detail::SetFile::open(side, sidePath);
        if (!got.warning.empty()) log::warn(kTag, got.warning);
        switch (got.outcome) {
            case detail::SetFile::Outcome::Opened: break;
            case detail::SetFile::Outcome::Missing: return;
            case detail::SetFile::Outcome::Busy:
                // Another process of ours has the store open: see its values, leave them be.
                readSideFileAsIs(side);
                return;
            case detail::SetFile::Outcome::Unavailable:
                log::debug(kTag, side.string() + ": " + got.reason + "; values are set directly");
                if (detail::SetFile::AsIs found = detail::SetFile::read(side); found.contents)
                    applyFound(*found.contents);
                return;
        }
        const sets::Contents found = sets::readSlots(got.file->bytes());
        if (found.unreadable > 0) {
            log::warn(kTag, side.string() + ": " + log::format("%d", found.unreadable) +
                                " damaged slot(s) ignored; those keys keep the stored values");
        }
        if (!applyFound(found)) return;  // left as it is for the next start
        got.file->clear();
        if (!sidePath) {
            got.file->remove();
            return;
        }
        std::uint64_t last = std::max(setsApplied, found.maxSeq);
        if (last > sets::kRestartAbove) {
            if (!restartNumbering(*got.file, last)) {
                got.file->remove();  // the store holds all it had: sets go directly
                return;
            }
            last = 0;
        }
        slots = std::make_unique<detail::SetSlots>(std::move(got.file), last + 1);
    }

    // Numbers this high come only from a damaged or hostile side file or store; numbering on
    // from them could wrap. The side file is blank and the store holds all it had: once the
    // blank is on the disk, so that no stale copy can come back after a power cut, the store's
    // mark goes to 0 and the numbers start over. False when either step failed.
    bool restartNumbering(detail::SetFile& side, std::uint64_t last) {
        if (!side.sync() || db->writeBatch({}, 0, PrefsDb::Sync::Full) != 0) return false;
        log::warn(kTag, side.path().string() + ": sequence numbers up to " + std::to_string(last) +
                            ", near their limit; numbering starts over");
        setsApplied = 0;
        return true;
    }

    // Values of found newer than the store's mark, into memory and the store. False when the
    // store would not take them: they are then kept in `unsaved` (and the mark is written once
    // they are saved).
    bool applyFound(const sets::Contents& found) {
        std::vector<detail::PrefWrite> rows;
        for (const sets::SlotValue& v : found.values) {
            if (v.seq <= setsApplied) continue;  // in the store already (or older than it)
            values[v.key] = {v.kind, v.value};
            rows.push_back({v.key, v.kind, v.value});
        }
        if (rows.empty()) return true;
        int rc = db->writeBatch(rows, found.maxSeq, PrefsDb::Sync::Full);
        if (rc != 0 && PrefsDb::isNoRoom(rc, db->systemErrno()) && db->cutLog())
            rc = db->writeBatch(rows, found.maxSeq, PrefsDb::Sync::Full);
        if (rc == 0) {
            log::debug(kTag, file.string() + ": " +
                                 log::format("%d", static_cast<int>(rows.size())) +
                                 " value(s) from the side file written");
            return true;
        }
        faults.failed(rows.front().key, rc, db->systemErrno());
        for (const detail::PrefWrite& r : rows) unsaved.insert(std::string(r.key));
        sideMark = found.maxSeq;
        return false;
    }

    // For a store that is only read: the side file's newer values, read as they are.
    void readSideFileAsIs(const fs::path& side) {
        const detail::SetFile::AsIs found = detail::SetFile::read(side);
        if (!found.reason.empty())
            log::warn(kTag, side.string() + ": " + found.reason + "; ignored");
        if (!found.contents) return;
        for (const sets::SlotValue& v : found.contents->values) {
            if (v.seq > setsApplied) values[v.key] = {v.kind, v.value};
        }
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
        auto impl = std::make_unique<Impl>(file);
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

    auto impl = std::make_unique<Impl>(file);
    impl->tracing = detail::traceEnabled();
    impl->threaded = folding == Folding::Thread;
    impl->setsApplied = opened.setsApplied;
    for (detail::PrefRow& row : opened.rows)
        impl->values[std::move(row.key)] = {row.kind, row.value};
    if (opened.db && !opened.readOnly) {
        impl->db = std::move(opened.db);
        impl->takeOverSideFile(impl->threaded && detail::kStoreThreads);
        // A log left by a session that was killed, or by an older version, is folded now,
        // while nobody plays (a fold that fails, e.g. on a full disk, leaves it as it is).
        impl->db->fold(PrefsDb::Fold::Passive);
        impl->startFolding();
    } else {
        // Read-only (or nothing could be read at all): values live in memory, and the one
        // warning above stands for every write that cannot be made.
        impl->db = std::move(opened.db);
        impl->faults.known(PrefsDb::kReadOnly);
        if (opened.noRoom) impl->faults.knownNoRoom();
        impl->readOnly = true;
        impl->readSideFileAsIs(detail::SetFile::pathFor(file));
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
    if (m.worker && m.worker->broken() != 0) m.replaceBrokenStore(m.worker->broken());
    if (!m.unsaved.empty()) {
        m.saveUnsaved();
        if (m.unsaved.empty()) m.written();
    }
    if (m.worker) {
        m.worker->quietMoment();
    } else if (m.folder) {
        m.folder->request();
    } else {
        m.fold();
    }
}

void Prefs::settle() {
    if (impl_->worker) impl_->worker->settle();
    if (impl_->folder) impl_->folder->settle();
}

void Prefs::setWriteObserver(std::function<void()> observer) { impl_->saved = std::move(observer); }

std::size_t Prefs::unsavedCount() const {
    return impl_->unsaved.size() + (impl_->worker ? impl_->worker->failing() : 0);
}
const fs::path& Prefs::file() const { return impl_->file; }

}  // namespace eng
