// A disk that fails on command, for storage tests that must run where no small file system can
// be mounted: an SQLite VFS wrapping the real one, made the default while the object lives.
// Every file still lives on the real disk; only the chosen operations report a fault.
#pragma once

#include <sqlite3.h>

#include <cstring>

namespace topple::testing {

// Routes SQLite file access through a registered copy of the default VFS whose open step is
// replaced. Each opened file is a small wrapper in front of the real file, and its method table
// forwards each call to the real one unless a switch applies. The switches are read at the moment
// of each call, so a test can flip them while a connection is open. The method table reaches the
// object through one static pointer, so keep one instance at a time and close its connections
// before it is destroyed.
class FaultyDisk {
  public:
    // Writes, truncation and growing the shared index fail as on a full disk.
    bool full = false;
    // Reads fail as on a failing disk.
    bool failingReads = false;
    // Opening for writing is refused, as on a read-only disk or without permission.
    bool readOnly = false;

    FaultyDisk() {
        current() = this;
        // Looked up before registering, while the default is still the real VFS; afterwards this
        // lookup would return the wrapper itself.
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "topple-faulty-disk";
        // SQLite allocates this many bytes per open file, so the wrapper and the real VFS's own
        // file record share one block.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultyDisk::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&vfs_);
        // Registering an already registered VFS again just makes it the default.
        sqlite3_vfs_register(real_, 1);
        current() = nullptr;
    }
    // SQLite keeps the address of vfs_ while it is registered, so the object must stay where it
    // was built.
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

  private:
    // SQLite sees only the base, which must come first for the casts between the two types to
    // hold.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static FaultyDisk*& current() {
        static FaultyDisk* disk = nullptr;
        return disk;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static FaultyDisk& disk() { return *current(); }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FaultyDisk*>(vfs->pAppData);
        auto* wrapper = reinterpret_cast<File*>(file);
        // With null methods SQLite does not call xClose after a failed open.
        wrapper->base.pMethods = nullptr;
        if (self->readOnly && (flags & SQLITE_OPEN_READWRITE)) return SQLITE_CANTOPEN;
        // The real record starts right behind the wrapper: with 8-byte pointers, at byte 16.
        wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
        // Passes real_ rather than vfs, because the copy's pAppData now points to this object.
        const int rc = self->real_->xOpen(self->real_, name, wrapper->real, flags, outFlags);
        if (rc != SQLITE_OK) return rc;
        static const sqlite3_io_methods methods = makeMethods();
        wrapper->base.pMethods = &methods;
        return SQLITE_OK;
    }

    static sqlite3_io_methods makeMethods() {
        sqlite3_io_methods m;
        std::memset(&m, 0, sizeof m);
        // Version 3 tells SQLite that the shared-memory methods, used by write-ahead logging, and
        // the fetch methods are present.
        m.iVersion = 3;
        m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        m.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
            if (disk().failingReads) return SQLITE_IOERR_READ;
            return real(f)->pMethods->xRead(real(f), p, n, at);
        };
        m.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
            if (disk().full) return SQLITE_FULL;
            return real(f)->pMethods->xWrite(real(f), p, n, at);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            if (disk().full) return SQLITE_FULL;
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        m.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        m.xLock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); };
        m.xUnlock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
            // Mapping without extend still goes through, since it asks for no new space.
            if (disk().full && extend) return SQLITE_IOERR_SHMSIZE;
            return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
        };
        m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int remove) {
            return real(f)->pMethods->xShmUnmap(real(f), remove);
        };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
            return real(f)->pMethods->xFetch(real(f), at, n, out);
        };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), at, p);
        };
        return m;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

}  // namespace topple::testing
