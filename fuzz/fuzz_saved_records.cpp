// Any text read as each of the game's own saved records: the saved Brewlings
// and the collection lists as the save data reads them (a damaged list kept
// aside, the entries that still read kept), and every site's record as its
// cell holds it. Never a crash, never a half-filled record, and whatever
// reads writes and reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/serial/Json.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/PlayerData.h"
#include "framework/PlayerDataUtil.h"
#include "fuzz/FuzzRecords.h"
#include "garden/MultiCellPOI.h"
#include "garden/sites/GardenBuilding.h"
#include "garden/sites/GardenBuriedTreasure.h"
#include "garden/sites/GardenCauldron.h"
#include "garden/sites/GardenFlowerbed.h"
#include "garden/sites/GardenGemRock.h"
#include "garden/sites/GardenManaTree.h"
#include "garden/sites/GardenPortal.h"
#include "garden/sites/GardenShrub.h"
#include "garden/sites/HiddenBuilding.h"

namespace {
template <typename T> void RoundTrip(std::string_view text) {
    T record{};
    const std::string before = engine::ToJson(record);
    if (!engine::FromJson(text, record, "fuzz")) {
        if (engine::ToJson(record) != before) std::abort(); // a failed read touched the target
        return;
    }
    const std::string once = engine::ToJson(record);
    T again{};
    if (!engine::FromJson(once, again, "fuzz again") || engine::ToJson(again) != once) std::abort();
}

// As the save data reads it: whatever comes back writes as a record that reads again.
template <typename T> void AsSaved(const std::string& key, const std::string& text) {
    engine::SaveStore::SetString(PlayerDataUtil::FullKey(key), text);
    const T read = PlayerDataUtil::GetObject(key, T{});
    const std::string once = engine::ToJson(read);
    T again{};
    if (!engine::FromJson(once, again, "fuzz saved") || engine::ToJson(again) != once) std::abort();
    // A text that did not read is kept aside as it was (past the bound, its
    // beginning), in one of the places for that key's damage.
    T direct{};
    if (engine::FromJson(text, direct, "fuzz direct") || text.empty()) return;
    const std::string first = PlayerDataUtil::DamagedKey(key);
    for (int copy = 1; copy <= PlayerDataUtil::kDamagedCopies; ++copy) {
        const std::string kept =
            engine::SaveStore::GetString(PlayerDataUtil::FullKey(copy == 1 ? first : first + std::to_string(copy)));
        const bool cut = text.size() > engine::kKeptAsideBytes && kept.size() + 4 > engine::kKeptAsideBytes &&
                         text.compare(0, kept.size(), kept) == 0;
        if (kept == text || cut) return;
    }
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    // Without a data folder the store keeps its values in memory: nothing is written anywhere.
    static const bool inMemory = [] {
        engine::Application::SetPersistentDataPath("");
        return engine::SaveStore::Instance().isOpen();
    }();
    (void)inMemory;
    const std::string text(reinterpret_cast<const char*>(data), size);

    AsSaved<PlayerData::SavedBrewlings>("savedBrewlings", text);
    AsSaved<PlayerData::StringList>("unlockedIngredients", text);
    AsSaved<PlayerData::UnlockedBrewlingCombinations>("unlockedBrewlingCombination", text);
    AsSaved<PlayerData::BrewlingBeastiartyIdList>("brewlingBeastiaryHasShownNewIdList", text);
    AsSaved<PlayerData::IntList>("levelUnlockedCauldron", text);

    RoundTrip<PlayerData::SavedBrewling>(text);
    RoundTrip<GardenShrub::ShrubCellData>(text);
    RoundTrip<GardenFlowerbed::FlowerbedCellData>(text);
    RoundTrip<GardenManaTree::ManaTreeData>(text);
    RoundTrip<GardenBuilding::BuildingData>(text);
    RoundTrip<GardenBuriedTreasure::GardenBuriedTreasureCellData>(text);
    RoundTrip<GardenCauldron::CauldronData>(text);
    RoundTrip<GardenGemRock::GemRockData>(text);
    RoundTrip<GardenPortal::GardenPortalData>(text);
    RoundTrip<HiddenBuilding::HiddenBuildingData>(text);
    RoundTrip<MultiCellPOI::MultiCellData>(text);
    return 0;
}
