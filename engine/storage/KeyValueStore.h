#pragma once
#include <cstdint>

#include "engine/core/Application.h"
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_file;

namespace engine {

// A persistent map from key to an integer, a float or a text, kept in one
// SQLite file. Every value also lives in memory, so reads never touch the disk
// and a store whose file cannot be written keeps working for the rest of the
// run.
//
// Durability: each Set commits at once (the database runs in WAL mode with
// synchronous=NORMAL), so a value that was set survives the process being
// killed right after. Save commits everything changed since the last Save once
// more in one transaction with synchronous=FULL, which syncs the log to disk,
// so what was saved also survives a power cut. Values whose write failed stay
// pending and Save retries them.
//
// Changes that only make sense together (a price and what it bought) go in a
// group: between BeginGroup and the matching EndGroup they stay in memory, and
// the outermost EndGroup commits them in one transaction, so a process killed
// at any instant keeps all of them or none.
//
// A group asked to finish off the frame (FinishOffFrame) commits on the
// store's own thread instead, the same one transaction; until it is done every
// later change waits for it before it is made, so the file always holds the
// commits in the order they were made.
class KeyValueStore {
public:
    enum class Kind { Int, Float, String };

    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens (creating it if needed) the database file and loads every value.
    // An unreadable file is moved aside and replaced by an empty store; a file
    // that cannot be opened at all leaves the store working in memory only.
    // Both are logged as errors. A file or folder that cannot be written
    // (read-only) has its values loaded all the same, and the store then
    // works in memory: one warning says that progress is not saved. A file
    // another process holds (a second copy of the game) is left alone, and
    // inUseElsewhere() says so. Returns true when the file is in use.
    bool Open(const std::string& filePath);
    // An in-memory store that never touches the disk.
    void OpenInMemory();
    // Closes the file after one last attempt to write pending values.
    void Close();
    bool isOpen() const { return opened; }
    // False when the values live in memory only (no file, or it failed to open).
    bool hasFile() const { return db != nullptr; }
    // The file's values were loaded, but it cannot be written: nothing is saved.
    bool isReadOnly() const { return readOnly; }
    // The file is held by another process, so its values were not loaded.
    bool inUseElsewhere() const { return inUse; }
    const std::string& filePath() const { return path; }

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    std::optional<Kind> KindOf(const std::string& key) const;
    // Every key that begins with prefix, in order; looks at every key held.
    std::vector<std::string> KeysStartingWith(const std::string& prefix) const;
    void SetString(const std::string& key, std::string&& value);
    // Sets a text and hands back in `value` the text the key held before (or
    // an empty one): a large text written again and again then reuses its
    // buffers instead of allocating and faulting in new ones.
    void SwapString(const std::string& key, std::string& value);
    // Sets key to derive(the text of `from`) as its group commits it, worked
    // out where the commit is made: off the frame when the group finishes
    // there (FinishOffFrame), so a long text's digest costs the frame nothing.
    // Until then key reads as a text, and reading it waits for the commit.
    using Derive = std::string (*)(const std::string& from);
    void SetDerivedString(const std::string& key, const std::string& from, Derive derive);
    // Sets key to the text `make` writes, made as the group commits it: off
    // the frame when the group finishes there, so a long text costs the frame
    // nothing. `make` owns whatever it reads. Until the commit key keeps its
    // text before, and reading it waits for the commit; a text derived from
    // key in the same group is worked out from the new one. Outside a group
    // it is made at once.
    using Make = std::function<void(std::string& into)>;
    void SetStringMadeOnCommit(const std::string& key, Make make);
    void DeleteKey(const std::string& key);
    // Every key that begins with prefix, in one statement.
    void DeleteKeysStartingWith(const std::string& prefix);
    void DeleteAll();

    // Makes every change so far durable in one transaction. False (logged)
    // when the file could not be written; the values stay in memory. Inside a
    // group it is done, with the group's changes, when the group ends.
    bool Save();

    // Groups nest; reads inside one see its changes. A group does not outlive
    // Close (which writes what it held).
    void BeginGroup();
    // The outermost end commits the group's changes (with synchronous=FULL
    // when a Save was asked for inside it). False (logged once) when that
    // commit failed; the values stay in memory and pending.
    bool EndGroup();
    bool inGroup() const { return groupDepth > 0; }
    // The open group's commit is made on the store's own thread when the
    // outermost group ends (not a Save's: that one syncs, and its caller waits
    // for it). A failure is logged when the store is next used, and the
    // values stay pending as after any failed commit.
    void FinishOffFrame();
    // Waits for a commit finishing off the frame, if one is.
    void WaitForWrites();

    // Commits between Saves are synced to the disk by the store's own thread,
    // at most this long after they were made (a power cut loses at most that);
    // 0 leaves them to the next Save (a store whose durability nobody needs).
    static constexpr double kSyncSeconds = 10.0;
    void SetSyncSeconds(double seconds);
    // Something was committed that neither a Save nor the store's thread has synced yet.
    bool SyncPending() const;

    // Number of changes not yet known to be on disk.
    std::size_t pendingCount() const { return dirty.size() + prefixesDeleted.size() + (clearPending ? 1 : 0); }
    std::size_t size() const { return values.size(); }

private:
    using Value = std::variant<std::int64_t, double, std::string>;

    void Set(const std::string& key, Value value);
    // The value of key changed in memory: committed now, or with its group.
    void Changed(const std::string& key);
    // shownPath names the file in the log (the read-only path opens a copy).
    bool OpenFile(const std::string& filePath, const std::string& shownPath, bool& corrupt);
    bool OpenReadOnly(const std::string& filePath);
    // Present under another kind: logged once per key, the caller's default used.
    bool WrongKind(const std::string& key, const Value& value, Kind wanted) const;
    bool LoadAll();
    // Each row of the wrong kind read at the open: what it held kept aside
    // under its key followed by "Damaged", the row itself gone.
    void KeepMisfitsAside(const std::vector<std::pair<std::string, std::string>>& misfits);
    void CloseDb();
    bool WriteOne(const std::string& key, const Value* value);
    bool DeleteRange(const std::string& prefix);
    // derivedValues: values worked out for this commit, written in place of memory's.
    bool WritePending(const std::map<std::string, Value>* derivedValues);
    // The derived values of the open group, worked out now.
    void DeriveNow();
    void ForgetDerived(const std::string& prefix, bool wholeKey);
    // One transaction of every pending change; `full` makes it a Save, and
    // `offFrame` hands it to the store's thread.
    bool Commit(bool full, bool offFrame = false);
    // The transaction itself; on failure `why` says what SQLite said.
    bool RunTransaction(bool full, std::string& why, const std::map<std::string, Value>* derivedValues = nullptr);
    // What a finished transaction leaves behind, on the caller's thread.
    bool Committed(bool full, bool ok, const std::string& why);
    // A commit reached the log; `synced` when it was a Save's.
    void LogCommitted(bool synced);
    sqlite3_file* LogFile() const;
    // Before anything changes: the commit off the frame, if one is under way, is done.
    void Settle();
    // The file layout before every key had a row number: converted in place.
    bool ConvertOldLayout(const std::string& shownPath);
    bool Exec(const char* sql);
    void ReportWriteFailure(const char* what);
    void ReportWriteSuccess();

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeRange = nullptr;
    bool opened = false;
    bool readOnly = false;
    bool inUse = false;
    bool failing = false; // a write failed and has not been followed by a good one
    bool clearPending = false;
    bool changedSinceSave = false; // a Save has something to make durable
    int groupDepth = 0;
    bool saveInGroup = false; // a Save was asked for inside the open group
    bool offFrameInGroup = false; // the open group finishes off the frame
    std::string path;
    std::unordered_map<std::string, Value> values;
    mutable std::set<std::string> wrongKindReported;
    // Keys changed since the last successful commit: the value in `values`,
    // or a deleted key when it is not there. Deleted prefixes go first.
    std::set<std::string> dirty;
    std::set<std::string> prefixesDeleted;
    // Worked out from the text of `from`, or made by `make`.
    struct Derived {
        std::string key, from;
        Derive derive = nullptr;
        Make make;
    };
    // One derived value; `madeNow` holds those of the same commit worked out before it.
    std::string WorkOut(const Derived& d, const std::map<std::string, Value>* madeNow) const;
    std::vector<Derived> derived;        // asked for in the open group
    std::set<std::string> derivedUnread; // worked out off the frame, not yet in memory
    // The store's thread, for commits finishing off the frame.
    struct Writer;
    std::unique_ptr<Writer> writer;
    double syncSeconds = kSyncSeconds;
};

// The game's one store, in the data folder (Application::persistentDataPath()).
// It opens on first use and reopens when the data folder changes; without a
// data folder it works in memory.
class SaveStore {
public:
    static constexpr const char* fileName = "savedata.db";

    static KeyValueStore& Instance();
    // Points the store at a file of the caller's choosing (tests); it stays
    // there until Close, even if the data folder changes.
    static bool Open(const std::string& filePath);
    static void Close();

    static int GetInt(const std::string& key, int defaultValue = 0) {
        return Instance().GetInt(key, defaultValue);
    }
    static float GetFloat(const std::string& key, float defaultValue = 0.0f) {
        return Instance().GetFloat(key, defaultValue);
    }
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        return Instance().GetString(key, defaultValue);
    }
    static void SetInt(const std::string& key, int value) { Instance().SetInt(key, value); }
    static void SetFloat(const std::string& key, float value) { Instance().SetFloat(key, value); }
    static void SetString(const std::string& key, const std::string& value) {
        Instance().SetString(key, value);
    }
    static bool HasKey(const std::string& key) { return Instance().HasKey(key); }
    static std::vector<std::string> KeysStartingWith(const std::string& prefix) {
        return Instance().KeysStartingWith(prefix);
    }
    static void SwapString(const std::string& key, std::string& value) { Instance().SwapString(key, value); }
    static void DeleteKey(const std::string& key) { Instance().DeleteKey(key); }
    static void DeleteKeysStartingWith(const std::string& prefix) { Instance().DeleteKeysStartingWith(prefix); }
    static void DeleteAll() { Instance().DeleteAll(); }
    static bool Save() { return Instance().Save(); }

    // The store's changes made while one lives commit together when the
    // outermost one ends (KeyValueStore::BeginGroup).
    class [[nodiscard]] Group {
    public:
        Group() : store(Instance()) { store.BeginGroup(); }
        ~Group() { store.EndGroup(); }
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

    private:
        KeyValueStore& store;
    };
};

} // namespace engine
