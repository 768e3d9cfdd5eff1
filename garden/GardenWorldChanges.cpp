#include "garden/GardenWorldChanges.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/serial/Json.h"
#include "engine/storage/KeepAside.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/PlayerData.h"
#include "framework/PlayerDataUtil.h"

using Store = engine::SaveStore;

namespace {
constexpr const char* kBase = "base";
constexpr const char* kWork = "work:";
// The rows of earlier builds, one per record.
constexpr const char* kCell = "cell:";
constexpr const char* kBrewling = "brewling:";
constexpr const char* kInventory = "inventory";
constexpr const char* kDecoration = "decoration:";

const char* WorldKey(int world) { return world == 1 ? PlayerData::gardenGrid2 : PlayerData::gardenGrid; }

std::string HashText(const std::string& text) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(engine::Fnv1a<std::uint64_t>(text)));
    return hash;
}

std::size_t Length(const char* text) { return std::char_traits<char>::length(text); }

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// A whole number that is the whole text; false for anything else.
bool ReadNumber(const std::string& text, long long& n) {
    int used = 0;
    return std::sscanf(text.c_str(), "%lld%n", &n, &used) == 1 && used == static_cast<int>(text.size());
}

// "x,y" as a cell; false for anything else.
bool ReadCellName(const std::string& name, engine::Vector2Int& at) {
    int x = 0, y = 0, used = 0;
    if (std::sscanf(name.c_str(), "%d,%d%n", &x, &y, &used) != 2 || used != static_cast<int>(name.size()))
        return false;
    at = {x, y};
    return true;
}

// Rows are written only beside the name of the text they belong to; a world
// saved by an older build has none until its first row.
void NameTheText(int world) {
    const std::string key = GardenWorldChanges::Prefix(world) + kBase;
    if (Store::HasKey(key)) return;
    Store::SetString(key, HashText(PlayerDataUtil::GetString(WorldKey(world), "")));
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

// The entries kept aside together, said once.
void KeepAside(int world, std::vector<AsideEntry> entries, const std::string& why) {
    if (entries.empty()) return;
    const std::string key = engine::KeepAside(Store::Instance(), GardenWorldChanges::AsideKey(world),
                                              engine::ToJson(Aside{std::move(entries)}));
    engine::Log::Error("GardenController: the saved changes of world " + std::to_string(world) + " " + why +
                       "; they are not laid over the world and are kept under \"" + key + "\"");
}

// The rows kept aside, and gone from the store so that no later start lays them.
void KeepRowsAside(int world, const std::vector<std::string>& keys, const std::string& why) {
    std::vector<AsideEntry> entries;
    for (const auto& key : keys) entries.push_back({key, Store::GetString(key, "")});
    const Store::Group together;
    KeepAside(world, std::move(entries), why);
    for (const auto& key : keys) Store::DeleteKey(key);
}

// Laying rows over a world, one piece of work at a time.
struct Layer {
    Layer(GardenGrid& world, const std::set<int>& saved) : world(world), saved(saved) {}
    GardenGrid& world;
    const std::set<int>& saved; // the ids of the saved Brewlings
    std::vector<AsideEntry> strays;
    int strayBrewlings = 0, strayDecorations = 0;

    // Each false when the record does not read.
    bool Cell(GardenGrid::CellData cell, engine::Vector2Int at) {
        GardenGrid::CellData* slot = world.GetCell(at);
        if (!slot || cell.gridPosition != at) return false;
        *slot = std::move(cell);
        return true;
    }
    bool Brewling(GardenGrid::BrewlingData record, const std::string& key) {
        // A worker of a Brewling the player no longer has (merged away, or
        // never saved) would stay in the world for good.
        if (!saved.count(record.brewlingId)) {
            ++strayBrewlings;
            strays.push_back({key, engine::ToJson(record)});
            return true;
        }
        auto& list = world.brewlings;
        const int id = record.brewlingId;
        auto same = [id](const GardenGrid::BrewlingData& b) { return b.brewlingId == id; };
        if (auto it = std::find_if(list.begin(), list.end(), same); it != list.end())
            *it = std::move(record);
        else
            list.push_back(std::move(record));
        return true;
    }
    bool Decoration(const GardenGrid::Decoration& decoration, const std::string& key) {
        if (!world.IsInsideGrid(decoration.pos)) {
            ++strayDecorations;
            strays.push_back({key, engine::ToJson(decoration)});
            return true;
        }
        world.SetDecoration(decoration.pos, decoration.decorationType);
        return true;
    }

    // A row of this build: every record of one piece of work.
    bool Work(const std::string& key, int& laid) {
        GardenWorldChanges::Records records;
        if (!engine::FromJson(Store::GetString(key, ""), records, key) || records.inventory.size() > 1) return false;
        for (auto& cell : records.cells) {
            const auto at = cell.gridPosition;
            if (!Cell(std::move(cell), at)) return false;
        }
        for (auto& record : records.brewlings)
            Brewling(std::move(record), key);
        for (const auto& inventory : records.inventory)
            world.inventory = inventory;
        for (const auto& decoration : records.decorations)
            Decoration(decoration, key);
        laid += static_cast<int>(records.cells.size() + records.brewlings.size() + records.inventory.size() +
                                 records.decorations.size());
        return true;
    }

    // One record of an earlier build, named by its key.
    bool Record(const std::string& key, const std::string& name) {
        const std::string value = Store::GetString(key, "");
        engine::Vector2Int at;
        long long id = 0;
        if (StartsWith(name, kCell) && ReadCellName(name.substr(Length(kCell)), at)) {
            GardenGrid::CellData cell;
            return engine::FromJson(value, cell, key) && Cell(std::move(cell), at);
        }
        if (StartsWith(name, kBrewling) && ReadNumber(name.substr(Length(kBrewling)), id)) {
            GardenGrid::BrewlingData record;
            return engine::FromJson(value, record, key) && record.brewlingId == id && Brewling(std::move(record), key);
        }
        if (name == kInventory) {
            GardenGrid::Inventory inventory;
            if (!engine::FromJson(value, inventory, key)) return false;
            world.inventory = inventory;
            return true;
        }
        if (StartsWith(name, kDecoration) && ReadCellName(name.substr(Length(kDecoration)), at)) {
            GardenGrid::Decoration decoration;
            return engine::FromJson(value, decoration, key) && decoration.pos == at && Decoration(decoration, key);
        }
        return false;
    }
};
} // namespace

std::string GardenWorldChanges::Prefix(int world) {
    return PlayerDataUtil::FullKey(std::string(WorldKey(world)) + "Change:");
}

std::string GardenWorldChanges::AsideKey(int world) {
    return PlayerDataUtil::FullKey(std::string(WorldKey(world)) + "ChangesDamaged");
}

void GardenWorldChanges::Work::Write() const {
    const std::string prefix = Prefix(world) + kWork;
    long long last = 0;
    for (const auto& key : Store::KeysStartingWith(prefix)) {
        long long n = 0;
        if (ReadNumber(key.substr(prefix.size()), n)) last = std::max(last, n);
    }
    // Numbered so that the store's order of keys is the order of the work.
    char number[24];
    std::snprintf(number, sizeof number, "%012lld", last + 1);
    const Store::Group together;
    NameTheText(world);
    Store::SetString(prefix + number, engine::ToJson(records));
}

bool GardenWorldChanges::Any(int world) {
    for (const auto& key : Store::KeysStartingWith(Prefix(world)))
        if (key != Prefix(world) + kBase) return true;
    return false;
}

int GardenWorldChanges::ApplyTo(int world, const std::string& text, GardenGrid* grid, std::optional<float> maxStamina,
                                const std::vector<int>& leaving) {
    const std::string prefix = Prefix(world);
    const std::string baseKey = prefix + kBase;
    // The pieces of work in the order they were done: the rows of an earlier
    // build (written before any of this one's) as one, then each row.
    std::vector<std::vector<std::string>> pieces(1);
    for (auto& key : Store::KeysStartingWith(prefix)) {
        if (key == baseKey) continue;
        if (StartsWith(key.substr(prefix.size()), kWork))
            pieces.push_back({std::move(key)});
        else
            pieces.front().push_back(std::move(key));
    }
    if (pieces.front().empty()) pieces.erase(pieces.begin());
    if (pieces.empty()) return 0;
    auto keepFrom = [&](std::size_t first, const std::string& why) {
        std::vector<std::string> keys;
        for (std::size_t i = first; i < pieces.size(); ++i) keys.insert(keys.end(), pieces[i].begin(), pieces[i].end());
        KeepRowsAside(world, keys, why);
    };
    if (!grid) {
        keepFrom(0, "belong to a world text that does not read");
        return 0;
    }
    if (Store::GetString(baseKey, "") != HashText(text)) {
        keepFrom(0, "belong to another text of the world than the one saved");
        return 0;
    }

    std::set<int> saved;
    for (const auto& b : PlayerData::GetSavedBrewlings().brewlings) saved.insert(b.brewlingId);
    saved.insert(leaving.begin(), leaving.end());
    int laid = 0;
    std::vector<AsideEntry> strays;
    int strayBrewlings = 0, strayDecorations = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Laid on a copy: a piece that fails leaves the world as it was.
        GardenGrid piece = *grid;
        Layer layer{piece, saved};
        int records = 0;
        bool read = true;
        if (StartsWith(pieces[i].front().substr(prefix.size()), kWork)) {
            read = layer.Work(pieces[i].front(), records);
        } else {
            for (const auto& key : pieces[i]) {
                if (!(read = layer.Record(key, key.substr(prefix.size())))) break;
                ++records;
            }
        }
        if (!read) {
            keepFrom(i, "hold records that do not read, and what was written after them");
            break;
        }
        if (maxStamina && piece.Repair("gardenGridChange", *maxStamina) > 0) {
            keepFrom(i, "hold records that need repairs, and what was written after them");
            break;
        }
        *grid = std::move(piece);
        laid += records - layer.strayBrewlings - layer.strayDecorations;
        strayBrewlings += layer.strayBrewlings;
        strayDecorations += layer.strayDecorations;
        for (auto& s : layer.strays) strays.push_back(std::move(s));
    }
    if (!strays.empty()) {
        std::string why;
        if (strayBrewlings)
            why += "place " + std::to_string(strayBrewlings) + " Brewlings the saved list does not hold";
        if (strayDecorations)
            why += (why.empty() ? "" : " and ") + std::string("place ") + std::to_string(strayDecorations) +
                   " decorations outside the world";
        KeepAside(world, std::move(strays), why);
    }
    return laid;
}

void GardenWorldChanges::Clear(int world) {
    const Store::Group together;
    Store::DeleteKeysStartingWith(Prefix(world));
    // Named where the commit is made: off the frame, a large world's hash costs the frame nothing.
    Store::Instance().SetDerivedString(Prefix(world) + kBase, PlayerDataUtil::FullKey(WorldKey(world)),
                                       [](const std::string& text) { return HashText(text); });
}
