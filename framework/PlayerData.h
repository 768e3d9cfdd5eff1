#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/serial/Field.h"
#include "level/IngredientPrizeContribution.h"

// Everything the game remembers between runs. Scalar values are read from and
// written to the key-value store on every access (no cached copy), under
// "PlayerData:" + the key names below; most setters then raise OnValueChanged
// so data-bound texts and images refresh.
class PlayerData {
public:
    // ---- Saved records (the JSON text of each is stored under its key) ----

    struct SavedBrewling {
        int brewlingId = 0;
        std::string firstName;
        // The species name, made of the tribe names of its contributions.
        std::string name;
        // 0 when brewed in a normal level, 1 when fused in a merge level.
        int tier = 0;
        std::vector<IngredientPrizeContribution> contributions;
        std::vector<std::string> ingredients;
        // The garden's card bar shows a "new" tag until the card was used once.
        bool hideNewTag = false;

        void VisitFields(engine::FieldVisitor& v) {
            v("brewlingId", brewlingId);
            v("firstName", firstName);
            v("name", name);
            v("tier", tier);
            v("contributions", contributions);
            v("ingredients", ingredients);
            v("hideNewTag", hideNewTag);
        }

        std::string GetContributionName() const { return GetContributionName(contributions); }
        static std::string GetContributionName(const std::vector<IngredientPrizeContribution>& contributions);
        // Null arguments stand for a missing body; the lists may be empty.
        static std::string GetContributionName(const IngredientPrizeContribution* body,
                                               const std::vector<IngredientPrizeContribution>& features,
                                               const std::vector<IngredientPrizeContribution>& colors);
        BrewlingRarity GetContributionRarity() const { return GetContributionRarity(contributions); }
        static BrewlingRarity
        GetContributionRarity(const std::vector<IngredientPrizeContribution>& contributions);
    };

    struct SavedBrewlings {
        std::vector<SavedBrewling> brewlings;
        void VisitFields(engine::FieldVisitor& v) { v("brewlings", brewlings); }
    };

    struct StringList {
        std::vector<std::string> values;
        void VisitFields(engine::FieldVisitor& v) { v("values", values); }
    };

    struct IntList {
        std::vector<int> values;
        void VisitFields(engine::FieldVisitor& v) { v("values", values); }
    };

    // One brewed set of ingredients (order does not matter) and the best tier reached with it.
    struct BrewlingCombination {
        std::vector<std::string> values;
        int tier = 0;
        void VisitFields(engine::FieldVisitor& v) {
            v("values", values);
            v("tier", tier);
        }
    };

    struct UnlockedBrewlingCombinations {
        std::vector<BrewlingCombination> combinations;
        void VisitFields(engine::FieldVisitor& v) { v("combinations", combinations); }
    };

    // One ingredient set already shown as new in the Beastiary; order matters.
    struct BrewlingBeastiaryId {
        std::vector<std::string> id;
        void VisitFields(engine::FieldVisitor& v) { v("id", id); }
    };

    struct BrewlingBeastiartyIdList {
        std::vector<BrewlingBeastiaryId> ids;
        void VisitFields(engine::FieldVisitor& v) { v("ids", ids); }
    };

    static constexpr const char* soundEnabled = "soundEnabled";
    static constexpr const char* musicEnabled = "musicEnabled";
    static constexpr const char* vibrateEnabled = "vibrateEnabled";
    static constexpr const char* selectedLevelIdx = "selectedLevelIdx";
    static constexpr const char* lastPlayedLevelIdx = "lastPlayedLevelIdx";
    static constexpr const char* cauldronLevel = "cauldronLevel";
    static constexpr const char* wandLevel = "wandLevel";
    static constexpr const char* unlockedIngredients = "unlockedIngredients";
    static constexpr const char* manaCrystals = "manaCrystals";
    static constexpr const char* usedIngredients = "usedIngredients";
    static constexpr const char* gardenGrid = "gardenGrid";
    static constexpr const char* gardenGrid2 = "gardenGrid2";
    static constexpr const char* levelUnlockedCauldron = "levelUnlockedCauldron";
    static constexpr const char* wonLevels = "wonLevels";
    static constexpr const char* lastBrewlingCreatedIngredientCount = "lastBrewlingCreatedIngredientCount";
    static constexpr const char* lastWatchedBeastiaryPage = "lastWatchedBeastiaryPage";
    static constexpr const char* brewlingBeastiaryHasShownNewIdList = "brewlingBeastiaryHasShownNewIdList";
    static constexpr const char* timesEnteredGarden = "timesEnteredGarden";
    static constexpr const char* hasUsedPortal = "hasUsedPortal";
    static constexpr const char* worldIdx = "worldIdx";
    static constexpr const char* hasMergedBrewling = "hasMergedBrewling";
    static constexpr const char* hasFocusedPortal = "hasFocusedPortal";
    static constexpr const char* hasFocusedCauldron = "hasFocusedCauldron";
    static constexpr const char* didRate = "didRate";
    static constexpr const char* wallClockUtcOffset = "wallClockUtcOffset";

    // Raised after a scalar setter wrote its value (not by every setter: the
    // Beastiary page, the last ingredient count and the garden texts are silent).
    inline static engine::Event<> OnValueChanged;

    static bool SoundEnabled();
    static void SetSoundEnabled(bool value);
    static bool MusicEnabled();
    static void SetMusicEnabled(bool value);
    static bool VibrateEnabled();
    static void SetVibrateEnabled(bool value);

    // The saved indices (levels, cauldron, wand, garden world) read as 0 when
    // the saved number is negative; their upper bound is the catalogue's (the
    // garden world's is kWorldCount); logged once per key and value.
    static int SelectedLevelIdx();
    static void SetSelectedLevelIdx(int value);
    static int LastPlayedLevelIdx();
    static void SetLastPlayedLevelIdx(int value);
    static int CauldronLevel();
    static void SetCauldronLevel(int value);
    static int WandLevel();
    static void SetWandLevel(int value);
    // Saved counts (crystals, garden visits) read as 0 when the saved number
    // is negative, logged once; additions hold at the int limit.
    static int ManaCrystals();
    static void SetManaCrystals(int value);
    static void AddManaCrystals(int amount);

    static int WorldIdx();
    static void SetWorldIdx(int value);
    // The number a player sees for a level index (index 0 is level 1). An
    // index at the top of the int range keeps its number rather than wrap.
    static int LevelNumber(int levelIdx);
    static int TimesEnteredGarden();
    static void SetTimesEnteredGarden(int value);
    static void CountGardenVisit();
    // The garden has two worlds: a saved index past them reads as the last.
    static constexpr int kWorldCount = 2;
    static bool HasUsedPortal();
    static void SetHasUsedPortal(bool value);
    static bool HasMergedBrewling();
    static void SetHasMergedBrewling(bool value);
    static bool DidRate();
    static void SetDidRate(bool value);
    static bool HasFocusedPortal(int worldIdx);
    static void SetHasFocusedPortal(int worldIdx, bool value);
    static bool HasFocusedCauldron(int worldIdx);
    static void SetHasFocusedCauldron(int worldIdx, bool value);

    // The garden's saved times are local ticks; they are kept in the UTC
    // offset of the first start (saved under "wallClockUtcOffset"), so a
    // daylight-saving change or a trip neither pays nor costs garden time.
    // Called at start-up, before anything reads the wall clock.
    static void KeepWallClockOffset();

    static int LastBrewlingCreatedIngredientCount();
    static void SetLastBrewlingCreatedIngredientCount(int value);
    static int LastWatchedBeastiaryPage();
    static void SetLastWatchedBeastiaryPage(int value);
    static std::string SavedGardenGrid();
    static void SetSavedGardenGrid(const std::string& value);
    static std::string SavedGardenGrid2();
    static void SetSavedGardenGrid2(const std::string& value);

    // ---- Saved Brewlings ----

    // The list in use. It is read from the store once per run; after that the
    // in-memory list is the truth, also when it has become empty (a merge can
    // remove the last Brewlings before anything was written).
    static SavedBrewlings& GetSavedBrewlings();
    // A copy of the saved Brewling with that id, or nothing. A copy, because the
    // list grows and shrinks (a merge removes three and adds one) and a pointer
    // into it would dangle.
    static std::optional<SavedBrewling> GetSavedBrewling(int brewlingId);
    // Replaces the list in use and writes it through.
    static void SetSavedBrewlings(const SavedBrewlings& savedBrewlings);
    // Names the record where it has no names, gives it the next id, appends it
    // to the list and writes the list through, so a Brewling is never lost to
    // a crash after it was brewed. Returns the new id.
    // The caller's record takes the names and id it was given.
    static int SaveBrewling(SavedBrewling& savedBrewling);
    // Removes from the list in use the first Brewling with each id (an id not
    // in it is skipped), writes the list through and then deletes the portrait
    // file of each Brewling that left, unless the list still holds a Brewling
    // with its id: a portrait left behind would stay on disk for good. Returns
    // how many left the list.
    static int RemoveSavedBrewlings(const std::vector<int>& brewlingIds);
    // Callers that change the list in use in place (the card bar clearing a new
    // tag) call this afterwards to write it through.
    static void SavedBrewlingsChanged();
    // Writes the Brewling list and the Beastiary shown-new list; a list not
    // read in this run is left as it is in the store.
    static void SaveBrewlingsToDisk();
    static bool HasSavedBrewlingUsingIngredients(const std::vector<std::string>& ingredients);

    // ---- Brewed combinations ----

    static UnlockedBrewlingCombinations GetUnlockedBrewlingCombinations();
    static void SetUnlockedBrewlingCombinations(const UnlockedBrewlingCombinations& s);
    // The first stored combination that matches, or nothing.
    static std::optional<BrewlingCombination>
    GetUnlockedBrewlingCombination(const UnlockedBrewlingCombinations& m,
                                   const std::vector<std::string>& ingredients);
    static bool IsUnlockedBrewlingCombination(const UnlockedBrewlingCombinations& m,
                                              const std::vector<std::string>& ingredients);
    static void CreatedBrewlingCombination(const std::vector<std::string>& ingredients, int tier);

    // ---- Beastiary shown-new sets (in memory until SaveBrewlingsToDisk) ----

    static BrewlingBeastiartyIdList& BrewlingBeastiartyHasShownNew();
    static bool ShouldShowAsNewInBeastiary(std::vector<std::string> ingredient);
    static void ShowAsNewInBeastiary(const std::vector<std::string>& ingredients);

    // ---- Ingredient lists and cauldron rewards ----

    static std::vector<std::string> UnlockedIngredients();
    static bool IsIngredientUnlocked(const std::string& ingredientName);
    static void UnlockIngredient(const std::string& ingredientName, bool isLevel, int miniGame);
    static int LootTableIngredientCountRemaining();
    static std::vector<std::string> UsedIngredients();
    static void SetUsedIngredients(const std::vector<std::string>& value);
    static std::vector<std::string> NewIngredients();
    static void SetNewIngredients(const std::vector<std::string>& value);
    static void AddNewIngredient(const std::string& ingredientName);
    static void RemoveNewIngredient(const std::string& ingredientName);
    static bool IsNewIngredient(const std::string& ingredientName);
    static bool HasLevelUnlockedCauldron(int lvlIdx);
    static void UnlockCauldronLevel(int lvlIdx);
    // The levels of the level order the player has won, kept past the wrap to the first. Saves from
    // before the record count the levels before the selected one as won.
    static bool HasWonLevel(int lvlIdx);
    static void MarkLevelWon(int lvlIdx);

    // ---- What the level catalogue answers, once it is loaded ----
    // Until the catalogue sets them these fall back as documented.


    // Forgets the in-memory lists, as a new run would (tests).
    static void ResetCachedRecords();

private:
    // The two lists held in memory; empty until first read in this run.
    inline static std::optional<SavedBrewlings> SavedBrewlingList;
    inline static std::optional<BrewlingBeastiartyIdList> _brewlingBeastiartyHasShownNew;

    static void WriteSavedBrewlings();
    static std::string FallbackFirstName();
    // Into 0 .. count - 1 (0 when count is 0); a negative count means no
    // catalogue is loaded and only keeps the value from going below 0.
    static int ClampLevel(int value, int count);
    // A saved number read back: mapped into lowest .. highest, and logged
    // once per key and stored value, when it is not.
    static int ReadRanged(const char* key, int defaultValue, int lowest, int highest);
    // A saved index read back into 0 .. count - 1 (a negative count: no upper bound).
    static int ReadIndex(const char* key, int count);
};
