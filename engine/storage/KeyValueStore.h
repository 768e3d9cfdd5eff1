#pragma once
#include <cstdint>

#include "engine/core/Application.h"
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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
class KeyValueStore {
public:
    enum class Kind { Int, Float, String };

    KeyValueStore() = default;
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
    // Opens a copy of a database file's bytes as Open opens the file (checked,
    // then loaded); its writes stay in that copy and nothing touches the disk.
    // An unreadable image leaves an empty store working in memory (logged).
    bool OpenImage(const std::uint8_t* data, std::size_t size);
    // The open database as the bytes of a file; empty without one.
    std::vector<std::uint8_t> Image() const;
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
    void DeleteKey(const std::string& key);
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

    // Number of changes not yet known to be on disk.
    std::size_t pendingCount() const { return dirty.size() + (clearPending ? 1 : 0); }
    std::size_t size() const { return values.size(); }

private:
    using Value = std::variant<std::int64_t, double, std::string>;

    void Set(const std::string& key, Value value);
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
    bool WritePending();
    // One transaction of every pending change; `full` makes it a Save.
    bool Commit(bool full);
    bool Exec(const char* sql);
    void ReportWriteFailure(const char* what);
    void ReportWriteSuccess();

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    bool opened = false;
    bool readOnly = false;
    bool inUse = false;
    bool failing = false; // a write failed and has not been followed by a good one
    bool clearPending = false;
    bool changedSinceSave = false; // a Save has something to make durable
    int groupDepth = 0;
    bool saveInGroup = false; // a Save was asked for inside the open group
    std::string path;
    // The bytes OpenImage is loading, while it loads them.
    const std::uint8_t* imageData = nullptr;
    std::size_t imageSize = 0;
    std::unordered_map<std::string, Value> values;
    mutable std::set<std::string> wrongKindReported;
    // Keys changed since the last successful Save: the new value, or nothing
    // for a deleted key.
    std::map<std::string, std::optional<Value>> dirty;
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
    static void DeleteKey(const std::string& key) { Instance().DeleteKey(key); }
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
