#include "garden/GardenWorldChanges.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/serial/Json.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/PlayerData.h"
#include "framework/PlayerDataUtil.h"

using Store = engine::SaveStore;

namespace {
constexpr const char* kBase = "base";
constexpr const char* kCell = "cell:";
constexpr const char* kBrewling = "brewling:";
constexpr const char* kInventory = "inventory";
constexpr const char* kDecoration = "decoration:";

const char* WorldKey(int world) { return world == 1 ? PlayerData::gardenGrid2 : PlayerData::gardenGrid; }

std::string HashText(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string CellName(engine::Vector2Int at) { return std::to_string(at.x) + "," + std::to_string(at.y); }

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// "x,y" as a cell; false for anything else.
bool ReadCellName(const std::string& name, engine::Vector2Int& at) {
    int x = 0, y = 0, used = 0;
    if (std::sscanf(name.c_str(), "%d,%d%n", &x, &y, &used) != 2 || used != static_cast<int>(name.size()))
        return false;
    at = {x, y};
    return true;
}

// The world's records are written only beside the name of the text they
// belong to; a world saved by an older build has none until its first record.
void NameTheText(int world) {
    const std::string key = GardenWorldChanges::Prefix(world) + kBase;
    if (Store::HasKey(key)) return;
    Store::SetString(key, HashText(GardenWorldChanges::Hash(PlayerDataUtil::GetString(WorldKey(world), ""))));
}

void Write(int world, const std::string& name, const std::string& value) {
    const Store::Group together;
    NameTheText(world);
    Store::SetString(GardenWorldChanges::Prefix(world) + name, value);
}

struct AsideEntry {
    std::string key;
    std::string value;
    void VisitFields(engine::FieldVisitor& v) {
        v("key", key);
        v("value", value);
    }
};
struct Aside {
    std::vector<AsideEntry> entries;
    void VisitFields(engine::FieldVisitor& v) { v("entries", entries); }
};

// The records, with what was kept aside before, under the aside key; the
// records themselves go, so that no later start lays them.
void KeepAside(int world, const std::vector<std::string>& keys, const std::string& why) {
    const std::string asideKey = GardenWorldChanges::AsideKey(world);
    Aside aside;
    const std::string before = Store::GetString(asideKey, "");
    if (!before.empty() && !engine::FromJson(before, aside, asideKey)) aside.entries.push_back({"", before});
    const Store::Group together;
    for (const auto& key : keys) {
        aside.entries.push_back({key, Store::GetString(key, "")});
        Store::DeleteKey(key);
    }
    Store::SetString(asideKey, engine::ToJson(aside));
    engine::Log::Error("GardenController: the saved changes of world " + std::to_string(world) + " " + why +
                       "; they are not laid over the world and are kept under \"" + asideKey + "\"");
}
} // namespace

std::string GardenWorldChanges::Prefix(int world) {
    return PlayerDataUtil::FullKey(std::string(WorldKey(world)) + "Change:");
}

std::string GardenWorldChanges::AsideKey(int world) {
    return PlayerDataUtil::FullKey(std::string(WorldKey(world)) + "ChangesDamaged");
}

std::uint64_t GardenWorldChanges::Hash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

void GardenWorldChanges::WriteCell(int world, const GardenGrid::CellData& cell) {
    Write(world, kCell + CellName(cell.gridPosition), engine::ToJson(cell));
}

void GardenWorldChanges::WriteBrewling(int world, const GardenGrid::BrewlingData& record) {
    Write(world, kBrewling + std::to_string(record.brewlingId), engine::ToJson(record));
}

void GardenWorldChanges::WriteBrewlingGone(int world, int brewlingId) {
    Write(world, kBrewling + std::to_string(brewlingId), "");
}

void GardenWorldChanges::WriteInventory(int world, const GardenGrid::Inventory& inventory) {
    Write(world, kInventory, engine::ToJson(inventory));
}

void GardenWorldChanges::WriteDecoration(int world, const GardenGrid::Decoration& decoration) {
    Write(world, kDecoration + CellName(decoration.pos), engine::ToJson(decoration));
}

bool GardenWorldChanges::Any(int world) {
    for (const auto& key : Store::KeysStartingWith(Prefix(world)))
        if (key != Prefix(world) + kBase) return true;
    return false;
}

int GardenWorldChanges::ApplyTo(int world, const std::string& text, GardenGrid* grid) {
    const std::string prefix = Prefix(world);
    const std::string baseKey = prefix + kBase;
    std::vector<std::string> records;
    for (auto& key : Store::KeysStartingWith(prefix))
        if (key != baseKey) records.push_back(std::move(key));
    if (records.empty()) return 0;
    if (!grid) {
        KeepAside(world, records, "belong to a world text that does not read");
        return 0;
    }
    if (Store::GetString(baseKey, "") != HashText(Hash(text))) {
        KeepAside(world, records, "belong to another text of the world than the one saved");
        return 0;
    }
    int laid = 0;
    std::vector<std::string> unread;
    for (const auto& key : records) {
        const std::string name = key.substr(prefix.size());
        const std::string value = Store::GetString(key, "");
        bool read = false;
        engine::Vector2Int at;
        if (StartsWith(name, kCell) && ReadCellName(name.substr(std::char_traits<char>::length(kCell)), at)) {
            GardenGrid::CellData cell;
            GardenGrid::CellData* slot = grid->GetCell(at);
            read = slot && engine::FromJson(value, cell, key) && cell.gridPosition == at;
            if (read) *slot = std::move(cell);
        } else if (StartsWith(name, kBrewling)) {
            const std::string idText = name.substr(std::char_traits<char>::length(kBrewling));
            int id = 0, used = 0;
            if (std::sscanf(idText.c_str(), "%d%n", &id, &used) == 1 && used == static_cast<int>(idText.size())) {
                auto& list = grid->brewlings;
                auto same = [id](const GardenGrid::BrewlingData& b) { return b.brewlingId == id; };
                if (value.empty()) {
                    std::erase_if(list, same);
                    read = true;
                } else {
                    GardenGrid::BrewlingData record;
                    read = engine::FromJson(value, record, key) && record.brewlingId == id;
                    if (read) {
                        if (auto it = std::find_if(list.begin(), list.end(), same); it != list.end())
                            *it = std::move(record);
                        else
                            list.push_back(std::move(record));
                    }
                }
            }
        } else if (name == kInventory) {
            GardenGrid::Inventory inventory;
            read = engine::FromJson(value, inventory, key);
            if (read) grid->inventory = inventory;
        } else if (StartsWith(name, kDecoration) &&
                   ReadCellName(name.substr(std::char_traits<char>::length(kDecoration)), at)) {
            GardenGrid::Decoration decoration;
            read = engine::FromJson(value, decoration, key) && decoration.pos == at;
            if (read) grid->SetDecoration(at, decoration.decorationType);
        }
        if (read)
            ++laid;
        else
            unread.push_back(key);
    }
    if (!unread.empty()) KeepAside(world, unread, "hold records that do not read");
    return laid;
}

void GardenWorldChanges::Clear(int world) {
    const Store::Group together;
    Store::DeleteKeysStartingWith(Prefix(world));
    // Named where the commit is made: off the frame, a large world's hash costs the frame nothing.
    Store::Instance().SetDerivedString(Prefix(world) + kBase, PlayerDataUtil::FullKey(WorldKey(world)),
                                       [](const std::string& text) { return HashText(Hash(text)); });
}
