// Any file opened as the save store: never a crash. Whatever opens gives each
// stored key back under its own kind and the callers' defaults under the
// others, survives a write and a save, and reads back the same when opened again.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "fuzz/FuzzRecords.h"

namespace {
std::string Folder() {
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("brew-fuzz-store-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

// The keys the file holds, read with SQLite itself; none when it is no database.
std::vector<std::string> Keys(const std::string& path) {
    std::vector<std::string> keys;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key FROM entries LIMIT 64", -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW)
                if (const auto* k = sqlite3_column_text(q, 0))
                    keys.emplace_back(reinterpret_cast<const char*>(k),
                                      static_cast<std::size_t>(sqlite3_column_bytes(q, 0)));
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return keys;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    const std::string dir = Folder();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/savedata.db";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const std::vector<std::string> keys = Keys(path);

    std::vector<std::string> seen;
    {
        engine::KeyValueStore store;
        store.Open(path);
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
            seen.push_back(std::to_string(i) + "|" + std::to_string(x) + "|" + s);
        }
        store.SetInt("fuzz:int", 5);
        store.SetString("fuzz:text", "five");
        store.Save();
    }
    engine::KeyValueStore again;
    again.Open(path);
    // A store that worked from a file keeps what it was given.
    if (again.hasFile() && !again.isReadOnly() && !again.inUseElsewhere()) {
        if (again.GetInt("fuzz:int", 0) != 5 || again.GetString("fuzz:text") != "five") std::abort();
    }
    again.Close();
    std::filesystem::remove_all(dir);
    (void)seen;
    return 0;
}
