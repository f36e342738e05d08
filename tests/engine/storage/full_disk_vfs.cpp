/*
 * Simulates a disk with limited space by wrapping SQLite's "unix" VFS. Calls are forwarded to the
 * real files, but growth through xWrite, xTruncate and xShmMap must first be paid for from a byte
 * budget in the shared disk state. Shrinking or deleting files pays back. While a FullDiskVfs
 * object exists it is the default VFS, so connections opened without naming a VFS go through it;
 * the destructor makes the wrapped one the default again.
 */
#include "tests/engine/storage/full_disk_vfs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace test {
namespace {

// One disk per test process: SQLite's VFS list is process-wide.
struct Disk {
    sqlite3_vfs* base = nullptr;
    sqlite3_vfs vfs{};
    std::int64_t free = 0;
    int refusals = 0;
    // Set by a refusal and cleared once xGetLastError has reported it.
    bool lastWasFull = false;
} disk;

struct File {
    sqlite3_file base;  // must come first: SQLite sees a File as an sqlite3_file
    // Owned by this File. It is allocated separately because its size, the base VFS's szOsFile, is
    // known only at run time.
    sqlite3_file* real;
    char path[512];  // SQLite hands the VFS raw memory, so nothing here needs destroying
};

// A file that can't be statted counts as 0 bytes, so sizes before creation and after deletion need
// no special case.
std::int64_t sizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// Takes `grow` bytes from the budget, or refuses.
bool take(std::int64_t grow) {
    // Overwriting existing bytes needs no new space, so it succeeds even with an empty budget.
    if (grow <= 0) return true;
    // All or nothing: a request that doesn't fit leaves the budget as it was.
    if (grow > disk.free) {
        ++disk.refusals;
        disk.lastWasFull = true;
        return false;
    }
    disk.free -= grow;
    return true;
}

int xClose(sqlite3_file* f) {
    File* file = reinterpret_cast<File*>(f);
    const int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
    // Only the inner file is freed; the File itself lies in memory that SQLite owns.
    sqlite3_free(file->real);
    return rc;
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    return realOf(f)->pMethods->xRead(realOf(f), buf, n, at);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    File* file = reinterpret_cast<File*>(f);
    sqlite3_int64 size = 0;
    file->real->pMethods->xFileSize(file->real, &size);
    // Only bytes past the current end are charged. With a 4096-byte file, writing 4096 bytes at 0
    // costs nothing, and at 4096 it costs 4096. A gap skipped beyond the end is charged too.
    if (!take(at + n - size)) return SQLITE_FULL;
    return file->real->pMethods->xWrite(file->real, buf, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 to) {
    sqlite3_int64 size = 0;
    realOf(f)->pMethods->xFileSize(realOf(f), &size);
    if (!take(to - size)) return SQLITE_FULL;
    const int rc = realOf(f)->pMethods->xTruncate(realOf(f), to);
    // Space is credited only after the real truncate has succeeded.
    if (rc == SQLITE_OK && to < size) disk.free += size - to;
    return rc;
}
int xSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* out) {
    return realOf(f)->pMethods->xFileSize(realOf(f), out);
}
int xLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int xUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    // Growing a file in chunks would bypass xWrite; say no and let SQLite write instead.
    if (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE) return SQLITE_NOTFOUND;
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int xDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    File* file = reinterpret_cast<File*>(f);
    // The shared-memory file bypasses xWrite, so its growth is charged here. Region 1 of 32768
    // bytes needs a 65536-byte file; if 32768 are there already, 32768 are taken. Without extend
    // nothing is created, so nothing is charged.
    if (extend) {
        const std::int64_t need = static_cast<std::int64_t>(region + 1) * size;
        const std::int64_t have = sizeOf(std::string(file->path) + "-shm");
        if (!take(need - have)) return SQLITE_IOERR_SHMSIZE;
    }
    return file->real->pMethods->xShmMap(file->real, region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int at, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), at, n, flags);
}
void xShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    File* file = reinterpret_cast<File*>(f);
    const std::string shm = std::string(file->path) + "-shm";
    const std::int64_t before = sizeOf(shm);
    const int rc = file->real->pMethods->xShmUnmap(file->real, deleteFlag);
    // The base VFS may keep the file while others use it, so the credit is the measured
    // difference, not the whole size.
    if (deleteFlag) disk.free += before - sizeOf(shm);
    return rc;
}

// Entries follow the field order of sqlite3_io_methods. Version 2 adds the shared-memory methods
// that WAL needs; the two nulls are the memory-mapping methods of version 3, which SQLite won't
// call at this version.
const sqlite3_io_methods kMethods = {
    2,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    nullptr,
    nullptr,
};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    // SQLite calls xClose after a failed open if pMethods is set. Keeping it null until success
    // means the error paths below must free the inner file themselves.
    file->base.pMethods = nullptr;
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(disk.base->szOsFile));
    if (file->real == nullptr) return SQLITE_NOMEM;
    std::memset(file->real, 0, static_cast<size_t>(disk.base->szOsFile));
    // SQLite passes a null name for temporary files. The copy serves only to build the "-shm"
    // path; the base VFS gets the original pointer, because SQLite keeps URI parameters behind the
    // name.
    std::snprintf(file->path, sizeof file->path, "%s", name ? name : "");
    const int rc = disk.base->xOpen(disk.base, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(file->real);
        return rc;
    }
    file->base.pMethods = &kMethods;
    return SQLITE_OK;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    // The size has to be read before the delete, when the file is still there.
    const std::int64_t size = sizeOf(name);
    const int rc = disk.base->xDelete(disk.base, name, syncDir);
    if (rc == SQLITE_OK) disk.free += size;
    return rc;
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return disk.base->xAccess(disk.base, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return disk.base->xFullPathname(disk.base, name, n, out);
}
int xRandomness(sqlite3_vfs*, int n, char* out) {
    return disk.base->xRandomness(disk.base, n, out);
}
int xSleep(sqlite3_vfs*, int us) { return disk.base->xSleep(disk.base, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return disk.base->xCurrentTime(disk.base, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) {
    // A refusal never reached the operating system, so the base VFS has no error for it; ENOSPC is
    // reported once in its place.
    if (disk.lastWasFull) {
        disk.lastWasFull = false;
        return ENOSPC;
    }
    return disk.base->xGetLastError(disk.base, n, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return disk.base->xCurrentTimeInt64(disk.base, out);
}

}  // namespace

FullDiskVfs::FullDiskVfs(std::int64_t freeBytes) {
    // Found by name, so the result doesn't depend on which VFS is the default.
    disk.base = sqlite3_vfs_find("unix");
    disk.free = freeBytes;
    disk.refusals = 0;
    disk.lastWasFull = false;
    sqlite3_vfs& v = disk.vfs;
    v = {};
    v.iVersion = 2;
    // SQLite allocates this many bytes for each file it opens and passes them to xOpen.
    v.szOsFile = static_cast<int>(sizeof(File));
    v.mxPathname = disk.base->mxPathname;
    v.zName = "updraft-full-disk";
    v.xOpen = xOpen;
    v.xDelete = xDelete;
    v.xAccess = xAccess;
    v.xFullPathname = xFullPathname;
    v.xRandomness = xRandomness;
    v.xSleep = xSleep;
    v.xCurrentTime = xCurrentTime;
    v.xGetLastError = xGetLastError;
    v.xCurrentTimeInt64 = xCurrentTimeInt64;
    sqlite3_vfs_register(&v, 1);
}

FullDiskVfs::~FullDiskVfs() {
    sqlite3_vfs_unregister(&disk.vfs);
    // Registering a VFS that is already registered just makes it the default again.
    sqlite3_vfs_register(disk.base, 1);
}

// Replaces the budget without touching the refusal count, so a test can fill or free the disk
// midway.
void FullDiskVfs::setFree(std::int64_t bytes) { disk.free = bytes; }
std::int64_t FullDiskVfs::freeBytes() const { return disk.free; }
int FullDiskVfs::refusals() const { return disk.refusals; }

}  // namespace test
