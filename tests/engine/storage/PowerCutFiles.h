/*
 * Wraps the default SQLite VFS: each callback forwards to the real layer, and those that change a
 * file then repeat the change on an in-memory Image kept by path. A write or truncate alters only
 * the written bytes, a sync copies them to the synced ones, and CutPower saves the synced ones
 * elsewhere. One mutex guards the images and counters, as SQLite may call from several threads.
 * Build the object before opening a database, and close every connection made through it before it
 * is destroyed.
 */
#pragma once
// SQLite's files as a power cut would leave them. While one lives it is
// SQLite's default file layer, in front of the one it replaced: it keeps, for
// each file opened through it, the bytes written and the bytes the disk holds
// (what was written up to the file's last sync), counts the bytes read, and
// notes on which thread each sync ran. CutPower writes the files as the disk
// holds them, so a store opened there sees what survived the cut.
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class PowerCutFiles {
public:
    PowerCutFiles() {
        real = sqlite3_vfs_find(nullptr);
        // Starts from a copy so that plain fields such as the path limit match the real layer.
        vfs = *real;
        // Version 1 keeps SQLite away from the later callbacks, whose copied pointers would
        // otherwise be called with this vfs instead of the real one.
        vfs.iVersion = 1;
        // SQLite allocates this many bytes per open file: our File first, then the real layer's
        // own file object, which Inner finds.
        vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
        vfs.zName = "power-cut-files";
        // The callbacks are plain functions without captures, so this pointer is their way back to
        // the object.
        vfs.pAppData = this;
        vfs.pNext = nullptr;
        vfs.xOpen = &Open;
        vfs.xDelete = &Delete;
        // The real layer is passed its own vfs, not v, since it may read its own fields from that
        // argument.
        vfs.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* out) {
            return Real(v)->xAccess(Real(v), n, f, out);
        };
        vfs.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
            return Real(v)->xFullPathname(Real(v), n, size, out);
        };
        vfs.xDlOpen = [](sqlite3_vfs* v, const char* n) { return Real(v)->xDlOpen(Real(v), n); };
        vfs.xDlError = [](sqlite3_vfs* v, int n, char* out) { Real(v)->xDlError(Real(v), n, out); };
        vfs.xDlSym = [](sqlite3_vfs* v, void* h, const char* n) { return Real(v)->xDlSym(Real(v), h, n); };
        vfs.xDlClose = [](sqlite3_vfs* v, void* h) { Real(v)->xDlClose(Real(v), h); };
        vfs.xRandomness = [](sqlite3_vfs* v, int n, char* out) { return Real(v)->xRandomness(Real(v), n, out); };
        vfs.xSleep = [](sqlite3_vfs* v, int us) { return Real(v)->xSleep(Real(v), us); };
        vfs.xCurrentTime = [](sqlite3_vfs* v, double* out) { return Real(v)->xCurrentTime(Real(v), out); };
        vfs.xGetLastError = [](sqlite3_vfs* v, int n, char* out) { return Real(v)->xGetLastError(Real(v), n, out); };
        sqlite3_vfs_register(&vfs, 1);
    }
    ~PowerCutFiles() {
        // Open files point back to this object through File::owner, so none may remain at this
        // point.
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(real, 1);
    }
    // SQLite holds the address of vfs, and pAppData holds that of the object, so neither may move.
    PowerCutFiles(const PowerCutFiles&) = delete;
    PowerCutFiles& operator=(const PowerCutFiles&) = delete;

    // Every file as the disk holds it, under `folder` by its own name.
    void CutPower(const std::string& folder) const {
        const std::lock_guard lock(mutex);
        std::filesystem::create_directories(folder);
        for (const auto& [path, image] : images) {
            if (!image.onDisk) continue;
            std::ofstream out(folder + "/" + std::filesystem::path(path).filename().string(), std::ios::binary);
            out.write(image.synced.data(), static_cast<std::streamsize>(image.synced.size()));
        }
    }
    long bytesRead() const {
        const std::lock_guard lock(mutex);
        // Sums the lengths SQLite asked for, so a read that falls short still counts in full.
        return read;
    }
    // Syncs made on the thread that built this, and on any other.
    int syncsHere() const {
        const std::lock_guard lock(mutex);
        return here;
    }
    int syncsElsewhere() const {
        const std::lock_guard lock(mutex);
        return elsewhere;
    }

private:
    struct Image {
        std::string written, synced;
        bool onDisk = false; // there before, or synced since it was made
    };
    // Lives in raw memory from SQLite, with no constructor run, so Open fills in every field. base
    // must stay first because SQLite's sqlite3_file pointer is cast straight to File. path is
    // owned here: allocated in Open, freed on close, and null for a file opened without a name.
    struct File {
        sqlite3_file base;
        PowerCutFiles* owner;
        std::string* path;
        sqlite3_file* Inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static sqlite3_vfs* Real(sqlite3_vfs* v) { return static_cast<PowerCutFiles*>(v->pAppData)->real; }
    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    // Call with the mutex held, and keep it while using the result: the lookup can insert into the
    // map, and Delete can erase the entry.
    Image* ImageOf(File* f) { return f->path ? &images[*f->path] : nullptr; }

    static int Open(sqlite3_vfs* v, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<PowerCutFiles*>(v->pAppData);
        File* f = Of(file);
        f->owner = self;
        f->path = nullptr;
        // Stays null until the open succeeds, which tells SQLite not to call xClose after a failed
        // one.
        f->base.pMethods = nullptr;
        const int rc = self->real->xOpen(self->real, name, f->Inner(), flags, outFlags);
        if (rc != SQLITE_OK) return rc;
        // SQLite passes no name for some temporary files; those work as usual but get no image.
        if (name) {
            const std::lock_guard lock(self->mutex);
            f->path = new std::string(name);
            Image& image = self->images[name];
            // An image already on disk is kept when its file is opened again. Reading it afresh
            // would turn bytes written but not yet synced into synced ones.
            if (!image.onDisk) {
                std::ifstream in(name, std::ios::binary);
                image.written.assign(std::istreambuf_iterator<char>(in), {});
                image.synced = image.written;
                image.onDisk = std::filesystem::exists(name);
            }
        }
        // One table serves all files. Version 1 offers neither shared memory nor memory mapping,
        // so file contents pass through xRead and xWrite where they can be followed, and WAL mode
        // works only with exclusive locking.
        static const sqlite3_io_methods methods = {
            1,
            [](sqlite3_file* p) {
                File* f = Of(p);
                const int rc = f->Inner()->pMethods ? f->Inner()->pMethods->xClose(f->Inner()) : SQLITE_OK;
                // Only the handle's copy of the path goes; the image stays, so CutPower still
                // covers closed files.
                delete f->path;
                f->path = nullptr;
                return rc;
            },
            [](sqlite3_file* p, void* out, int n, sqlite3_int64 at) {
                File* f = Of(p);
                {
                    // Held just for the counter, so the disk read itself does not block other
                    // threads.
                    const std::lock_guard lock(f->owner->mutex);
                    f->owner->read += n;
                }
                return f->Inner()->pMethods->xRead(f->Inner(), out, n, at);
            },
            [](sqlite3_file* p, const void* in, int n, sqlite3_int64 at) {
                File* f = Of(p);
                const int rc = f->Inner()->pMethods->xWrite(f->Inner(), in, n, at);
                const std::lock_guard lock(f->owner->mutex);
                // The image changes only when the real write succeeded, keeping the two alike.
                if (Image* image = f->owner->ImageOf(f); image && rc == SQLITE_OK) {
                    const auto end = static_cast<std::size_t>(at) + static_cast<std::size_t>(n);
                    // Writing 4096 bytes at offset 8192 needs a size of 12288; any gap before the
                    // offset is filled with zeros, and a longer image keeps its length.
                    if (image->written.size() < end) image->written.resize(end);
                    std::memcpy(image->written.data() + at, in, static_cast<std::size_t>(n));
                }
                return rc;
            },
            [](sqlite3_file* p, sqlite3_int64 size) {
                File* f = Of(p);
                const int rc = f->Inner()->pMethods->xTruncate(f->Inner(), size);
                const std::lock_guard lock(f->owner->mutex);
                // synced keeps its old length until the next sync, so a cut before then brings
                // back the removed tail.
                if (Image* image = f->owner->ImageOf(f); image && rc == SQLITE_OK)
                    image->written.resize(static_cast<std::size_t>(size));
                return rc;
            },
            [](sqlite3_file* p, int flags) {
                File* f = Of(p);
                const int rc = f->Inner()->pMethods->xSync(f->Inner(), flags);
                const std::lock_guard lock(f->owner->mutex);
                if (Image* image = f->owner->ImageOf(f); image && rc == SQLITE_OK) {
                    // Copies the whole file, so every write made to this path so far becomes
                    // durable, whichever handle made it.
                    image->synced = image->written;
                    image->onDisk = true;
                }
                // Outside the check above, so failed syncs and those of unnamed files are counted
                // too.
                ++(std::this_thread::get_id() == f->owner->builder ? f->owner->here : f->owner->elsewhere);
                return rc;
            },
            [](sqlite3_file* p, sqlite3_int64* size) { return Of(p)->Inner()->pMethods->xFileSize(Of(p)->Inner(), size); },
            [](sqlite3_file* p, int lock) { return Of(p)->Inner()->pMethods->xLock(Of(p)->Inner(), lock); },
            [](sqlite3_file* p, int lock) { return Of(p)->Inner()->pMethods->xUnlock(Of(p)->Inner(), lock); },
            [](sqlite3_file* p, int* out) {
                return Of(p)->Inner()->pMethods->xCheckReservedLock(Of(p)->Inner(), out);
            },
            [](sqlite3_file* p, int op, void* arg) {
                return Of(p)->Inner()->pMethods->xFileControl(Of(p)->Inner(), op, arg);
            },
            [](sqlite3_file* p) { return Of(p)->Inner()->pMethods->xSectorSize(Of(p)->Inner()); },
            [](sqlite3_file* p) { return Of(p)->Inner()->pMethods->xDeviceCharacteristics(Of(p)->Inner()); },
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        };
        // Set last, once the real file is open and the fields the callbacks rely on are filled in.
        file->pMethods = &methods;
        return SQLITE_OK;
    }

    // A file deleted is gone from the disk at once (its folder's entry).
    static int Delete(sqlite3_vfs* v, const char* name, int syncDir) {
        auto* self = static_cast<PowerCutFiles*>(v->pAppData);
        {
            // Released before the real delete, so no disk work runs under it. A file opened later
            // under this name starts with a new image.
            const std::lock_guard lock(self->mutex);
            self->images.erase(name);
        }
        return self->real->xDelete(self->real, name, syncDir);
    }

    // Not owned: it belongs to SQLite and becomes the default again in the destructor.
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex;
    std::map<std::string, Image> images;
    long read = 0;
    int here = 0, elsewhere = 0;
    // Taken during construction, so the object has to be built on the thread whose syncs should
    // count as here.
    std::thread::id builder = std::this_thread::get_id();
};

} // namespace testing_support
