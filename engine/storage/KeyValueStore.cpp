#include "engine/storage/KeyValueStore.h"
#include "engine/core/Application.h"
#include "engine/storage/DurableWrites.h"
#include "engine/storage/KeepAside.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Kinds as stored in the file; never renumber them.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindString = 2;

// The value column has no declared type on purpose: SQLite then keeps each
// value exactly as bound (a text of digits stays text). Rows have row numbers
// and the keys an index of their own: a commit of a few small keys then finds
// its place without reading a long text beside it (in a table keyed by the
// text column itself, every comparison with a row that overflows its page
// reads the whole row).
#define BREW_ENTRIES_COLUMNS "(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, kind INTEGER NOT NULL, value)"
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries" BREW_ENTRIES_COLUMNS ";"
    "CREATE TABLE IF NOT EXISTS saves(id INTEGER PRIMARY KEY CHECK(id = 1), count INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO saves(id, count) VALUES(1, 0);";
// Files written before that kept the rows in the key's own order; the
// conversion copies every row as it is.
constexpr const char* kConvertOldLayout =
    "CREATE TABLE entries_numbered" BREW_ENTRIES_COLUMNS ";"
    "INSERT INTO entries_numbered(key, kind, value) SELECT key, kind, value FROM entries;"
    "DROP TABLE entries;"
    "ALTER TABLE entries_numbered RENAME TO entries;";
#undef BREW_ENTRIES_COLUMNS

// The first key after every key that begins with prefix; empty when there is none.
std::string PastPrefix(std::string prefix) {
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xff) prefix.pop_back();
    if (!prefix.empty()) prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

bool StartsWith(const std::string& key, const std::string& prefix) {
    return key.compare(0, prefix.size(), prefix) == 0;
}

bool IsBadFile(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT ||
           primary == SQLITE_ERROR || primary == SQLITE_MISMATCH || primary == SQLITE_SCHEMA;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

bool IsBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

const char* KindName(int kind) {
    switch (kind) {
    case kKindInt: return "a whole number";
    case kKindFloat: return "a decimal number";
    default: return "a text";
    }
}

// A store the game may read but not write: the file, or the folder that must
// take its write-ahead log, refuses writing (access() also sees a read-only
// mount, for root too).
bool CannotWrite(const std::string& filePath) {
    std::error_code ec;
    if (!std::filesystem::exists(filePath, ec)) return false;
    std::string folder = std::filesystem::path(filePath).parent_path().string();
    if (folder.empty()) folder = ".";
    return access(filePath.c_str(), W_OK) != 0 || access(folder.c_str(), W_OK) != 0;
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

// The store's own thread, started with its first commit: it runs the commits
// handed to it one at a time while the caller's thread goes on, and syncs the
// log to the disk at most every syncSeconds once something was committed, so
// that a power cut costs seconds and no frame waits for a disk.
struct KeyValueStore::Writer {
    std::mutex mutex;
    // Held while the log is synced, so that it is not closed meanwhile.
    std::mutex fileMutex;
    std::condition_variable wake, done;
    std::function<void()> job;
    bool busy = false;
    bool stop = false;
    // Committed since the last sync; the log's file to sync (SQLite's own).
    bool unsynced = false;
    bool syncing = false; // what was unsynced is being synced
    sqlite3_file* log = nullptr;
    std::chrono::steady_clock::duration every;
    // The commit handed over and not yet settled (the caller's thread only),
    // with the values it worked out.
    bool handedOver = false;
    std::map<std::string, std::variant<std::int64_t, double, std::string>> derivedValues;
    bool ok = false;
    std::string why;
    // What the thread could not make: made again by the caller's thread.
    std::vector<Derived> unmade;
    // A forked child has no such thread: it runs what it hands over itself.
    const pid_t owner = getpid();
    std::thread thread;

    explicit Writer(double syncSeconds)
        : every(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(syncSeconds))),
          thread([this] { Run(); }) {}
    ~Writer() {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (getpid() == owner) thread.join();
        else thread.detach();
    }
    void Start(std::function<void()> next) {
        if (getpid() != owner) {
            next();
            return;
        }
        {
            const std::lock_guard lock(mutex);
            job = std::move(next);
            busy = true;
        }
        wake.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return !busy; });
    }
    // A commit reached the log: it is synced within `every`. Never waits for
    // a sync under way.
    void Committed(sqlite3_file* file) {
        const std::lock_guard lock(mutex);
        if (file) log = file;
        unsynced = log != nullptr;
    }
    // A Save synced the log itself.
    void Synced() {
        const std::lock_guard lock(mutex);
        unsynced = false;
    }
    // The log's file is about to close: a sync under way ends first.
    void Forget() {
        const std::lock_guard fileHeld(fileMutex);
        const std::lock_guard lock(mutex);
        log = nullptr;
        unsynced = false;
    }
    void Run() {
        using Clock = std::chrono::steady_clock;
        std::unique_lock lock(mutex);
        auto nextSync = Clock::now() + every;
        for (;;) {
            wake.wait_until(lock, unsynced ? nextSync : Clock::now() + every, [this] { return stop || job; });
            if (job) {
                auto next = std::move(job);
                job = nullptr;
                lock.unlock();
                next();
                lock.lock();
                busy = false;
                done.notify_all();
                continue;
            }
            if (stop) return;
            if (!unsynced) nextSync = Clock::now() + every;
            if (!unsynced || Clock::now() < nextSync) continue;
            lock.unlock();
            {
                // The caller's thread may append to the log as it is synced,
                // which the file allows; what it appends is synced next time.
                const std::lock_guard fileHeld(fileMutex);
                sqlite3_file* file = nullptr;
                {
                    const std::lock_guard again(mutex);
                    file = log;
                    unsynced = false;
                    syncing = file != nullptr;
                }
                if (file) file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
            }
            lock.lock();
            syncing = false;
            nextSync = Clock::now() + every;
        }
    }
};

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() {
    Close();
}

bool KeyValueStore::Open(const std::string& filePath) {
    Close();
    opened = true;
    path = filePath;

    std::error_code ec;
    auto parent = std::filesystem::path(filePath).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    if (CannotWrite(filePath)) return OpenReadOnly(filePath);
    bool corrupt = false;
    if (OpenFile(filePath, filePath, corrupt)) return true;
    if (inUse) return false; // said already; a second copy of the game must not touch the file
    if (!corrupt) {
        Log::Error("Saved data: cannot open " + filePath + "; values are kept in memory for this run");
        return false;
    }

    // The file is there but unreadable: keep it for inspection, start afresh.
    auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string aside = filePath + ".bad-" + std::to_string(stamp);
    std::filesystem::rename(filePath, aside, ec);
    if (ec) {
        Log::Error("Saved data: " + filePath + " is unreadable and cannot be moved aside (" + ec.message() +
                   "); values are kept in memory for this run");
        return false;
    }
    std::filesystem::rename(filePath + "-wal", aside + "-wal", ec);
    std::filesystem::remove(filePath + "-shm", ec);
    Log::Error("Saved data: " + filePath + " is unreadable; moved it to " + aside +
               " and started an empty store");
    if (OpenFile(filePath, filePath, corrupt)) return true;
    Log::Error("Saved data: cannot create " + filePath + "; values are kept in memory for this run");
    return false;
}

bool KeyValueStore::OpenReadOnly(const std::string& filePath) {
    // SQLite cannot read a write-ahead-log database it may not write (it needs
    // the log's index file), so the values are read from a private copy of the
    // file and its log, which also brings in what a killed run left in the log.
    namespace fs = std::filesystem;
    static std::atomic<int> copies{0};
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec) / ("brewlings-read-only-" + std::to_string(getpid()) +
                                                           "-" + std::to_string(copies++));
    const fs::path copy = folder / "copy.db";
    bool loaded = false, corrupt = false;
    // The copies keep the originals' permissions; they must be writable.
    auto copyWritable = [&](const std::string& from, const fs::path& to) {
        return fs::copy_file(from, to, ec) &&
               (fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                                ec),
                !ec);
    };
    if (!ec && fs::create_directories(folder, ec) && copyWritable(filePath, copy) &&
        (!fs::exists(filePath + "-wal") || copyWritable(filePath + "-wal", copy.string() + "-wal")))
        loaded = OpenFile(copy.string(), filePath, corrupt);
    if (ec) Log::Error("Saved data: cannot read " + filePath + " (" + ec.message() + ")");
    CloseDb();
    fs::remove_all(folder, ec);
    readOnly = true;
    if (loaded)
        Log::Warning(
            "Saved data: " + filePath +
            " cannot be written; the saved values are loaded, but progress will not be saved in this run");
    else
        Log::Error("Saved data: " + filePath +
                   " cannot be written or read; starting from defaults, and progress "
                   "will not be saved in this run");
    return false;
}

void KeyValueStore::OpenInMemory() {
    Close();
    opened = true;
}

bool KeyValueStore::OpenFile(const std::string& filePath, const std::string& shownPath, bool& corrupt) {
    corrupt = false;
    inUse = false;
    wrongKindReported.clear();
    values.clear();
    dirty.clear();
    clearPending = false;
    failing = false;
    changedSinceSave = false;

    int rc = sqlite3_open_v2(filePath.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Log::Error("Saved data: opening " + shownPath + " failed: " + Describe(db, rc));
        CloseDb();
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 100);
    bool schemaReadOnly = false;
    auto fail = [&](int code, const std::string& why = {}) {
        if (IsBusy(code)) {
            // Locked: another copy of the game has it open. Not bad data.
            inUse = true;
            Log::Error("Saved data: " + shownPath +
                       " is in use by another copy of the game; values are kept in memory for this run");
        } else {
            // A file we may not write is not bad data; it must not be moved aside.
            corrupt = IsBadFile(code) && !schemaReadOnly;
            Log::Error("Saved data: reading " + shownPath +
                       " failed: " + (why.empty() ? Describe(db, code) : why));
        }
        CloseDb();
        values.clear();
        return false;
    };

    // One game process owns its saved data: an exclusive lock keeps a second
    // copy of the game from writing over it, and keeps the log's index in
    // memory instead of a shared file (fewer system calls per write). It must
    // be set before the first read.
    Exec("PRAGMA locking_mode=EXCLUSIVE");
    // Most writes are one small integer: with 1 KiB pages each commit appends
    // a quarter of the bytes to the log, which measured several times faster
    // here; long texts cost the same either way. Only a new file takes it.
    Exec("PRAGMA page_size=1024");

    // Cheap integrity pass first: a file damaged in pages the load below would
    // not touch is still bad saved data.
    {
        Statement check;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        // One row "ok", or one row per problem found: SQLite's own words are
        // the reason worth logging.
        std::string verdict;
        int problems = 0;
        while ((rc = sqlite3_step(check.stmt)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check.stmt, 0);
            std::string row = text ? reinterpret_cast<const char*>(text) : "(no answer)";
            if (++problems <= 5) verdict += (verdict.empty() ? "" : "; ") + row;
        }
        if (rc != SQLITE_DONE) return fail(rc);
        if (problems > 5) verdict += "; and " + std::to_string(problems - 5) + " more";
        if (verdict != "ok")
            return fail(SQLITE_CORRUPT, "integrity check: " + (verdict.empty() ? "no answer" : verdict));
    }

    {
        Statement mode;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(mode.stmt);
        if (rc != SQLITE_ROW) return fail(rc);
        const unsigned char* name = sqlite3_column_text(mode.stmt, 0);
        if (!name || std::string(reinterpret_cast<const char*>(name)) != "wal")
            Log::Warning("Saved data: " + shownPath + " cannot use a write-ahead log; saving is slower");
    }
    // NORMAL in WAL mode: a commit is in the OS once it returns (safe against a
    // killed process); Save switches to FULL for the commit that must reach the disk.
    Exec("PRAGMA synchronous=NORMAL");

    if (!ConvertOldLayout(shownPath))
        Log::Warning("Saved data: " + shownPath + " keeps its older layout (" + sqlite3_errmsg(db) +
                     "); saving large values is slower");
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if ((rc & 0xff) != SQLITE_READONLY) return fail(rc);
        schemaReadOnly = true;
    }

    // Rows whose value is not of their kind, with what they hold as text.
    std::vector<std::pair<std::string, std::string>> misfits;
    {
        Statement load;
        rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM entries", -1, &load.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        while ((rc = sqlite3_step(load.stmt)) == SQLITE_ROW) {
            const unsigned char* key = sqlite3_column_text(load.stmt, 0);
            if (!key) continue;
            std::string k(reinterpret_cast<const char*>(key), sqlite3_column_bytes(load.stmt, 0));
            // SQLite converts whatever a row holds to what is asked for: a NULL
            // or a blob would read as 0 or an empty text, the same as a world
            // never saved. A row whose value is not of its own kind is said
            // once and reads as absent.
            const int kind = sqlite3_column_int(load.stmt, 1);
            const int type = sqlite3_column_type(load.stmt, 2);
            const bool fits = kind == kKindInt     ? type == SQLITE_INTEGER
                              : kind == kKindFloat ? type == SQLITE_FLOAT || type == SQLITE_INTEGER
                              : kind == kKindString ? type == SQLITE_TEXT
                                                    : true;
            if (!fits) {
                const char* held = type == SQLITE_NULL    ? "NULL"
                                   : type == SQLITE_BLOB  ? "a blob"
                                   : type == SQLITE_TEXT  ? "a text"
                                   : type == SQLITE_FLOAT ? "a decimal number"
                                                          : "a whole number";
                // What it holds is kept aside before anything is written over it.
                std::string aside;
                if (type != SQLITE_NULL) {
                    const void* bytes = type == SQLITE_BLOB ? sqlite3_column_blob(load.stmt, 2)
                                                            : sqlite3_column_text(load.stmt, 2);
                    if (bytes)
                        aside.assign(static_cast<const char*>(bytes),
                                     static_cast<std::size_t>(sqlite3_column_bytes(load.stmt, 2)));
                }
                Log::Warning("Saved data: key " + k + " holds " + held + " where " + KindName(kind) +
                             " belongs; it reads as never saved" +
                             (aside.empty() ? std::string() : ", and what it holds is kept aside"));
                misfits.emplace_back(std::move(k), std::move(aside));
                continue;
            }
            switch (kind) {
            case kKindInt:
                values[k] = static_cast<std::int64_t>(sqlite3_column_int64(load.stmt, 2));
                break;
            case kKindFloat:
                values[k] = sqlite3_column_double(load.stmt, 2);
                break;
            case kKindString: {
                const unsigned char* text = sqlite3_column_text(load.stmt, 2);
                values[k] = text ? std::string(reinterpret_cast<const char*>(text),
                                               sqlite3_column_bytes(load.stmt, 2))
                                 : std::string();
                break;
            }
            default:
                Log::Warning("Saved data: skipping key " + k + " of unknown kind");
                break;
            }
        }
        if (rc != SQLITE_DONE) return fail(rc);
    }

    rc = sqlite3_prepare_v2(db,
                            "INSERT INTO entries(key, kind, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO UPDATE "
                            "SET kind = excluded.kind, value = excluded.value",
                            -1, &upsert, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "DELETE FROM entries WHERE key = ?1", -1, &remove, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "DELETE FROM entries WHERE key >= ?1 AND key < ?2", -1, &removeRange,
                                nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    KeepMisfitsAside(misfits);
    return true;
}

void KeyValueStore::KeepMisfitsAside(const std::vector<std::pair<std::string, std::string>>& misfits) {
    if (misfits.empty()) return;
    // The copy and the row's removal in one commit: the row is never gone
    // without its copy, and the next start does not find it again.
    BeginGroup();
    for (const auto& [key, held] : misfits) {
        if (!held.empty()) {
            const std::string place = KeepAside(*this, key + "Damaged", held);
            Log::Warning("Saved data: what key " + key + " held is kept under \"" + place + "\"");
        }
        // Not among the values, so the commit removes its row.
        Changed(key);
    }
    EndGroup();
}

bool KeyValueStore::ConvertOldLayout(const std::string& shownPath) {
    bool old = false;
    {
        Statement layout;
        if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'entries'", -1,
                               &layout.stmt, nullptr) != SQLITE_OK)
            return false;
        if (sqlite3_step(layout.stmt) == SQLITE_ROW) {
            const unsigned char* sql = sqlite3_column_text(layout.stmt, 0);
            std::string text = sql ? reinterpret_cast<const char*>(sql) : "";
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
            old = text.find("WITHOUT ROWID") != std::string::npos;
        }
    }
    if (!old) return true;
    // One transaction: a kill during it leaves the old layout whole.
    if (Exec("BEGIN IMMEDIATE") && Exec(kConvertOldLayout) && Exec("COMMIT")) {
        Log::Info("Saved data: " + shownPath + " converted to the layout with row numbers");
        return true;
    }
    if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
    return false;
}

void KeyValueStore::CloseDb() {
    if (writer) writer->Forget();
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    sqlite3_finalize(removeRange);
    upsert = remove = removeRange = nullptr;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

void KeyValueStore::Close() {
    Settle();
    DeriveNow();
    groupDepth = 0;
    saveInGroup = false;
    offFrameInGroup = false;
    if (db && pendingCount() > 0) Save();
    CloseDb();
    values.clear();
    dirty.clear();
    prefixesDeleted.clear();
    clearPending = false;
    failing = false;
    opened = false;
    readOnly = false;
    inUse = false;
    wrongKindReported.clear();
    path.clear();
}

bool KeyValueStore::Exec(const char* sql) {
    return db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int KeyValueStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const auto* v = std::get_if<std::int64_t>(&it->second);
    if (!v) return WrongKind(key, it->second, Kind::Int), defaultValue;
    // A file edited from outside may hold more than an int; saturate rather than wrap, and say so.
    if (*v > std::numeric_limits<int>::max() || *v < std::numeric_limits<int>::min()) {
        const int held = *v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
        if (wrongKindReported.insert(key).second)
            Log::Warning("Saved data: key " + key + " holds " + std::to_string(*v) +
                         ", beyond a whole number's range; it reads as " + std::to_string(held));
        return held;
    }
    return static_cast<int>(*v);
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const auto* v = std::get_if<double>(&it->second);
    if (!v) return WrongKind(key, it->second, Kind::Float), defaultValue;
    // A double beyond the float range would be undefined as a float.
    if (!std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) {
        WrongKind(key, it->second, Kind::Float);
        return defaultValue;
    }
    return static_cast<float>(*v);
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
    // Worked out off the frame and not in memory yet: the commit is waited for.
    if (!derivedUnread.empty() && derivedUnread.count(key)) const_cast<KeyValueStore*>(this)->Settle();
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const auto* v = std::get_if<std::string>(&it->second);
    if (!v) return WrongKind(key, it->second, Kind::String), defaultValue;
    return *v;
}

bool KeyValueStore::WrongKind(const std::string& key, const Value& value, Kind wanted) const {
    if (!wrongKindReported.insert(key).second) return true;
    const int held = static_cast<int>(value.index());
    const std::string what = held == static_cast<int>(wanted) ? std::string("a number out of range")
                                                              : std::string(KindName(held)) + ", not " +
                                                                    KindName(static_cast<int>(wanted));
    Log::Warning("Saved data: key " + key + " holds " + what + "; using the default");
    return true;
}

void KeyValueStore::SetInt(const std::string& key, int value) {
    Set(key, static_cast<std::int64_t>(value));
}
void KeyValueStore::SetFloat(const std::string& key, float value) {
    Set(key, static_cast<double>(value));
}
void KeyValueStore::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}
void KeyValueStore::SetString(const std::string& key, std::string&& value) {
    Set(key, std::move(value));
}

void KeyValueStore::SwapString(const std::string& key, std::string& value) {
    Settle();
    auto& slot = values[key];
    if (auto* held = std::get_if<std::string>(&slot)) {
        held->swap(value);
    } else {
        slot = std::move(value);
        value.clear();
    }
    Changed(key);
}

bool KeyValueStore::HasKey(const std::string& key) const {
    return values.count(key) > 0;
}

std::vector<std::string> KeyValueStore::KeysStartingWith(const std::string& prefix) const {
    std::vector<std::string> keys;
    for (const auto& entry : values)
        if (entry.first.compare(0, prefix.size(), prefix) == 0) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::optional<KeyValueStore::Kind> KeyValueStore::KindOf(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return static_cast<Kind>(it->second.index());
}

void KeyValueStore::Set(const std::string& key, Value value) {
    Settle();
    ForgetDerived(key, true);
    values[key] = std::move(value);
    Changed(key);
}

void KeyValueStore::Changed(const std::string& key) {
    if (!db) return;
    changedSinceSave = true;
    // A key written alone must not be overtaken by a deletion still pending before it.
    if (groupDepth > 0 || !prefixesDeleted.empty()) {
        dirty.insert(key);
        if (groupDepth == 0) Commit(false);
        return;
    }
    DurableWrites::Before("store " + key);
    auto it = values.find(key);
    if (WriteOne(key, it == values.end() ? nullptr : &it->second)) {
        dirty.erase(key);
        LogCommitted(false);
        ReportWriteSuccess();
    } else {
        dirty.insert(key);
        ReportWriteFailure(it == values.end() ? "delete" : "write");
    }
}

void KeyValueStore::DeleteKey(const std::string& key) {
    Settle();
    ForgetDerived(key, true);
    if (values.erase(key) == 0 && dirty.count(key) == 0) return;
    Changed(key);
}

void KeyValueStore::DeleteKeysStartingWith(const std::string& prefix) {
    Settle();
    ForgetDerived(prefix, false);
    std::size_t gone = std::erase_if(values, [&](const auto& entry) { return StartsWith(entry.first, prefix); });
    // What was pending under the prefix goes with the deletion.
    gone += std::erase_if(dirty, [&](const std::string& key) { return StartsWith(key, prefix); });
    if (gone == 0 || !db) return;
    changedSinceSave = true;
    prefixesDeleted.insert(prefix);
    if (groupDepth == 0) Commit(false);
}

void KeyValueStore::DeleteAll() {
    Settle();
    derived.clear();
    values.clear();
    dirty.clear();
    prefixesDeleted.clear();
    if (!db) return;
    changedSinceSave = true;
    if (groupDepth > 0) {
        clearPending = true;
        return;
    }
    DurableWrites::Before("store (every key deleted)");
    if (Exec("DELETE FROM entries")) {
        clearPending = false;
        LogCommitted(false);
        ReportWriteSuccess();
    } else {
        clearPending = true;
        ReportWriteFailure("clear");
    }
}

bool KeyValueStore::WriteOne(const std::string& key, const Value* value) {
    sqlite3_stmt* stmt = value ? upsert : remove;
    if (!stmt) return false;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value) {
        sqlite3_bind_int(stmt, 2, static_cast<int>(value->index()));
        if (const auto* i = std::get_if<std::int64_t>(value))
            sqlite3_bind_int64(stmt, 3, *i);
        else if (const auto* d = std::get_if<double>(value))
            sqlite3_bind_double(stmt, 3, *d);
        else {
            const auto& s = std::get<std::string>(*value);
            sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

bool KeyValueStore::DeleteRange(const std::string& prefix) {
    const std::string past = PastPrefix(prefix);
    if (past.empty()) {
        // Only a prefix of nothing but 0xff bytes has no key after it.
        Statement rest;
        if (sqlite3_prepare_v2(db, "DELETE FROM entries WHERE key >= ?1", -1, &rest.stmt, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(rest.stmt, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
        return sqlite3_step(rest.stmt) == SQLITE_DONE;
    }
    if (!removeRange) return false;
    sqlite3_reset(removeRange);
    sqlite3_bind_text(removeRange, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(removeRange, 2, past.data(), static_cast<int>(past.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(removeRange);
    sqlite3_reset(removeRange);
    return rc == SQLITE_DONE;
}

bool KeyValueStore::WritePending(const std::map<std::string, Value>* derivedValues) {
    if (clearPending) {
        // The memory map is the truth once a clear failed: rewrite it whole.
        if (!Exec("DELETE FROM entries")) return false;
        for (auto& [key, value] : values)
            if (!WriteOne(key, &value)) return false;
        return true;
    }
    for (const auto& prefix : prefixesDeleted)
        if (!DeleteRange(prefix)) return false;
    for (const auto& key : dirty) {
        if (derivedValues)
            if (auto d = derivedValues->find(key); d != derivedValues->end()) {
                if (!WriteOne(key, &d->second)) return false;
                continue;
            }
        auto it = values.find(key);
        if (!WriteOne(key, it == values.end() ? nullptr : &it->second)) return false;
    }
    return true;
}

void KeyValueStore::SetDerivedString(const std::string& key, const std::string& from, Derive derive) {
    Settle();
    ForgetDerived(key, true);
    if (groupDepth == 0) {
        auto it = values.find(from);
        const auto* text = it == values.end() ? nullptr : std::get_if<std::string>(&it->second);
        Set(key, derive(text ? *text : std::string()));
        return;
    }
    // A text until it is worked out, so that the key is there and of its kind.
    values[key] = std::string();
    derived.push_back({key, from, derive, {}});
    Changed(key);
}

void KeyValueStore::SetStringMadeOnCommit(const std::string& key, Make make) {
    Settle();
    ForgetDerived(key, true);
    if (groupDepth == 0) {
        std::string text;
        make(text);
        Set(key, std::move(text));
        return;
    }
    // The text before stays until the new one is made: a commit that cannot
    // make it writes nothing, and nothing reads a half-made world.
    if (auto it = values.find(key); it == values.end() || !std::holds_alternative<std::string>(it->second))
        values[key] = std::string();
    derived.push_back({key, {}, nullptr, std::move(make)});
    Changed(key);
}

std::string KeyValueStore::WorkOut(const Derived& d, const std::map<std::string, Value>* madeNow) const {
    std::string out;
    if (d.make) {
        d.make(out);
        return out;
    }
    const Value* from = nullptr;
    if (madeNow)
        if (auto m = madeNow->find(d.from); m != madeNow->end()) from = &m->second;
    if (!from)
        if (auto it = values.find(d.from); it != values.end()) from = &it->second;
    const auto* text = from ? std::get_if<std::string>(from) : nullptr;
    return d.derive(text ? *text : std::string());
}

void KeyValueStore::DeriveNow() {
    // In the order asked: a digest of a text made in this group reads the new text.
    // Forgotten only once all are made, so a failure leaves them to be made again.
    for (const auto& d : derived) values[d.key] = WorkOut(d, nullptr);
    derived.clear();
}

void KeyValueStore::ForgetDerived(const std::string& prefix, bool wholeKey) {
    std::erase_if(derived, [&](const Derived& d) { return wholeKey ? d.key == prefix : StartsWith(d.key, prefix); });
}

bool KeyValueStore::Save() {
    Settle();
    if (groupDepth > 0) {
        saveInGroup = true;
        return true;
    }
    if (!db) {
        if (path.empty()) return true;       // an in-memory store has nothing to save
        if (readOnly || inUse) return false; // said once at opening
        Log::Error("Saved data: cannot save, " + path + " is not open; values are kept in memory");
        return false;
    }
    if (!changedSinceSave && pendingCount() == 0) return true;
    return Commit(true);
}

void KeyValueStore::BeginGroup() {
    ++groupDepth;
}

void KeyValueStore::FinishOffFrame() {
    if (groupDepth > 0) offFrameInGroup = true;
}

void KeyValueStore::WaitForWrites() {
    Settle();
}

bool KeyValueStore::EndGroup() {
    if (groupDepth == 0) return true; // closed meanwhile: Close wrote what it held
    if (--groupDepth > 0) return true;
    Settle();
    const bool full = saveInGroup;
    const bool offFrame = offFrameInGroup;
    saveInGroup = offFrameInGroup = false;
    if (full) return Save();
    if (!db || pendingCount() == 0) {
        DeriveNow();
        return true;
    }
    return Commit(false, offFrame);
}

bool KeyValueStore::Commit(bool full, bool offFrame) {
    std::string what = "store";
    if (clearPending) what += " (every key deleted)";
    for (const auto& prefix : prefixesDeleted)
        what += " " + prefix + "*";
    for (const auto& key : dirty)
        what += " " + key;
    DurableWrites::Before(what);
    if (offFrame && !full) {
        // Until it is settled nothing here changes: the thread reads the
        // pending keys and their values where they are.
        if (!writer) writer = std::make_unique<Writer>(syncSeconds);
        writer->handedOver = true;
        writer->derivedValues.clear();
        for (const auto& d : derived) derivedUnread.insert(d.key);
        writer->unmade.clear();
        writer->Start([this, asked = derived] {
            try {
                for (const auto& d : asked) writer->derivedValues[d.key] = WorkOut(d, &writer->derivedValues);
            } catch (const std::exception& e) {
                // Nothing is committed; the caller's thread makes them again as it settles.
                writer->derivedValues.clear();
                writer->unmade = asked;
                writer->ok = false;
                writer->why = std::string("a value to be written could not be made (") + e.what() + ")";
                return;
            }
            writer->ok = RunTransaction(false, writer->why, &writer->derivedValues);
            // Synced within the interval, whenever the caller next looks.
            if (writer->ok) writer->Committed(LogFile());
        });
        derived.clear();
        return true;
    }
    DeriveNow();
    // FULL for a Save: the log is synced, and with it every value committed
    // since the last Save.
    if (full) Exec("PRAGMA synchronous=FULL");
    std::string why;
    const bool ok = RunTransaction(full, why);
    if (full) Exec("PRAGMA synchronous=NORMAL");
    return Committed(full, ok, why);
}

bool KeyValueStore::RunTransaction(bool full, std::string& why,
                                   const std::map<std::string, Value>* derivedValues) {
    bool ok = Exec("BEGIN IMMEDIATE");
    ok = ok && WritePending(derivedValues);
    if (full) ok = ok && Exec("UPDATE saves SET count = count + 1 WHERE id = 1");
    ok = ok && Exec("COMMIT");
    if (!ok) {
        why = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
    }
    return ok;
}

bool KeyValueStore::Committed(bool full, bool ok, const std::string& why) {
    if (ok) LogCommitted(full);
    if (!ok) {
        if (full || !failing)
            Log::Error("Saved data: " + std::string(full ? "saving" : "writing") + " to " + path +
                       " failed: " + why + "; values are kept in memory" + (full ? "" : " and saved later"));
        failing = true;
        return false;
    }
    dirty.clear();
    prefixesDeleted.clear();
    clearPending = false;
    if (full) changedSinceSave = false;
    ReportWriteSuccess();
    return true;
}

void KeyValueStore::LogCommitted(bool synced) {
    if (!db || (synced && !writer) || (!writer && syncSeconds <= 0)) return;
    if (!writer) writer = std::make_unique<Writer>(syncSeconds);
    if (synced) {
        writer->Synced();
        return;
    }
    writer->Committed(LogFile());
}

sqlite3_file* KeyValueStore::LogFile() const {
    // Through SQLite: a sync from the store's thread is then the same sync
    // SQLite would make, seen by whatever file layer it uses.
    sqlite3_file* log = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
        !log->pMethods)
        return nullptr;
    return log;
}

void KeyValueStore::SetSyncSeconds(double seconds) {
    syncSeconds = seconds;
    if (!writer) return;
    Settle();
    writer.reset();
}

bool KeyValueStore::SyncPending() const {
    if (!writer) return false;
    const std::lock_guard lock(writer->mutex);
    return writer->unsynced || writer->syncing;
}

void KeyValueStore::Settle() {
    if (!writer || !writer->handedOver) return;
    writer->Wait();
    writer->handedOver = false;
    for (auto& [key, value] : writer->derivedValues) values[key] = std::move(value);
    writer->derivedValues.clear();
    derivedUnread.clear();
    Committed(false, writer->ok, writer->why);
    if (!writer->unmade.empty()) {
        // Made here instead, before anything else is committed with them.
        derived.insert(derived.begin(), writer->unmade.begin(), writer->unmade.end());
        writer->unmade.clear();
        DeriveNow();
    }
}

void KeyValueStore::ReportWriteFailure(const char* what) {
    // One line per failing stretch: a full disk would otherwise log every Set.
    if (failing) return;
    failing = true;
    Log::Error(std::string("Saved data: ") + what + " to " + path + " failed: " + sqlite3_errmsg(db) +
               "; values are kept in memory and saved later");
}

void KeyValueStore::ReportWriteSuccess() {
    if (!failing || pendingCount() > 0) return;
    failing = false;
    Log::Info("Saved data: writing to " + path + " works again");
}

// ---------------------------------------------------------------------------

namespace {
struct Shared {
    KeyValueStore store;
    std::string dataFolder; // the folder the store was opened for
    bool pinned = false;    // opened on an explicit file
};
// Never destroyed: a store closing during static destruction could log
// through an already destroyed sink. Every commit is already on disk; the app
// calls SaveStore::Close() on its way out to tidy the log file.
Shared& TheShared() {
    static Shared* shared = new Shared;
    return *shared;
}
} // namespace

KeyValueStore& SaveStore::Instance() {
    Shared& s = TheShared();
    if (s.pinned) return s.store;
    const std::string& folder = Application::persistentDataPath();
    if (s.store.isOpen() && folder == s.dataFolder) return s.store;
    s.dataFolder = folder;
    if (folder.empty()) {
        Log::Warning("Saved data: no data folder; values are kept in memory for this run");
        s.store.OpenInMemory();
    } else {
        s.store.Open((std::filesystem::path(folder) / fileName).string());
    }
    return s.store;
}

bool SaveStore::Open(const std::string& filePath) {
    Shared& s = TheShared();
    s.pinned = true;
    s.dataFolder.clear();
    return s.store.Open(filePath);
}

void SaveStore::Close() {
    Shared& s = TheShared();
    s.store.Close();
    s.pinned = false;
    s.dataFolder.clear();
}

} // namespace engine
