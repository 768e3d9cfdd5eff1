/*
 * Reads and writes the player's settings and progress through PlayerDataUtil, which puts them in
 * the key-value store. Scalars are fetched on each access, and saved indices and counts are forced
 * into range as they are read, so callers can use them for lookups. Stored lists are read whole,
 * changed as a copy and written back, except the Brewling list and the Beastiary shown-new list,
 * which are loaded on first use and then shared as static memory. A new Brewling passes through
 * SaveBrewling, which also updates the last ingredient count and the record of brewed
 * combinations; RemoveSavedBrewlings takes Brewlings out together with their portrait files. The
 * two in-memory lists must be written explicitly after a change, or the change ends with the run.
 */
#include "framework/PlayerData.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/storage/DataFiles.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/math/Saturating.h"
#include "framework/GameManager.h"
#include "framework/PlayerDataUtil.h"
#include "level/BrewlingImages.h"
#include "level/BrewlingNames.h"
#include "level/IngredientBase.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"

namespace {
// Gives each world its own entry by appending the number to the key: "hasFocusedPortal" and world
// 1 become "hasFocusedPortal1". Changing this form would orphan flags already saved.
std::string PerWorld(const char* key, int world) {
    return key + std::to_string(world);
}

// (store file and key, stored value) pairs already said to be out of range in this run.
std::set<std::pair<std::string, int>> reportedOutOfRange;
} // namespace

int PlayerData::ClampLevel(int value, int count) {
    // With a negative count the value serves as its own upper bound, so 7 stays 7 and -3 becomes
    // 0. With a count of 5, a value of 9 becomes 4.
    int highest = count >= 0 ? count - 1 : std::max(0, value);
    // An empty catalogue would make the upper bound -1, an index nothing can
    // look up; 0 is the one level every catalogue has once it is filled.
    return std::clamp(value, 0, std::max(0, highest));
}

// The default goes through the same clamp as a stored number, so it should lie within the bounds.
// lowest must not exceed highest, because std::clamp is undefined otherwise.
int PlayerData::ReadRanged(const char* key, int defaultValue, int lowest, int highest) {
    const int stored = PlayerDataUtil::GetInt(key, defaultValue);
    const int mapped = std::clamp(stored, lowest, highest);
    // Saved data from a build with a longer list, or edited by hand: read in
    // range, and the stored value stays until the game writes a new one. Read
    // every frame by some, so said once.
    if (mapped != stored &&
        reportedOutOfRange.emplace(engine::SaveStore::Instance().filePath() + "|" + key, stored).second)
        engine::Log::Error(std::string("PlayerData: saved ") + key + " " + std::to_string(stored) +
                           " is out of range; reading " + std::to_string(mapped));
    return mapped;
}

// With a count of 2 a saved 5 reads as 1. A count of 0 still gives the range 0 to 0, so the result
// is 0 and not -1.
int PlayerData::ReadIndex(const char* key, int count) {
    // Without a count there is no upper bound to map into.
    const int highest = count >= 0 ? std::max(0, count - 1) : std::numeric_limits<int>::max();
    return ReadRanged(key, 0, 0, highest);
}

bool PlayerData::SoundEnabled() {
    // The default applies until the player first changes the setting, so a new player starts with
    // sound on.
    return PlayerDataUtil::GetBool(soundEnabled, true);
}
void PlayerData::SetSoundEnabled(bool value) {
    // The store is written before the event is raised, because listeners that call the getter read
    // the store again and would otherwise show the old value. The other setters that raise
    // OnValueChanged keep this order too.
    PlayerDataUtil::SetBool(soundEnabled, value);
    OnValueChanged.Invoke();
}
bool PlayerData::MusicEnabled() {
    return PlayerDataUtil::GetBool(musicEnabled, true);
}
void PlayerData::SetMusicEnabled(bool value) {
    PlayerDataUtil::SetBool(musicEnabled, value);
    OnValueChanged.Invoke();
}
bool PlayerData::VibrateEnabled() {
    return PlayerDataUtil::GetBool(vibrateEnabled, true);
}
void PlayerData::SetVibrateEnabled(bool value) {
    PlayerDataUtil::SetBool(vibrateEnabled, value);
    OnValueChanged.Invoke();
}

int PlayerData::SelectedLevelIdx() {
    // Without levels there is no range to map into.
    const int count = LevelAssets::GetAmountOfLevels();
    // A count of 0 is turned into -1 because ReadIndex would map each saved index to 0 for an
    // empty catalogue. With -1 a saved level 12 still reads as 12 while no levels are there.
    return ReadIndex(selectedLevelIdx, count > 0 ? count : -1);
}
void PlayerData::SetSelectedLevelIdx(int value) {
    // The number is stored as given; the range is applied by the getter. The cauldron and wand
    // setters differ in that they clamp before writing as well.
    PlayerDataUtil::SetInt(selectedLevelIdx, value);
    OnValueChanged.Invoke();
}
int PlayerData::LastPlayedLevelIdx() {
    // Only negative numbers are corrected here. The result can lie past the end of the level
    // catalogue, so a caller that uses it for a lookup has to check it against the number of
    // levels.
    return ReadRanged(lastPlayedLevelIdx, 0, 0, std::numeric_limits<int>::max());
}
void PlayerData::SetLastPlayedLevelIdx(int value) {
    PlayerDataUtil::SetInt(lastPlayedLevelIdx, value);
    OnValueChanged.Invoke();
}
int PlayerData::CauldronLevel() {
    return ReadIndex(cauldronLevel, MeshAssets::CauldronCount());
}
void PlayerData::SetCauldronLevel(int value) {
    // Clamped on the way in, so an upgrade past the last cauldron stores the last one: with 4
    // cauldrons a value of 6 is saved as 3. The getter clamps again, since the catalogue may be
    // shorter in a later run.
    PlayerDataUtil::SetInt(cauldronLevel, ClampLevel(value, MeshAssets::CauldronCount()));
    OnValueChanged.Invoke();
}
int PlayerData::WandLevel() {
    return ReadIndex(wandLevel, MeshAssets::WandCount());
}
void PlayerData::SetWandLevel(int value) {
    PlayerDataUtil::SetInt(wandLevel, ClampLevel(value, MeshAssets::WandCount()));
    OnValueChanged.Invoke();
}
int PlayerData::ManaCrystals() {
    return ReadRanged(manaCrystals, 0, 0, std::numeric_limits<int>::max());
}
void PlayerData::AddManaCrystals(int amount) {
    // The sum starts from the corrected reading, not the raw saved number: a saved -5 counts as 0,
    // so adding 10 stores 10.
    SetManaCrystals(engine::SaturatingAdd(ManaCrystals(), amount));
}
void PlayerData::SetManaCrystals(int value) {
    PlayerDataUtil::SetInt(manaCrystals, value);
    OnValueChanged.Invoke();
}

int PlayerData::WorldIdx() {
    return ReadIndex(worldIdx, kWorldCount);
}
void PlayerData::SetWorldIdx(int value) {
    PlayerDataUtil::SetInt(worldIdx, value);
    OnValueChanged.Invoke();
}
int PlayerData::LevelNumber(int levelIdx) {
    if (levelIdx == std::numeric_limits<int>::max()) return levelIdx;
    return levelIdx + 1;
}

int PlayerData::TimesEnteredGarden() {
    return ReadRanged(timesEnteredGarden, 0, 0, std::numeric_limits<int>::max());
}
void PlayerData::CountGardenVisit() {
    // Goes through the setter, so a counted visit also raises OnValueChanged.
    SetTimesEnteredGarden(engine::SaturatingAdd(TimesEnteredGarden(), 1));
}
void PlayerData::SetTimesEnteredGarden(int value) {
    PlayerDataUtil::SetInt(timesEnteredGarden, value);
    OnValueChanged.Invoke();
}
bool PlayerData::HasUsedPortal() {
    return PlayerDataUtil::GetBool(hasUsedPortal, false);
}
void PlayerData::SetHasUsedPortal(bool value) {
    PlayerDataUtil::SetBool(hasUsedPortal, value);
    OnValueChanged.Invoke();
}
bool PlayerData::HasMergedBrewling() {
    return PlayerDataUtil::GetBool(hasMergedBrewling, false);
}
void PlayerData::SetHasMergedBrewling(bool value) {
    PlayerDataUtil::SetBool(hasMergedBrewling, value);
    OnValueChanged.Invoke();
}
bool PlayerData::DidRate() {
    return PlayerDataUtil::GetBool(didRate, false);
}
void PlayerData::SetDidRate(bool value) {
    PlayerDataUtil::SetBool(didRate, value);
    OnValueChanged.Invoke();
}
bool PlayerData::HasFocusedPortal(int world) {
    // The flag is kept per world, and the world number is used in the key as it is, without being
    // mapped into the range of WorldIdx.
    return PlayerDataUtil::GetBool(PerWorld(hasFocusedPortal, world), false);
}
void PlayerData::SetHasFocusedPortal(int world, bool value) {
    PlayerDataUtil::SetBool(PerWorld(hasFocusedPortal, world), value);
    OnValueChanged.Invoke();
}
bool PlayerData::HasFocusedCauldron(int world) {
    return PlayerDataUtil::GetBool(PerWorld(hasFocusedCauldron, world), false);
}
void PlayerData::SetHasFocusedCauldron(int world, bool value) {
    PlayerDataUtil::SetBool(PerWorld(hasFocusedCauldron, world), value);
    OnValueChanged.Invoke();
}

// The first start saves the zone's current offset, and later starts use the saved one whatever the
// zone is by then. If the first start was at UTC+1, 3600 is saved, and a later start at UTC+2
// still hands 3600 to the wall clock.
void PlayerData::KeepWallClockOffset() {
    // The widest offsets any zone uses are within a day's half and a bit.
    constexpr int widest = 18 * 3600;
    // Whether an offset was saved has to be asked of the store itself, because 0 is a valid offset
    // and cannot stand for "not saved yet". The store is asked directly here, so it needs the full
    // key with its prefix.
    const bool saved = engine::SaveStore::HasKey(PlayerDataUtil::FullKey(wallClockUtcOffset));
    int offset = engine::WallClock::ZoneUtcOffset();
    // Only a saved offset is checked against the limit of 64800 seconds either way. An offset
    // beyond it is cut to the limit for this run, and the saved number stays as it was.
    if (saved) offset = ReadRanged(wallClockUtcOffset, offset, -widest, widest);
    else PlayerDataUtil::SetInt(wallClockUtcOffset, offset);
    engine::WallClock::KeepUtcOffset(offset);
}

int PlayerData::LastBrewlingCreatedIngredientCount() {
    // Read without a range check, unlike the saved indices, so callers get whatever number was
    // stored, or 3 before the first Brewling is saved.
    return PlayerDataUtil::GetInt(lastBrewlingCreatedIngredientCount, 3);
}
void PlayerData::SetLastBrewlingCreatedIngredientCount(int value) {
    PlayerDataUtil::SetInt(lastBrewlingCreatedIngredientCount, value);
}
int PlayerData::LastWatchedBeastiaryPage() {
    return PlayerDataUtil::GetInt(lastWatchedBeastiaryPage, 3);
}
void PlayerData::SetLastWatchedBeastiaryPage(int value) {
    PlayerDataUtil::SetInt(lastWatchedBeastiaryPage, value);
}
std::string PlayerData::SavedGardenGrid() {
    // An empty text means that no garden was saved yet or that an empty one was stored; the two
    // cannot be told apart here.
    return PlayerDataUtil::GetString(gardenGrid, "");
}
void PlayerData::SetSavedGardenGrid(const std::string& value) {
    PlayerDataUtil::SetString(gardenGrid, value);
}
std::string PlayerData::SavedGardenGrid2() {
    return PlayerDataUtil::GetString(gardenGrid2, "");
}
void PlayerData::SetSavedGardenGrid2(const std::string& value) {
    PlayerDataUtil::SetString(gardenGrid2, value);
}

// ---- Saved Brewlings ----

namespace {
constexpr const char* savedBrewlingsKey = "savedBrewlings";
constexpr const char* newIngredientsKey = "newIngredients";
constexpr const char* combinationsKey = "unlockedBrewlingCombination";

// Exact, case-sensitive comparison that looks through the whole list, which suits the short
// ingredient lists it is used on.
bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Same size, and every stored entry occurs somewhere in the given list.
bool CombinationMatches(const PlayerData::BrewlingCombination& stored,
                        const std::vector<std::string>& ingredients) {
    if (stored.values.size() != ingredients.size()) return false;
    for (const auto& v : stored.values)
        if (!Contains(ingredients, v)) return false;
    return true;
}

// Returns a pointer into the caller's vector, or null when the type is absent. It is valid only as
// long as that vector lives and is not changed.
const IngredientPrizeContribution* FirstOfType(const std::vector<IngredientPrizeContribution>& contributions,
                                               IngredientPrizeContribution::ContributionType type) {
    for (const auto& c : contributions)
        if (c.contributionType == type) return &c;
    return nullptr;
}

std::vector<IngredientPrizeContribution>
AllOfType(const std::vector<IngredientPrizeContribution>& contributions,
          IngredientPrizeContribution::ContributionType type) {
    std::vector<IngredientPrizeContribution> out;
    for (const auto& c : contributions)
        if (c.contributionType == type) out.push_back(c);
    return out;
}
} // namespace

std::string PlayerData::SavedBrewling::GetContributionName(
    const std::vector<IngredientPrizeContribution>& contributions) {
    using Type = IngredientPrizeContribution::ContributionType;
    return GetContributionName(FirstOfType(contributions, Type::Body),
                               AllOfType(contributions, Type::Feature),
                               AllOfType(contributions, Type::Color));
}

std::string
PlayerData::SavedBrewling::GetContributionName(const IngredientPrizeContribution* body,
                                               const std::vector<IngredientPrizeContribution>& features,
                                               const std::vector<IngredientPrizeContribution>& colors) {
    // The first colour, the first feature and the body are joined in that order, and further
    // colours or features do not show in the name. Tribes "Ember", "Frost" and "Moss" give "Ember
    // Frost Moss"; without a feature it is "Ember Moss", and with no parts at all the name is
    // empty.
    std::vector<std::string> parts;
    if (!colors.empty()) parts.push_back(colors.front().tribeName);
    if (!features.empty()) parts.push_back(features.front().tribeName);
    if (body) parts.push_back(body->tribeName);
    std::string name;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) name += ' ';
        name += parts[i];
    }
    return name;
}

// Averages the rarities of the first body, first colour and first feature, leaving absent types
// out of the count. Rarities 2, 1 and 2 give 5 / 3, so 1; a body of 2 alone gives 2. Second and
// later features or colours have no effect.
BrewlingRarity PlayerData::SavedBrewling::GetContributionRarity(
    const std::vector<IngredientPrizeContribution>& contributions) {
    using Type = IngredientPrizeContribution::ContributionType;
    int sum = 0, count = 0;
    for (Type type : {Type::Body, Type::Color, Type::Feature})
        if (const auto* c = FirstOfType(contributions, type)) {
            sum += static_cast<int>(c->rarity);
            ++count;
        }
    // Rarities are never negative, so integer division is the floor.
    return count ? static_cast<BrewlingRarity>(sum / count) : BrewlingRarity::Common;
}

// The reference is to the shared list itself, so changes through it are seen by all callers but
// reach the store only with the next write. References to single Brewlings do not survive adding
// or removing one, and ResetCachedRecords ends the whole list.
PlayerData::SavedBrewlings& PlayerData::GetSavedBrewlings() {
    // Only a list never read in this run comes from the store: rereading an
    // emptied list would bring back Brewlings a merge removed.
    if (!SavedBrewlingList)
        SavedBrewlingList = PlayerDataUtil::GetObject(savedBrewlingsKey, SavedBrewlings{});
    return *SavedBrewlingList;
}

std::optional<PlayerData::SavedBrewling> PlayerData::GetSavedBrewling(int brewlingId) {
    for (const auto& b : GetSavedBrewlings().brewlings)
        if (b.brewlingId == brewlingId) return b;
    return std::nullopt;
}

void PlayerData::SetSavedBrewlings(const SavedBrewlings& savedBrewlings) {
    // Filling the list here also counts as having read it, so the stored list is not loaded over
    // it later in the run.
    SavedBrewlingList = savedBrewlings;
    WriteSavedBrewlings();
}

// Tries numbers from 1 up and so reuses gaps: with "Brewling 1" and "Brewling 3" taken it returns
// "Brewling 2". The loop ends because a list of n Brewlings can block at most n candidates.
std::string PlayerData::FallbackFirstName() {
    const auto& list = GetSavedBrewlings().brewlings;
    for (int n = 1;; ++n) {
        std::string candidate = "Brewling " + std::to_string(n);
        bool used = std::any_of(list.begin(), list.end(),
                                [&](const SavedBrewling& b) { return b.firstName == candidate; });
        if (!used) return candidate;
    }
}

int PlayerData::SaveBrewling(SavedBrewling& savedBrewling) {
    // Names already set are kept. Names and id must be filled in before the record is appended,
    // because the list receives a copy and later changes to the caller's record would not reach
    // it.
    if (savedBrewling.name.empty()) savedBrewling.name = savedBrewling.GetContributionName();
    if (savedBrewling.firstName.empty()) savedBrewling.firstName = BrewlingNames::GetName();
    // Without a name list: "Brewling " and the smallest number no saved first name has.
    if (savedBrewling.firstName.empty()) savedBrewling.firstName = FallbackFirstName();
    auto& list = GetSavedBrewlings().brewlings;
    // Starting from -1 gives the first Brewling id 0; with ids 0 and 4 the next is 5. Ids are not
    // unique over time: once the Brewling with the highest id is removed, its number is given out
    // again, so nothing may stay stored under a removed id.
    int highest = -1;
    for (const auto& b : list)
        highest = std::max(highest, b.brewlingId);
    if (highest < std::numeric_limits<int>::max()) {
        savedBrewling.brewlingId = highest + 1;
    } else {
        // A saved list that reached the top id (edited saved data): the
        // smallest id no Brewling has is as unique.
        int id = 0;
        // Looks for the first gap from 0 up: with ids 0, 1 and the top of the int range the new
        // one gets 2.
        while (
            std::any_of(list.begin(), list.end(), [&](const SavedBrewling& b) { return b.brewlingId == id; }))
            ++id;
        savedBrewling.brewlingId = id;
    }
    list.push_back(savedBrewling);
    WriteSavedBrewlings();
    // The two follow-up records are written after the list, so a stop in between costs the count
    // or the combination but not the Brewling.
    SetLastBrewlingCreatedIngredientCount(static_cast<int>(savedBrewling.ingredients.size()));
    CreatedBrewlingCombination(savedBrewling.ingredients, savedBrewling.tier);
    return savedBrewling.brewlingId;
}

int PlayerData::RemoveSavedBrewlings(const std::vector<int>& brewlingIds) {
    auto& list = GetSavedBrewlings().brewlings;
    std::vector<int> removed;
    for (int id : brewlingIds) {
        // Searched afresh for each id, since erasing moves the later entries and would invalidate
        // a kept iterator. An id given twice removes a second Brewling only if the list holds two
        // with that id.
        auto it = std::find_if(list.begin(), list.end(), [&](const SavedBrewling& b) { return b.brewlingId == id; });
        if (it == list.end()) continue;
        list.erase(it);
        removed.push_back(id);
    }
    SavedBrewlingsChanged();
    // After the list is written: a crash between the two leaves a portrait
    // too many, never a saved Brewling without one.
    for (int id : removed) {
        // The portrait path depends on the id alone, so a remaining Brewling with the same id
        // still uses the file.
        if (GetSavedBrewling(id)) continue;
        const std::string path = BrewlingImages::GetPath(id);
        // The file may be absent, either because there was no portrait or because the same id was
        // handled earlier in this loop; that is passed over without a message.
        if (engine::DataFiles::Exists(path) && engine::DataFiles::Delete(path))
            engine::Log::Debug("PlayerData.RemoveSavedBrewlings: the portrait \"" + path + "\" of Brewling " +
                               std::to_string(id) + " is deleted with it");
    }
    return static_cast<int>(removed.size());
}

void PlayerData::SavedBrewlingsChanged() {
    WriteSavedBrewlings();
}

void PlayerData::WriteSavedBrewlings() {
    // An unread list has no value to dereference and nothing new to store, so the write is skipped
    // and the stored Brewlings stay untouched.
    if (SavedBrewlingList) PlayerDataUtil::SetObject(savedBrewlingsKey, *SavedBrewlingList);
}

void PlayerData::SaveBrewlingsToDisk() {
    WriteSavedBrewlings();
    // This is the step that makes entries from ShowAsNewInBeastiary last beyond the run.
    if (_brewlingBeastiartyHasShownNew)
        PlayerDataUtil::SetObject(brewlingBeastiaryHasShownNewIdList, *_brewlingBeastiartyHasShownNew);
}

bool PlayerData::HasSavedBrewlingUsingIngredients(const std::vector<std::string>& ingredients) {
    for (const auto& b : GetSavedBrewlings().brewlings) {
        const auto& saved = b.ingredients;
        bool match = true;
        // Five ingredients can stand for a saved Brewling of six. A saved a, b, c, d, e, f is
        // found by a, b, d, e, f in any order, but not by a, b, c, d, e, because c is the third
        // entry. Other differences in size never match.
        if (ingredients.size() == 5 && saved.size() == 6) {
            // The saved third entry is left out of the comparison.
            for (const auto& q : ingredients) {
                auto it = std::find(saved.begin(), saved.end(), q);
                if (it == saved.end() || it - saved.begin() == 2) {
                    match = false;
                    break;
                }
            }
        } else {
            match = saved.size() == ingredients.size();
            for (size_t i = 0; match && i < ingredients.size(); ++i)
                match = Contains(saved, ingredients[i]);
        }
        if (match) return true;
    }
    return false;
}

void PlayerData::ResetCachedRecords() {
    // The reported values are forgotten too, so an out-of-range number is logged again after a
    // reset. Changes to the two lists that were not written are dropped.
    reportedOutOfRange.clear();
    SavedBrewlingList.reset();
    _brewlingBeastiartyHasShownNew.reset();
}

// ---- Brewed combinations ----

PlayerData::UnlockedBrewlingCombinations PlayerData::GetUnlockedBrewlingCombinations() {
    // Parsed from the store on each call and returned as a copy, so a change takes effect only
    // through SetUnlockedBrewlingCombinations. Callers with several questions can fetch it once
    // and pass it to the lookups below.
    return PlayerDataUtil::GetObject(combinationsKey, UnlockedBrewlingCombinations{});
}

void PlayerData::SetUnlockedBrewlingCombinations(const UnlockedBrewlingCombinations& s) {
    PlayerDataUtil::SetObject(combinationsKey, s);
}

std::optional<PlayerData::BrewlingCombination>
PlayerData::GetUnlockedBrewlingCombination(const UnlockedBrewlingCombinations& m,
                                           const std::vector<std::string>& ingredients) {
    for (const auto& c : m.combinations)
        if (CombinationMatches(c, ingredients)) return c;
    return std::nullopt;
}

bool PlayerData::IsUnlockedBrewlingCombination(const UnlockedBrewlingCombinations& m,
                                               const std::vector<std::string>& ingredients) {
    return GetUnlockedBrewlingCombination(m, ingredients).has_value();
}

void PlayerData::CreatedBrewlingCombination(const std::vector<std::string>& ingredients, int tier) {
    // Keeps one entry per ingredient set, with the highest tier reached. A set stored with tier 0
    // and brewed again with tier 1 is raised to 1; brewed once more with tier 0 it stays at 1 and
    // nothing is written. A set not yet stored is appended.
    auto record = GetUnlockedBrewlingCombinations();
    for (auto& c : record.combinations) {
        if (!CombinationMatches(c, ingredients)) continue;
        if (c.tier < tier) {
            c.tier = tier;
            SetUnlockedBrewlingCombinations(record);
        }
        return;
    }
    record.combinations.push_back({ingredients, tier});
    SetUnlockedBrewlingCombinations(record);
}

// ---- Beastiary shown-new sets ----

PlayerData::BrewlingBeastiartyIdList& PlayerData::BrewlingBeastiartyHasShownNew() {
    // Loaded on first use and kept from then on, because new entries live only in memory until
    // they are saved; reading the store again would lose them.
    if (!_brewlingBeastiartyHasShownNew)
        _brewlingBeastiartyHasShownNew =
            PlayerDataUtil::GetObject(brewlingBeastiaryHasShownNewIdList, BrewlingBeastiartyIdList{});
    return *_brewlingBeastiartyHasShownNew;
}

bool PlayerData::ShouldShowAsNewInBeastiary(std::vector<std::string> ingredient) {
    // Six-ingredient Brewlings were shown by their set without the third entry; the Beastiary now
    // records them whole.
    const std::vector<std::string> whole = ingredient;
    // Drops the third entry to get the older form: a, b, c, d, e, f becomes a, b, d, e, f.
    // Checking both forms keeps a Brewling recorded the older way from appearing as new again. The
    // comparison depends on order, unlike that of the brewed combinations.
    if (ingredient.size() == 6)
        ingredient = {ingredient[0], ingredient[1], ingredient[3], ingredient[4], ingredient[5]};
    for (const auto& shown : BrewlingBeastiartyHasShownNew().ids)
        if (shown.id == ingredient || shown.id == whole) return false;
    return true;
}

void PlayerData::ShowAsNewInBeastiary(const std::vector<std::string>& ingredients) {
    // Records the set as already shown: from here on ShouldShowAsNewInBeastiary returns false for
    // the same ingredients in the same order. Nothing is written to the store yet.
    BrewlingBeastiartyHasShownNew().ids.push_back({ingredients});
}

// ---- Ingredient lists and cauldron rewards ----

std::vector<std::string> PlayerData::UnlockedIngredients() {
    return PlayerDataUtil::GetObject(unlockedIngredients, StringList{}).values;
}

namespace {
// An ingredient the catalogue does not know, or whose template cannot be unlocked at all, counts as unlocked.
bool IsUnlockable(const std::string& ingredientName) {
    engine::GameObject* original = LevelAssets::GetIngredient(ingredientName);
    // Both steps can come up empty, an unknown name or a template without the component, and both
    // end as an empty reference that the return line treats as not unlockable.
    auto ingredient = original ? original->GetComponent<IngredientBase>() : engine::Ref<IngredientBase>();
    return ingredient && ingredient->IsUnlockableAnyType();
}
} // namespace

bool PlayerData::IsIngredientUnlocked(const std::string& ingredientName) {
    // The catalogue is asked first, so the stored list is read only for ingredients that can be
    // unlocked at all.
    return !IsUnlockable(ingredientName) || Contains(UnlockedIngredients(), ingredientName);
}

// Marks the ingredient as new, then tells the GameManager and extends the stored list only if it
// was not unlocked before. An ingredient that cannot be unlocked changes nothing. miniGame matters
// only when isLevel is true.
void PlayerData::UnlockIngredient(const std::string& ingredientName, bool isLevel, int miniGame) {
    if (!IsUnlockable(ingredientName)) return;
    // Marked new again even when it was unlocked before.
    AddNewIngredient(ingredientName);
    auto unlocked = UnlockedIngredients();
    if (Contains(unlocked, ingredientName)) return;
    // The GameManager hears of the unlock before the list is written, so IsIngredientUnlocked
    // still answers false for this name if asked during the call.
    if (isLevel)
        GameManager::Instance()->IngredientUnlockedLevel(ingredientName, miniGame);
    else
        GameManager::Instance()->IngredientUnlockedGarden(ingredientName);
    unlocked.push_back(ingredientName);
    PlayerDataUtil::SetObject(unlockedIngredients, StringList{unlocked});
}

// Ingredients that cannot be unlocked count as unlocked and so never keep this above 0. A name
// that the loot table holds twice is counted twice.
int PlayerData::LootTableIngredientCountRemaining() {
    int remaining = 0;
    for (const auto& name : LevelAssets::lootTableIngredientNames())
        if (!IsIngredientUnlocked(name)) ++remaining;
    return remaining;
}

std::vector<std::string> PlayerData::UsedIngredients() {
    return PlayerDataUtil::GetObject(usedIngredients, StringList{}).values;
}

void PlayerData::SetUsedIngredients(const std::vector<std::string>& value) {
    PlayerDataUtil::SetObject(usedIngredients, StringList{value});
}

std::vector<std::string> PlayerData::NewIngredients() {
    return PlayerDataUtil::GetObject(newIngredientsKey, StringList{}).values;
}

void PlayerData::SetNewIngredients(const std::vector<std::string>& value) {
    PlayerDataUtil::SetObject(newIngredientsKey, StringList{value});
}

void PlayerData::AddNewIngredient(const std::string& ingredientName) {
    auto list = NewIngredients();
    // Keeps each name in the list once, which is why RemoveNewIngredient can stop after erasing
    // the first match.
    if (Contains(list, ingredientName)) return;
    list.push_back(ingredientName);
    SetNewIngredients(list);
}

void PlayerData::RemoveNewIngredient(const std::string& ingredientName) {
    auto list = NewIngredients();
    auto it = std::find(list.begin(), list.end(), ingredientName);
    // Nothing is written when the name was not marked as new, so calling this repeatedly is cheap
    // on the store.
    if (it == list.end()) return;
    list.erase(it);
    SetNewIngredients(list);
}

bool PlayerData::IsNewIngredient(const std::string& ingredientName) {
    return Contains(NewIngredients(), ingredientName);
}

bool PlayerData::HasLevelUnlockedCauldron(int lvlIdx) {
    auto list = PlayerDataUtil::GetObject(levelUnlockedCauldron, IntList{}).values;
    return std::find(list.begin(), list.end(), lvlIdx) != list.end();
}

bool PlayerData::HasWonLevel(int lvlIdx) {
    // With level 5 selected, levels 0 to 4 count as won without a record, and level 5 only if it
    // was marked. Once the selection goes back to 0, only the recorded list speaks for the earlier
    // levels.
    if (lvlIdx < SelectedLevelIdx()) return true;
    const auto won = PlayerDataUtil::GetObject(wonLevels, IntList{}).values;
    return std::find(won.begin(), won.end(), lvlIdx) != won.end();
}

void PlayerData::MarkLevelWon(int lvlIdx) {
    auto record = PlayerDataUtil::GetObject(wonLevels, IntList{});
    // A level won again is already in the list, so the record does not grow with replays and the
    // store is left alone.
    if (std::find(record.values.begin(), record.values.end(), lvlIdx) != record.values.end()) return;
    record.values.push_back(lvlIdx);
    PlayerDataUtil::SetObject(wonLevels, record);
}

void PlayerData::UnlockCauldronLevel(int lvlIdx) {
    auto record = PlayerDataUtil::GetObject(levelUnlockedCauldron, IntList{});
    // Appended without looking for an earlier entry; HasLevelUnlockedCauldron only asks whether
    // the level occurs, so a repeated one does not change its answer.
    record.values.push_back(lvlIdx);
    PlayerDataUtil::SetObject(levelUnlockedCauldron, record);
}
