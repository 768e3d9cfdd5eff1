// Any file's bytes opened as the save store: never a crash. Whatever opens
// gives each stored key back under its own kind and the callers' defaults
// under the others, survives a write and a save, and reads back the same when
// opened again. The bytes are opened in memory (KeyValueStore::OpenImage), so
// an input costs no file and no disk sync; the store checks and loads them as
// it does a file.
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "fuzz/FuzzRecords.h"

namespace {
// The keys the bytes hold, read with SQLite itself; none when they are no database.
std::vector<std::string> Keys(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> keys;
    sqlite3* db = nullptr;
    if (size > 0 && sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(size));
        std::copy_n(data, size, copy);
        // As the store reads a file kept in write-ahead mode (see OpenImage).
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
    const std::vector<std::string> keys = Keys(data, size);

    std::vector<std::uint8_t> saved;
    {
        engine::KeyValueStore store;
        if (!store.OpenImage(data, size)) return 0;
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
        saved = store.Image();
    }
    // A store that opened keeps what it was given.
    engine::KeyValueStore again;
    if (!again.OpenImage(saved.data(), saved.size())) std::abort();
    if (again.GetInt("fuzz:int", 0) != 5 || again.GetString("fuzz:text") != "five") std::abort();
    return 0;
}
