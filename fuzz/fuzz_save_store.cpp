// Any file's bytes opened as the save store: never a crash. Whatever opens
// gives each stored key back under its own kind and the callers' defaults
// under the others, survives a write and a save, and reads back the same when
// opened again. The bytes are a file the store opens as the game does
// (KeyValueStore::Open: its write-ahead log, its checks, a bad file moved
// aside), in a folder in memory (/dev/shm where there is one), so an input
// costs no disk.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "fuzz/FuzzRecords.h"

namespace {
namespace fs = std::filesystem;

// A folder of the run's own, gone when it ends (kept for the whole run, so
// never destroyed before the handler that removes it).
const std::string& Folder() {
    static const std::string* folder = [] {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string templ = (base / "brew-fuzz-store-XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        auto* kept = new std::string(templ);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Folder(), ignored);
        });
        return kept;
    }();
    return *folder;
}

// The keys the bytes hold, read with SQLite itself from a copy in memory;
// none when they are no database.
std::vector<std::string> Keys(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> keys;
    sqlite3* db = nullptr;
    if (size > 0 && sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(size));
        std::copy_n(data, size, copy);
        // A copy in memory keeps no write-ahead log: a file in that mode is
        // read as the rollback file it is without its log.
        if (size >= 20 && copy[18] == 2 && copy[19] == 2) copy[18] = copy[19] = 1;
        if (sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(size),
                                static_cast<sqlite3_int64>(size),
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT key FROM entries LIMIT 64", -1, &q, nullptr) == SQLITE_OK)
                while (sqlite3_step(q) == SQLITE_ROW)
                    if (const auto* k = sqlite3_column_text(q, 0))
                        keys.emplace_back(reinterpret_cast<const char*>(k),
                                          static_cast<std::size_t>(sqlite3_column_bytes(q, 0)));
            sqlite3_finalize(q);
        }
    }
    sqlite3_close(db);
    return keys;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) fs::remove_all(entry.path(), ec);
    const std::string path = Folder() + "/savedata.db";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::vector<std::string> keys = Keys(data, size);

    {
        engine::KeyValueStore store;
        // No power cut threatens a fuzzed file: its commits wait for the Save.
        store.SetSyncSeconds(0);
        store.Open(path);
        if (!store.hasFile()) return 0;
        for (const auto& key : keys) {
            const auto kind = store.KindOf(key);
            if (kind.has_value() != store.HasKey(key)) std::abort();
            // Each kind's reader answers; the wrong ones give the default.
            const int i = store.GetInt(key, -7);
            const float x = store.GetFloat(key, -7.0f);
            const std::string s = store.GetString(key, "<default>");
            if (kind && *kind != engine::KeyValueStore::Kind::Int && i != -7) std::abort();
            if (kind && *kind != engine::KeyValueStore::Kind::Float && x != -7.0f) std::abort();
            if (kind && *kind != engine::KeyValueStore::Kind::String && s != "<default>") std::abort();
        }
        store.SetInt("fuzz:int", 5);
        store.SetString("fuzz:text", "five");
        if (!store.Save()) return 0;
    }
    // A store that opened keeps what it was given.
    engine::KeyValueStore again;
    again.SetSyncSeconds(0);
    again.Open(path);
    if (!again.hasFile()) std::abort();
    if (again.GetInt("fuzz:int", 0) != 5 || again.GetString("fuzz:text") != "five") std::abort();
    return 0;
}
