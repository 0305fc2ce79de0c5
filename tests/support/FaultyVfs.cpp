/*
 * Puts a wrapper in front of SQLite's default VFS so that a test can make writes fail as on a full
 * disk, or run code before each write. A file opened through it holds the real file behind its own
 * header; writes are checked against a byte budget and the other operations are passed straight
 * on. The budget, the hook and the two VFS pointers are shared by the whole process, so only one
 * FaultyVfs may live at a time, and it must exist before the database is opened.
 */
#include "FaultyVfs.h"

#include <sqlite3.h>

#include <atomic>

namespace testing_support {

namespace {

// Bytes that may still be written; a negative value means no limit.
std::atomic<qint64> budget{-1};
std::function<void()> writeHook;
sqlite3_vfs* realVfs = nullptr;
// SQLite keeps a pointer to a registered VFS, so this must have static storage.
sqlite3_vfs faultyVfs;

struct FaultyFile {
    // Must stay first: SQLite passes a pointer to this base, which is cast back to FaultyFile.
    sqlite3_file base;
    sqlite3_file* real; // lies right after this struct
};

sqlite3_file* realOf(sqlite3_file* file) {
    return reinterpret_cast<FaultyFile*>(file)->real;
}

int faultyWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    if (writeHook) writeHook();
    qint64 left = budget.load();
    if (left >= 0) {
        if (left < amount) {
            // A write is refused whole, and the rest of the budget is dropped so that a smaller
            // one cannot slip in later. With 100 bytes, a write of 60 leaves 40, one of 50 fails,
            // and then one of 10 fails too.
            budget = 0;
            return SQLITE_FULL;
        }
        budget = left - amount;
    }
    return realOf(file)->pMethods->xWrite(realOf(file), data, amount, offset);
}

int faultyClose(sqlite3_file* file) {
    return realOf(file)->pMethods->xClose(realOf(file));
}
int faultyRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    return realOf(file)->pMethods->xRead(realOf(file), data, amount, offset);
}
// Shrinking a file gives nothing back to the budget.
int faultyTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}
int faultySync(sqlite3_file* file, int flags) {
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}
int faultyFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}
int faultyLock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xLock(realOf(file), level);
}
int faultyUnlock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}
int faultyCheckReservedLock(sqlite3_file* file, int* out) {
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}
int faultyFileControl(sqlite3_file* file, int op, void* arg) {
    return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}
int faultySectorSize(sqlite3_file* file) {
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}
int faultyDeviceCharacteristics(sqlite3_file* file) {
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}
int faultyShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    return realOf(file)->pMethods->xShmMap(realOf(file), page, size, extend, out);
}
int faultyShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
}
void faultyShmBarrier(sqlite3_file* file) {
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}
int faultyShmUnmap(sqlite3_file* file, int deleteFlag) {
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}
int faultyFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return realOf(file)->pMethods->xFetch(realOf(file), offset, amount, out);
}
int faultyUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return realOf(file)->pMethods->xUnfetch(realOf(file), offset, page);
}

// Version 3 declares the shared-memory and fetch methods present, and the entries must follow the
// order of SQLite's struct. The wrappers call the real methods unchecked, so the real file must
// offer them as well.
const sqlite3_io_methods faultyMethods = {
    3,
    faultyClose,
    faultyRead,
    faultyWrite,
    faultyTruncate,
    faultySync,
    faultyFileSize,
    faultyLock,
    faultyUnlock,
    faultyCheckReservedLock,
    faultyFileControl,
    faultySectorSize,
    faultyDeviceCharacteristics,
    faultyShmMap,
    faultyShmLock,
    faultyShmBarrier,
    faultyShmUnmap,
    faultyFetch,
    faultyUnfetch,
};

int faultyOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* faulty = reinterpret_cast<FaultyFile*>(file);
    faulty->real = reinterpret_cast<sqlite3_file*>(faulty + 1);
    const int result = realVfs->xOpen(realVfs, name, faulty->real, flags, outFlags);
    // SQLite closes a file whose methods are set even if opening failed, so they are set exactly
    // when the real file has its own.
    faulty->base.pMethods = faulty->real->pMethods ? &faultyMethods : nullptr;
    return result;
}

} // namespace

FaultyVfs::FaultyVfs() {
    realVfs = sqlite3_vfs_find(nullptr);
    // The copy keeps the real functions for deleting, checking paths, time and the like; only
    // opening is replaced.
    faultyVfs = *realVfs;
    faultyVfs.zName = "faulty";
    // SQLite allocates this many bytes per file, which must hold the header and the real file
    // after it.
    faultyVfs.szOsFile = int(sizeof(FaultyFile)) + realVfs->szOsFile;
    faultyVfs.xOpen = faultyOpen;
    faultyVfs.pNext = nullptr;
    budget = -1;
    sqlite3_vfs_register(&faultyVfs, 1);
}

FaultyVfs::~FaultyVfs() {
    sqlite3_vfs_unregister(&faultyVfs);
    sqlite3_vfs_register(realVfs, 1);
    budget = -1;
    // Drops the hook along with whatever it captured from the test.
    writeHook = nullptr;
}

// Counts from this call on: 0 refuses the very next write, and a negative number lifts the limit.
void FaultyVfs::failWritesAfter(qint64 bytes) {
    budget = bytes;
}

void FaultyVfs::beforeEachWrite(std::function<void()> hook) {
    writeHook = std::move(hook);
}

} // namespace testing_support
