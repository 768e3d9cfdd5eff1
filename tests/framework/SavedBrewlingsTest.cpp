/*
 * Drives PlayerData through its static calls and then checks both the lists it holds in memory and
 * the JSON text it leaves in SaveStore. PlayerData and BrewlingNames keep their state for the
 * whole process, so the fixture clears them around each test and holds a TestWorld for the test's
 * duration. Small builders make the input records, and the stored text is read back by key.
 * Several tests act out a new start of the game by dropping the cached records, after which the
 * next getter reads the store again; text planted in the store must therefore be in place before
 * that first read. The last tests cover a killed process, the manager's save moments and two
 * worlds in a row.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Publisher.h"
#include "engine/serial/Json.h"
#include "engine/storage/DataFiles.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "framework/PlayerDataUtil.h"
#include "level/BrewlingNames.h"
#include "level/LevelAssets.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using engine::SaveStore;
using Contribution = IngredientPrizeContribution;
using Type = IngredientPrizeContribution::ContributionType;

namespace {

// The TestWorld member is built before SetUp and destroyed after TearDown, so both run while the
// world exists.
class SavedBrewlingsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override {
        ResetAll();
        SaveStore::Close();
    }
    // Clears what the process remembers but leaves the store alone. That is why the damage tests
    // can call it in mid-test as a restart: the stored text survives and is read afresh.
    static void ResetAll() {
        PlayerData::ResetCachedRecords();
        BrewlingNames::brewlingNames.clear();
    }
    // Takes the key without its "PlayerData:" prefix. The fallback text lets a test tell a key
    // that was not written from one that holds a value.
    static std::string Stored(const std::string& key) {
        return SaveStore::GetString("PlayerData:" + key, "<absent>");
    }

    testing_support::TestWorld tw;
};

// Fills just the id that belongs to the type, so Make(Type::Body, "Toad") gets bodyId "ToadBody"
// and a default colorId. A Feature gets no id at all; tests that need one look only at its tribe
// name and rarity.
Contribution Make(Type type, const std::string& tribe, BrewlingRarity rarity = BrewlingRarity::Common) {
    Contribution c;
    c.contributionType = type;
    c.tribeName = tribe;
    c.rarity = rarity;
    if (type == Type::Body) c.bodyId.name = tribe + "Body";
    if (type == Type::Color) c.colorId.name = tribe + "Color";
    return c;
}

// Leaves id, name and first name unset so that SaveBrewling has to supply them. The single Toad
// body makes the generated species name "Toad".
PlayerData::SavedBrewling Brewling(std::vector<std::string> ingredients, int tier = 0) {
    PlayerData::SavedBrewling b;
    b.contributions = {Make(Type::Body, "Toad")};
    b.ingredients = std::move(ingredients);
    b.tier = tier;
    return b;
}

TEST_F(SavedBrewlingsTest, SavedListIsWrittenUnderItsKeyInTheEngineJsonForm) {
    PlayerData::GetSavedBrewlings();
    PlayerData::SavedBrewling b;
    b.firstName = "Mo";
    b.contributions = {Make(Type::Body, "Toad", BrewlingRarity::Rare), Make(Type::Color, "Ember")};
    // A value other than the default, so that the expected text shows the location being written
    // as its number, 2.
    b.contributions[1].colorId.location = PrizeColorLocation::Part3;
    b.ingredients = {"Frog", "Ash"};
    PlayerData::SaveBrewling(b);

    // The whole text is compared, so a change of member order, member name or enum number breaks
    // this test, as it would break reading of existing saves. Here Body is 0, Color is 1 and Rare
    // is 1. The name is "Ember Toad" although the body was added first.
    EXPECT_EQ(
        Stored("savedBrewlings"),
        R"({"brewlings":[{"brewlingId":0,"firstName":"Mo","name":"Ember Toad","tier":0,"contributions":[)"
        R"({"contributionType":0,"bodyId":{"name":"ToadBody"},"colorId":{"name":"","location":0},)"
        R"("featureId":{"location":0,"theme":0},"tribeName":"Toad","rarity":1},)"
        R"({"contributionType":1,"bodyId":{"name":""},"colorId":{"name":"EmberColor","location":2},)"
        R"("featureId":{"location":0,"theme":0},"tribeName":"Ember","rarity":0}],)"
        R"("ingredients":["Frog","Ash"],"hideNewTag":false}]})");
    // Saving the Brewling also records its ingredients as an unlocked combination and stores their
    // count, without further calls from the test.
    EXPECT_EQ(Stored("unlockedBrewlingCombination"),
              R"({"combinations":[{"values":["Frog","Ash"],"tier":0}]})");
    EXPECT_EQ(SaveStore::GetInt("PlayerData:lastBrewlingCreatedIngredientCount"), 2);
}

TEST_F(SavedBrewlingsTest, OtherRecordsUseTheirKeysAndJsonForm) {
    PlayerData::UnlockCauldronLevel(3);
    // Repeated on purpose: cauldron levels keep repeats, giving [3,3], while the new-ingredient
    // list below keeps "Ash" once.
    PlayerData::UnlockCauldronLevel(3);
    PlayerData::SetUsedIngredients({"Frog"});
    PlayerData::AddNewIngredient("Ash");
    PlayerData::AddNewIngredient("Ash");
    PlayerData::ShowAsNewInBeastiary({"a", "b"});
    EXPECT_EQ(Stored("brewlingBeastiaryHasShownNewIdList"), "<absent>")
        << "shown-new sets wait for a save moment";
    PlayerData::SaveBrewlingsToDisk();

    EXPECT_EQ(Stored("levelUnlockedCauldron"), R"({"values":[3,3]})");
    EXPECT_TRUE(PlayerData::HasLevelUnlockedCauldron(3));
    EXPECT_FALSE(PlayerData::HasLevelUnlockedCauldron(4));
    EXPECT_EQ(Stored("usedIngredients"), R"({"values":["Frog"]})");
    EXPECT_EQ(Stored("newIngredients"), R"({"values":["Ash"]})");
    EXPECT_EQ(Stored("brewlingBeastiaryHasShownNewIdList"), R"({"ids":[{"id":["a","b"]}]})");
    EXPECT_EQ(Stored("savedBrewlings"), "<absent>") << "a list never read in this run is not written";
}

TEST_F(SavedBrewlingsTest, ContributionReadBackAlwaysHasAllThreeIds) {
    Contribution c;
    // The text leaves out bodyId and featureId altogether; both must come back equal to
    // default-built ids. Rarity 3 reads as Mythical.
    ASSERT_TRUE(engine::FromJson(R"({"contributionType":1,"colorId":{"name":"Ember"},"rarity":3})", c));
    EXPECT_EQ(c.contributionType, Type::Color);
    EXPECT_EQ(c.colorId.name, "Ember");
    EXPECT_EQ(c.bodyId, PrizeBodyId{});
    EXPECT_EQ(c.featureId, PrizeFeatureId{});
    EXPECT_EQ(c.rarity, BrewlingRarity::Mythical);
}

TEST_F(SavedBrewlingsTest, IdsFollowTheHighestSavedId) {
    auto first = Brewling({"A"});
    EXPECT_EQ(PlayerData::SaveBrewling(first), 0) << "first id on an empty list";
    PlayerData::SavedBrewlings list;
    // The gap between 1 and 5 matters: the next id is the highest plus one, 5 + 1 = 6, and not the
    // free 2. Setting this list also replaces the Brewling saved just above, so id 0 occurs once.
    for (int id : {0, 1, 5}) {
        auto b = Brewling({"A"});
        b.brewlingId = id;
        b.firstName = "n" + std::to_string(id);
        list.brewlings.push_back(b);
    }
    PlayerData::SetSavedBrewlings(list);
    auto b = Brewling({"B"});
    EXPECT_EQ(PlayerData::SaveBrewling(b), 6);
    EXPECT_EQ(b.brewlingId, 6) << "the caller's record carries its id";
    ASSERT_TRUE(PlayerData::GetSavedBrewling(5));
    EXPECT_EQ(PlayerData::GetSavedBrewling(5)->firstName, "n5");
    EXPECT_FALSE(PlayerData::GetSavedBrewling(3));

    // What the caller holds stays its own while the list grows and shrinks
    // under it, as a merge level makes it do.
    const auto held = PlayerData::GetSavedBrewling(1);
    // Forty appends are enough to make a vector move its storage, so a pointer or reference into
    // the list would dangle here. The held result has to be a copy of its own.
    for (int i = 0; i < 40; ++i) {
        auto more = Brewling({"M"});
        PlayerData::SaveBrewling(more);
    }
    // Edits the live list through the returned reference. Ids 0, 5 and 6 remain; the forty added
    // ones ran from 7 to 46.
    std::erase_if(PlayerData::GetSavedBrewlings().brewlings,
                  [](const auto& x) { return x.brewlingId == 1 || x.brewlingId > 6; });
    ASSERT_TRUE(held);
    EXPECT_EQ(held->firstName, "n1");
    EXPECT_FALSE(PlayerData::GetSavedBrewling(1));
    // Puts id 1 back from the held copy, which makes the list 0, 5, 6, 1. The highest id is then
    // no longer in the last entry.
    PlayerData::GetSavedBrewlings().brewlings.push_back(*held);

    // A removed id comes back only once nothing higher remains.
    auto& brewlings = PlayerData::GetSavedBrewlings().brewlings;
    // Leaves 0 and 1, so the next id is 1 + 1 = 2. Ids are thus unique among the saved Brewlings
    // at one time, but not over the life of a save.
    std::erase_if(brewlings, [](const auto& x) { return x.brewlingId >= 5; });
    auto c = Brewling({"C"});
    EXPECT_EQ(PlayerData::SaveBrewling(c), 2);
}

// A Brewling leaving the save takes its portrait file with it (its id may be
// given again later, and the file would otherwise stay for good); the list is
// written through, and a portrait whose id the list still holds stays.
TEST_F(SavedBrewlingsTest, RemovedBrewlingsLeaveTheWrittenListWithTheirPortraitFiles) {
    PlayerData::SavedBrewlings list;
    // Id 5 twice, as a damaged list may hold it.
    for (int id : {4, 5, 6, 5}) {
        auto b = Brewling({"A"});
        b.brewlingId = id;
        b.firstName = "n" + std::to_string(id);
        list.brewlings.push_back(b);
    }
    PlayerData::SetSavedBrewlings(list);
    const auto portrait = [](int id) { return "brewling_icons/brewling_icon_" + std::to_string(id) + ".png"; };
    // A file for 7 is made as well, although no saved Brewling has that id. It shows that asking
    // to remove an unknown id does not touch a file.
    for (int id : {4, 5, 6, 7}) ASSERT_TRUE(engine::DataFiles::WriteText(portrait(id), "png"));

    // Taken before the removal so that the count further down covers the removal alone.
    const size_t before = tw.log.lines().size();
    // Not written at the default level; shown here to be read.
    const bool debugWritten = engine::Log::Enabled(engine::LogLevel::Debug);
    engine::Log::SetMinimumLevel(engine::LogLevel::Debug);
    // One request for 5 takes out one of its two entries, so 4, 5, 6, 5 becomes 4, 5. The result
    // counts entries that left, not ids asked for.
    EXPECT_EQ(PlayerData::RemoveSavedBrewlings({6, 7, 5}), 2) << "7 is not saved; one of the two 5s leaves";
    // The level outlives this test, so it is put back. Only whether Debug was enabled is known,
    // hence Info in the other case.
    engine::Log::SetMinimumLevel(debugWritten ? engine::LogLevel::Debug : engine::LogLevel::Info);

    std::vector<int> ids;
    for (const auto& b : PlayerData::GetSavedBrewlings().brewlings) ids.push_back(b.brewlingId);
    EXPECT_EQ(ids, (std::vector<int>{4, 5}));
    EXPECT_NE(Stored("savedBrewlings").find("\"n4\""), std::string::npos);
    EXPECT_EQ(Stored("savedBrewlings").find("\"n6\""), std::string::npos) << "written through";
    EXPECT_FALSE(engine::DataFiles::Exists(portrait(6))) << "the removed Brewling's portrait";
    // The remaining 5 still needs its picture; deleting by requested id without looking at the
    // list again would lose it.
    EXPECT_TRUE(engine::DataFiles::Exists(portrait(5))) << "a Brewling with that id is still saved";
    EXPECT_TRUE(engine::DataFiles::Exists(portrait(4)));
    EXPECT_TRUE(engine::DataFiles::Exists(portrait(7))) << "no saved Brewling left with it";
    // Said once, at debug level only: a merge is no fault.
    ASSERT_EQ(tw.log.lines().size(), before + 1) << tw.log.Dump();
    EXPECT_EQ(tw.log.lines().back().level, engine::LogLevel::Debug);
    EXPECT_TRUE(tw.log.Contains("brewling_icon_6.png")) << tw.log.Dump();
}

TEST_F(SavedBrewlingsTest, NamesAreMadeOnlyWhereMissing) {
    // The preset Brewling goes in first so that a name outside the counted pattern is already in
    // the list; "Pip" does not use up a number.
    PlayerData::GetSavedBrewlings();
    auto preset = Brewling({"A"});
    preset.name = "Given";
    preset.firstName = "Pip";
    PlayerData::SaveBrewling(preset);
    EXPECT_EQ(preset.name, "Given");
    EXPECT_EQ(preset.firstName, "Pip");

    // Without the name list the first names count up past those already taken.
    auto a = Brewling({"A"});
    auto b = Brewling({"B"});
    PlayerData::SaveBrewling(a);
    PlayerData::SaveBrewling(b);
    EXPECT_EQ(a.firstName, "Brewling 1");
    EXPECT_EQ(b.firstName, "Brewling 2");
    EXPECT_EQ(a.name, "Toad");

    // With a single entry in the list the expected name does not depend on how one is picked.
    BrewlingNames::brewlingNames = {"Nib"};
    auto c = Brewling({"C"});
    PlayerData::SaveBrewling(c);
    EXPECT_EQ(c.firstName, "Nib");
    // Looks the Brewling up by id to show that the made name reached the saved record as well as
    // the caller's.
    EXPECT_EQ(PlayerData::GetSavedBrewling(c.brewlingId)->firstName, "Nib");
}

TEST_F(SavedBrewlingsTest, SpeciesNameAndRarityComeFromTheFirstOfEachKind) {
    struct Case {
        std::vector<Contribution> contributions;
        std::string name;
        BrewlingRarity rarity;
    };
    // The name is put together as color, feature, body, whatever order the contributions have, and
    // a second one of a kind is left out: C1, F1, C2, B gives "C1 F1 B". Rarity is the floored
    // average over the same first ones; in the third case body 1, color 0 and feature 2 make 3 / 3
    // = 1, Rare, and the Mythical feature G plays no part.
    const std::vector<Case> cases = {
        {{Make(Type::Body, "B")}, "B", BrewlingRarity::Common},
        {{Make(Type::Color, "C1"), Make(Type::Feature, "F1"), Make(Type::Color, "C2"), Make(Type::Body, "B")},
         "C1 F1 B",
         BrewlingRarity::Common},
        {{Make(Type::Body, "B", BrewlingRarity::Rare), Make(Type::Color, "C", BrewlingRarity::Common),
          Make(Type::Feature, "F", BrewlingRarity::Epic), Make(Type::Feature, "G", BrewlingRarity::Mythical)},
         "C F B",
         BrewlingRarity::Rare},
        {{Make(Type::Body, "B", BrewlingRarity::Mythical), Make(Type::Feature, "F", BrewlingRarity::Epic)},
         "F B",
         BrewlingRarity::Epic}, // (3 + 2) / 2 floored
    };
    for (const auto& c : cases) {
        PlayerData::SavedBrewling b;
        b.contributions = c.contributions;
        EXPECT_EQ(b.GetContributionName(), c.name);
        EXPECT_EQ(b.GetContributionRarity(), c.rarity) << c.name;
    }
}

TEST_F(SavedBrewlingsTest, CombinationsIgnoreOrderAndKeepTheBestTier) {
    PlayerData::CreatedBrewlingCombination({"A", "B", "C"}, 0);
    PlayerData::CreatedBrewlingCombination({"C", "A", "B"}, 1);
    // A lower tier after a higher one must not pull the stored tier back from 1 to 0.
    PlayerData::CreatedBrewlingCombination({"B", "C", "A"}, 0);
    auto m = PlayerData::GetUnlockedBrewlingCombinations();
    ASSERT_EQ(m.combinations.size(), 1u);
    EXPECT_EQ(m.combinations[0].tier, 1);

    PlayerData::CreatedBrewlingCombination({"A", "A", "B"}, 0);
    // m is a copy taken by value, so it has to be fetched again to see the combination just added.
    m = PlayerData::GetUnlockedBrewlingCombinations();
    // Repeats are not counted: for stored A, A, B each entry is found in A, B, B and both have
    // three, so they match. A, C, D has the right size but lacks B, and A, B has the wrong size.
    EXPECT_TRUE(PlayerData::IsUnlockedBrewlingCombination(m, {"A", "B", "B"}))
        << "same size, every stored entry present";
    EXPECT_FALSE(PlayerData::IsUnlockedBrewlingCombination(m, {"A", "B"}));
    EXPECT_FALSE(PlayerData::IsUnlockedBrewlingCombination(m, {"A", "C", "D"}));
    // Recording uses the same loose match, so this finds the stored A, A, B and adds nothing; the
    // count stays at two.
    PlayerData::CreatedBrewlingCombination({"A", "B", "B"}, 0);
    EXPECT_EQ(PlayerData::GetUnlockedBrewlingCombinations().combinations.size(), 2u);
}

TEST_F(SavedBrewlingsTest, SavedBrewlingUsingIngredientsSkipsTheThirdOfSix) {
    PlayerData::GetSavedBrewlings();
    auto six = Brewling({"a", "b", "x", "c", "d", "e"});
    PlayerData::SaveBrewling(six);
    struct Case {
        std::vector<std::string> query;
        bool found;
    };
    // Against a query of five, the stored a, b, x, c, d, e counts as a, b, c, d, e, in whatever
    // order the query has them. In the third case c is missing from the query and x does not stand
    // in for it. Four ingredients or none find nothing.
    const std::vector<Case> cases = {
        {{"a", "b", "c", "d", "e"}, true},
        {{"e", "d", "c", "b", "a"}, true},
        {{"a", "b", "x", "d", "e"}, false}, // x sits at the skipped place
        {{"a", "b", "x", "c", "d", "e"}, true},
        {{"a", "b", "c", "d"}, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerData::HasSavedBrewlingUsingIngredients(c.query), c.found);
}

TEST_F(SavedBrewlingsTest, ShownNewSetsCompareInOrderAndDropTheThirdOfSix) {
    PlayerData::ShowAsNewInBeastiary({"a", "b", "c", "d", "e"});
    // Dropping the third of the six gives a, b, c, d, e, which was shown above.
    EXPECT_FALSE(PlayerData::ShouldShowAsNewInBeastiary({"a", "b", "x", "c", "d", "e"}));
    // Unlike combinations, shown-new sets are compared in order, so the same five with the first
    // two swapped still count as new.
    EXPECT_TRUE(PlayerData::ShouldShowAsNewInBeastiary({"b", "a", "c", "d", "e"}));
    PlayerData::ShowAsNewInBeastiary({"b", "a", "c", "d", "e"});
    EXPECT_FALSE(PlayerData::ShouldShowAsNewInBeastiary({"b", "a", "c", "d", "e"}));
}

TEST_F(SavedBrewlingsTest, UnreadShownNewListIsLeftAsStored) {
    SaveStore::SetString("PlayerData:brewlingBeastiaryHasShownNewIdList", R"({"ids":[{"id":["q"]}]})");
    // Reads the Brewling list but not the shown-new list. The save that follows must not take the
    // unread list for an empty one and write that over the stored ids.
    PlayerData::GetSavedBrewlings();
    PlayerData::SaveBrewlingsToDisk();
    EXPECT_EQ(Stored("brewlingBeastiaryHasShownNewIdList"), R"({"ids":[{"id":["q"]}]})");
    EXPECT_FALSE(PlayerData::ShouldShowAsNewInBeastiary({"q"}));
}

TEST_F(SavedBrewlingsTest, UnlockingReportsOnceAndMarksNewEveryTime) {
    testing_support::CatalogueOverride<LevelAssets> catalogue([](LevelAssets& a) {
        testing_support::AddIngredient(a, "Water", false);
        testing_support::AddIngredient(a, "Ruby");
    });
    EXPECT_TRUE(PlayerData::IsIngredientUnlocked("Water")) << "not unlockable counts as unlocked";
    EXPECT_FALSE(PlayerData::IsIngredientUnlocked("Ruby"));

    // Counts by searching the text of the recent event lines, so it depends on the exact form in
    // which the name is written there.
    auto unlockedEvents = [] {
        int n = 0;
        for (const auto& line : engine::Publisher::Get().recentEventLines())
            n += line.find("\"name\":\"ingredientUnlocked\"") != std::string::npos;
        return n;
    };
    // Unlocking something that is not unlockable does nothing visible: no new mark here, no event
    // in the count of 1 below, and no entry in the final list.
    PlayerData::UnlockIngredient("Water", true, 1);
    EXPECT_FALSE(PlayerData::IsNewIngredient("Water"));
    PlayerData::UnlockIngredient("Ruby", true, 1);
    EXPECT_TRUE(PlayerData::IsIngredientUnlocked("Ruby"));
    EXPECT_TRUE(PlayerData::IsNewIngredient("Ruby"));
    EXPECT_EQ(unlockedEvents(), 1);

    PlayerData::RemoveNewIngredient("Ruby");
    EXPECT_FALSE(PlayerData::IsNewIngredient("Ruby"));
    PlayerData::UnlockIngredient("Ruby", false, 0);
    EXPECT_TRUE(PlayerData::IsNewIngredient("Ruby")) << "an unlocked ingredient goes back on the new list";
    EXPECT_EQ(unlockedEvents(), 1) << "but is not reported again";
    EXPECT_EQ(PlayerData::UnlockedIngredients(), std::vector<std::string>{"Ruby"});
}

TEST_F(SavedBrewlingsTest, LootTableCountsLockedEntriesWithRepeats) {
    {
        testing_support::CatalogueOverride<LevelAssets> none;
        EXPECT_EQ(PlayerData::LootTableIngredientCountRemaining(), 0) << "no catalogue, no table";
    }
    testing_support::CatalogueOverride<LevelAssets> table([](LevelAssets& a) {
        // A stands in both groups and is counted twice: A, B, A, C makes 4 locked entries.
        // Unlocking A removes both of its places and leaves 2.
        a.ingredientLootTable = {{{{"A"}, {"B"}}}, {{{"A"}, {"C"}}}};
        for (const char* n : {"A", "B", "C"}) testing_support::AddIngredient(a, n);
    });
    EXPECT_EQ(PlayerData::LootTableIngredientCountRemaining(), 4);
    PlayerData::UnlockIngredient("A", false, 0);
    EXPECT_EQ(PlayerData::LootTableIngredientCountRemaining(), 2);
}

// A damaged saved list is kept aside before anything is written over it, and
// the entries that still read stay in use: a bad entry and a cut-short tail
// lose only themselves.
TEST_F(SavedBrewlingsTest, DamagedListsAreKeptAsideAndTheirReadableEntriesKept) {
    // Four entries: two that read (3 and 7), one whose id is text instead of a number, and one cut
    // off in the middle of a member name. The last two are the "2 of its entries" in the expected
    // log line.
    const std::string brewlings =
        R"({"brewlings":[{"brewlingId":3,"firstName":"Ada"},{"brewlingId":"four"},)"
        R"({"brewlingId":7,"firstName":"Bo","ingredients":["A","B"]},{"brewlingId":8,"firstNa)";
    // Has a number and an object between the names, and a closing bracket inside a string, which a
    // search for the end of the list must not take for the real end. The cut-off "Mo" is lost,
    // leaving RamHorn and Lizard.
    const std::string unlocked = R"({"values":["RamHorn", 5 ,"Lizard",{"x":[1,"]"]},"Mo)";
    SaveStore::SetString("PlayerData:savedBrewlings", brewlings);
    SaveStore::SetString("PlayerData:unlockedIngredients", unlocked);
    testing_support::CatalogueOverride<LevelAssets> catalogue([](LevelAssets& a) {
        for (const char* n : {"RamHorn", "Lizard", "EmberPepper"}) testing_support::AddIngredient(a, n);
    });

    tw.log.Clear();
    std::vector<int> ids;
    for (const auto& b : PlayerData::GetSavedBrewlings().brewlings) ids.push_back(b.brewlingId);
    EXPECT_EQ(ids, (std::vector<int>{3, 7}));
    EXPECT_EQ(PlayerData::GetSavedBrewling(7)->ingredients, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(tw.log.CountContaining("kept under \"PlayerData:savedBrewlingsDamaged\"; 2 of its entries"), 1)
        << tw.log.Dump();

    // What the player does next writes the lists again; the damaged texts stay aside.
    auto b = Brewling({"C"});
    // One above the highest id that could be read, 7. The 8 in the cut-off entry does not count,
    // so its id is given out again.
    EXPECT_EQ(PlayerData::SaveBrewling(b), 8);
    PlayerData::UnlockIngredient("EmberPepper", false, 0);
    EXPECT_EQ(PlayerData::UnlockedIngredients(), (std::vector<std::string>{"RamHorn", "Lizard", "EmberPepper"}));
    EXPECT_TRUE(PlayerData::IsIngredientUnlocked("Lizard"));
    EXPECT_EQ(Stored("savedBrewlingsDamaged"), brewlings);
    EXPECT_EQ(Stored("unlockedIngredientsDamaged"), unlocked);
    // Reads the rewritten list as a new start would: 3, 7 and the new 8.
    PlayerData::ResetCachedRecords();
    EXPECT_EQ(PlayerData::GetSavedBrewlings().brewlings.size(), 3u);
}

// A list record that still parses but has lost its list (a misspelt member, or
// only other members) is damage, not an empty list: it is kept aside and said
// once, and the player's next save cannot write an empty list over the only copy.
// The text an empty list is written as reads as empty without a word.
TEST_F(SavedBrewlingsTest, AListRecordThatLostItsListIsKeptAsideNotReadAsEmpty) {
    // One damaged record: its key, its text, a call that makes PlayerData read it and returns the
    // list size, and the list name the log line should mention.
    struct Row {
        const char* key;
        std::string text;
        std::function<std::size_t()> count;
        const char* member;
    };
    const Row rows[] = {
        {"savedBrewlings", R"({"brewlingz":[{"brewlingId":3},{"brewlingId":4}]})",
         [] { return PlayerData::GetSavedBrewlings().brewlings.size(); }, "brewlings"},
        {"unlockedIngredients", R"({"valuez":["RamHorn","Lizard","SunWax"]})",
         [] { return PlayerData::UnlockedIngredients().size(); }, "values"},
        {"unlockedIngredients", R"({"other":1})", [] { return PlayerData::UnlockedIngredients().size(); }, "values"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ResetAll();
        SaveStore::SetString(std::string("PlayerData:") + row.key, row.text);
        // Two rows share the unlockedIngredients key, so what one row left aside is overwritten
        // before the next is tried.
        SaveStore::SetString(std::string("PlayerData:") + row.key + "Damaged", "");
        tw.log.Clear();
        EXPECT_EQ(row.count(), 0u);
        // The second read must come from memory; reading the store again would log the damage
        // twice and break the count of 1 below.
        EXPECT_EQ(row.count(), 0u);
        EXPECT_EQ(tw.log.CountContaining(std::string("has no \"") + row.member + "\" list; its text is kept under"), 1)
            << tw.log.Dump();
        EXPECT_EQ(Stored(std::string(row.key) + "Damaged"), row.text);
    }

    ResetAll();
    SaveStore::SetString("PlayerData:savedBrewlings", engine::ToJson(PlayerData::SavedBrewlings{}));
    tw.log.Clear();
    EXPECT_TRUE(PlayerData::GetSavedBrewlings().brewlings.empty());
    EXPECT_EQ(tw.log.Count(engine::LogLevel::Error), 0) << tw.log.Dump();
}

// Each damage of a list is kept under its own name, so a second one found at a
// later start does not write over the first; past the last place, the newest
// is written over and the first ones stay.
TEST_F(SavedBrewlingsTest, EachDamageIsKeptUnderItsOwnNameAndTheFirstStayLongest) {
    // The number goes into the first entry so that each round has a different text; the second
    // entry is cut short, which is the damage.
    auto damaged = [](int n) { return R"({"brewlings":[{"brewlingId":)" + std::to_string(n) + R"(},{"brewlingId":9,"fi)"; };
    // Each turn is one start of the game with new damage. The two turns beyond the number of
    // places land on the last one, so "Damaged7" still has the seventh text while "Damaged8" ends
    // with that of the final turn.
    for (int n = 1; n <= PlayerDataUtil::kDamagedCopies + 2; ++n) {
        ResetAll();
        SaveStore::SetString("PlayerData:savedBrewlings", damaged(n));
        PlayerData::GetSavedBrewlings();
    }
    EXPECT_EQ(Stored("savedBrewlingsDamaged"), damaged(1));
    EXPECT_EQ(Stored("savedBrewlingsDamaged2"), damaged(2));
    EXPECT_EQ(Stored("savedBrewlingsDamaged7"), damaged(7));
    EXPECT_EQ(Stored("savedBrewlingsDamaged8"), damaged(PlayerDataUtil::kDamagedCopies + 2));
    EXPECT_EQ(Stored("savedBrewlingsDamaged9"), "<absent>");
    // The same damage found again is not kept twice.
    ResetAll();
    // This text already lies under "savedBrewlingsDamaged2". Were it kept again, it would go to
    // the last place and replace what is there.
    SaveStore::SetString("PlayerData:savedBrewlings", damaged(2));
    PlayerData::GetSavedBrewlings();
    EXPECT_EQ(Stored("savedBrewlingsDamaged8"), damaged(PlayerDataUtil::kDamagedCopies + 2));
}

// A merge that removed the last Brewlings must not bring them back from the
// store just because the list in memory is empty.
TEST_F(SavedBrewlingsTest, EmptiedListIsNotReadAgainFromTheStore) {
    for (int i = 0; i < 3; ++i) {
        auto b = Brewling({"A"});
        PlayerData::SaveBrewling(b);
    }
    PlayerData::SaveBrewlingsToDisk();
    // Clears the live list directly, which writes nothing; the store still holds three Brewlings.
    // An empty list must therefore not be used as the sign that nothing has been read yet.
    PlayerData::GetSavedBrewlings().brewlings.clear();
    EXPECT_TRUE(PlayerData::GetSavedBrewlings().brewlings.empty());
    EXPECT_FALSE(PlayerData::GetSavedBrewling(0));

    // Writes the list after a direct edit like the one above. Without this call the new start
    // below would find the three Brewlings again.
    PlayerData::SavedBrewlingsChanged();
    EXPECT_EQ(Stored("savedBrewlings"), R"({"brewlings":[]})");
    PlayerData::ResetCachedRecords();
    EXPECT_TRUE(PlayerData::GetSavedBrewlings().brewlings.empty()) << "a new run reads the emptied list";
}

// The run is killed right after brewing, without any pause, focus loss, quit
// or disable: the Brewling must still be in the store.
TEST_F(SavedBrewlingsTest, BrewlingSurvivesACrashRightAfterSaving) {
    SaveStore::Close(); // the child opens its own connection
    for (bool hardKill : {false, true}) {
        // Dropped before the fork, since the child inherits the parent's memory and should read
        // the list from the store itself.
        PlayerData::ResetCachedRecords();
        const std::string firstName = hardKill ? "Killed" : "Exited";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PlayerData::GetSavedBrewlings();
            PlayerData::SavedBrewling b;
            b.firstName = firstName;
            b.contributions = {Make(Type::Body, "Toad")};
            b.ingredients = {"Frog"};
            PlayerData::SaveBrewling(b);
            // SIGKILL cannot be caught, so no handler, destructor or buffered write gets a chance
            // to run after SaveBrewling returns.
            if (hardKill) raise(SIGKILL);
            // Unlike exit, _exit skips exit handlers and static destructors, so these cannot do
            // the saving. It also keeps the child from running on into the parent's remaining
            // tests.
            _exit(0);
        }
        int status = 0;
        // The parent waits for the child to end before it opens the store, so it reads the
        // finished result.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (hardKill)
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        else
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        // Closing and dropping the cache makes the parent read what is really stored, not
        // something it remembers.
        SaveStore::Close();
        PlayerData::ResetCachedRecords();
        const auto& list = PlayerData::GetSavedBrewlings().brewlings;
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.back().firstName, firstName);
        EXPECT_EQ(list.back().name, "Toad");
        // Closed again before the next round forks, so that the second child does not inherit an
        // open connection.
        SaveStore::Close();
    }
    PlayerData::ResetCachedRecords();
    // Both rounds are there: the second child read the first one's Brewling and added its own
    // behind it.
    EXPECT_EQ(PlayerData::GetSavedBrewlings().brewlings.size(), 2u);
}

} // namespace

namespace {

// Besides the write-through of the Brewling list, the shown-new sets are
// written at the manager's save moments, and only then.
TEST_F(SavedBrewlingsTest, SaveMomentsWriteTheShownNewSets) {
    const std::string key = "PlayerData:brewlingBeastiaryHasShownNewIdList";
    auto gm = GameManager::Instance();
    PlayerData::ShowAsNewInBeastiary({"a"});
    struct Case {
        const char* moment;
        std::function<void()> send;
        bool writes;
    };
    auto& world = engine::World::Get();
    // The getting-back moments must not write, and the leaving ones must. Disabling comes last
    // because the loop does not enable the manager again.
    const std::vector<Case> cases = {
        {"focus regained", [&] { world.SendApplicationFocus(true); }, false},
        {"resumed", [&] { world.SendApplicationPause(false); }, false},
        {"focus lost", [&] { world.SendApplicationFocus(false); }, true},
        {"paused", [&] { world.SendApplicationPause(true); }, true},
        {"quit", [&] { world.SendApplicationQuit(); }, true},
        {"disabled", [&] { gm->SetEnabled(false); }, true},
    };
    for (const auto& c : cases) {
        // Removes what an earlier moment wrote, so that the key's presence speaks for this moment
        // alone. The set in memory does not change between turns, so a save moment has to write it
        // even when it was written before.
        SaveStore::DeleteKey(key);
        c.send();
        EXPECT_EQ(SaveStore::HasKey(key), c.writes) << c.moment;
    }
    EXPECT_EQ(SaveStore::GetString(key), R"({"ids":[{"id":["a"]}]})");
}

} // namespace

namespace {

// A test world starts from its own empty folder: what an earlier world saved
// and the game still holds in memory is gone, whoever forgot to clear it.
TEST(SavedStateBetweenTests, ATestWorldStartsWithoutTheBrewlingsAnEarlierWorldSavedAndCached) {
    {
        testing_support::TestWorld first;
        auto b = Brewling({"FrogEgg"});
        PlayerData::SaveBrewling(b);
        ASSERT_EQ(PlayerData::GetSavedBrewlings().brewlings.size(), 1u);
    }
    testing_support::TestWorld second;
    // Checks the cached list first and the store second, since either could carry the earlier
    // Brewling over.
    EXPECT_TRUE(PlayerData::GetSavedBrewlings().brewlings.empty());
    EXPECT_EQ(SaveStore::GetString("PlayerData:savedBrewlings", "<absent>"), "<absent>");
}

} // namespace
