/*
 * Checks the game's catalogues of levels, ingredients, meshes, colour styles and curves, first as
 * shipped and then with small ones made for a single test. Each catalogue is one shared instance
 * that loads when it is first asked for, so the fixture drops all four before and after each test.
 * A test that needs other content holds a CatalogueOverride, whose function fills the catalogue,
 * and then calls the same static lookups as the game. Answers are judged by the value returned and
 * by the lines in the test world's log, which is why several tests clear or count it. The last
 * test stands outside the fixture and follows the level in play.
 */
#include "level/LevelAssets.h"

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/serial/Json.h"
#include "engine/serial/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/PlayerData.h"
#include "garden/GardenGrid.h"
#include "garden/sites/GardenBuilding.h"
#include "garden/sites/GardenPortal.h"
#include "garden/sites/GardenShrub.h"
#include "garden/sites/ShrubObject.h"
#include "level/ColorStyles.h"
#include "level/GroupedIngredients.h"
#include "level/IngredientBase.h"
#include "level/CurveManager.h"
#include "level/IngredientGroupId.h"
#include "level/IngredientPrizeContribution.h"
#include "level/Level.h"
#include "level/LevelSegment.h"
#include "level/LevelSequence.h"
#include "level/LevelTypes.h"
#include "level/MeshAssets.h"
#include "level/PrizeBody.h"
#include "level/PrizeFeature.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::CatalogueOverride;

namespace {

// The catalogues as the game loads them from the resources folder.
class LevelAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::Install();
        // The level types are registered before anything loads, because the templates name their
        // components by class.
        RegisterLevelTypes();
        ForgetCatalogues();
    }
    void TearDown() override {
        ForgetCatalogues();
        SaveStore::Close();
    }
    // Dropping the instances makes the next lookup load afresh, which also writes its log messages
    // again into the log of the running test.
    static void ForgetCatalogues() {
        LevelAssets::ResetInstance();
        MeshAssets::ResetInstance();
        ColorStyles::ResetInstance();
        CurveManager::ResetInstance();
    }
    // Strips the ids down to their names, so that a list of loot can be compared in one line with
    // its order and its repeats.
    static std::vector<std::string> Names(const std::vector<IngredientId>& ids) {
        std::vector<std::string> out;
        for (const auto& id : ids)
            out.push_back(id.name);
        return out;
    }

    testing_support::TestWorld tw;
};

TEST_F(LevelAssetsTest, LookupsMatchAsTheirNamesSayAndFallBackOnAMiss) {
    ASSERT_TRUE(LevelAssets::Instance()) << tw.log.Dump();
    auto nameOf = [](auto* c) { return c ? c->gameObject()->name() : std::string("<none>"); };
    struct Case {
        const char* what;
        std::string found, expected;
    };
    // All the lookups run while this table is built, before the first comparison, so their log
    // lines are already written when the loop starts.
    const std::vector<Case> cases = {
        {"level by index", nameOf(LevelAssets::GetLevel(0)), "Level_01"},
        {"level by name", nameOf(LevelAssets::GetLevel("Level_03")), "Level_03"},
        {"level by name, other case", nameOf(LevelAssets::GetLevel("level_03")), "<none>"},
        {"level from resources", nameOf(LevelAssets::GetLevelFromResources("Level_10")), "Level_10"},
        {"level from resources, other case", nameOf(LevelAssets::GetLevelFromResources("LEVEL_10")),
         "<none>"},
        {"segment, other case", nameOf(LevelAssets::GetLevelSegment("segment_table")), "Segment_Table"},
        {"segment, miss", nameOf(LevelAssets::GetLevelSegment("Nope")), "Segment_Shelf"},
        {"sequence, other case", nameOf(LevelAssets::GetLevelSequence("SEQUENCE_INTRO")), "Sequence_Intro"},
        {"ingredient", LevelAssets::GetIngredient("FrogEgg") ? "FrogEgg" : "<none>", "FrogEgg"},
        {"ingredient, other case", LevelAssets::GetIngredient("frogegg") ? "found" : "<none>", "<none>"},
        {"group of an ingredient", LevelAssets::GetIngredientGroupFromIngredient("SunWax")->groupName,
         "Colors"},
        {"body", nameOf(MeshAssets::GetPrizeBody("Body_Drake_Level2")), "Body_Drake_Level2"},
        {"body, miss", nameOf(MeshAssets::GetPrizeBody("Body_Nope")), "<none>"},
        {"colour style", ColorTypeName(ColorStyles::GetColorStyle(ColorType::Purple).colorType), "Purple"},
        {"texture", ColorStyles::GetIngredientTexture("SunWax").name, "SunWax"},
        {"texture, miss", ColorStyles::GetIngredientTexture("Nope").name, "Error"},
        {"texture, other case", ColorStyles::GetIngredientTexture("sunwax").name, "Error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.what;

    // Curves ignore letter case and fall back to the first.
    EXPECT_FLOAT_EQ(CurveManager::GetCurve("easeout").Evaluate(0.25f),
                    CurveManager::GetCurve("EaseOut").Evaluate(0.25f));
    // A straight line would give 0.25 at this point, so a value above 0.3 shows that the curve
    // found is one that starts fast.
    EXPECT_GT(CurveManager::GetCurve("easeout").Evaluate(0.25f), 0.3f) << "eases out: fast at first";
    EXPECT_FLOAT_EQ(CurveManager::GetCurve("Nope").Evaluate(0.25f),
                    CurveManager::GetCurve("EaseIn").Evaluate(0.25f));

    // A missing look is a fresh default each time.
    auto error = ColorStyles::GetIngredientTexture("Nope");
    EXPECT_FLOAT_EQ(error.smoothness, 0.5f);
    EXPECT_FALSE(error.glitter);
    const auto looks = ColorStyles::ingredientTextureNames();
    EXPECT_EQ(std::find(looks.begin(), looks.end(), "Error"), looks.end()) << "not added to the list";

    const auto* colors = LevelAssets::GetIngredientGroup("Colors");
    ASSERT_TRUE(colors);
    EXPECT_EQ(colors->IndexOfIngredient("SunWax"), 3);
    EXPECT_EQ(colors->IndexOfIngredient("RubyDust"), 0);
    // Position 0 therefore means either the first ingredient or none at all. RubyDust and the
    // absent FoxTuft give the same answer, so this call cannot be used to test whether an
    // ingredient belongs to the group.
    EXPECT_EQ(colors->IndexOfIngredient("FoxTuft"), 0) << "a miss reads like the first";
    EXPECT_EQ(LevelAssets::GetPOI(GardenGrid::CellType::Empty), nullptr);

    // The table above has already asked for the same missing body, so the log is cleared to make
    // sure the message comes from the call on the next line.
    tw.log.Clear();
    MeshAssets::GetPrizeBody("Body_Nope");
    EXPECT_TRUE(tw.log.Contains("GetBody: Body_Nope"));
    // No style has the type 42, which brings out the message for a type the list does not hold.
    ColorStyles::GetColorStyle(static_cast<ColorType>(42));
    EXPECT_TRUE(tw.log.Contains("No colorStyle for type: "));
}

// Every name the catalogues and templates use resolves, and the merge level is the tenth.
TEST_F(LevelAssetsTest, ContentResolvesEveryNameItUses) {
    ASSERT_TRUE(LevelAssets::Instance());
    ASSERT_TRUE(MeshAssets::Instance());
    // Both catalogues are in memory and checked by now. Broken names are reported as errors while
    // that happens, so the count below covers the two of them.
    MeshAssets::Instance()->Init();
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();
    LevelAssets& a = *LevelAssets::Instance();

    // Fixes the least size before index 9 is read, and stops the test if the list is shorter.
    ASSERT_GE(a.levels.size(), 10u);
    ASSERT_TRUE(a.levels[9].Get());
    EXPECT_TRUE(a.levels[9]->isBrewlingMergeLevel);
    for (size_t i = 0; i < a.levels.size(); ++i) {
        Level* level = a.levels[i].Get();
        ASSERT_TRUE(level) << i;
        // Holds in both directions: the level at index 9 must be a merge level, and no other level
        // may be one.
        EXPECT_EQ(level->isBrewlingMergeLevel, i == 9) << level->gameObject()->name();
        // A texture lookup never comes back empty, so a wrong id shows itself only by the name
        // Error.
        EXPECT_NE(level->baseTextureId.ingredientTexture().name, "Error") << level->gameObject()->name();
        ASSERT_GE(level->ingredientGroups.size(), 2u);
        for (const auto& g : level->ingredientGroups)
            EXPECT_TRUE(LevelAssets::GetIngredientGroup(g.id.name)) << g.id.name;
        if (level->isBrewlingMergeLevel) {
            // The merged Brewling plays its appearance on the stand.
            ASSERT_TRUE(level->prizeAnim);
            const auto* ctrl = level->prizeAnim->controllerOrNamed();
            ASSERT_TRUE(ctrl) << "the stand's animator has a controller";
            ASSERT_FALSE(ctrl->layers.empty());
            // The search answers with the state's index, so any value from 0 up means that the
            // state is there.
            EXPECT_GE(ctrl->layers[0].FindState("Appear_Merge"), 0);
            ASSERT_EQ(level->ingredientGroups.size(), 3u);
            for (const auto& g : level->ingredientGroups) {
                // Three groups that each add one ingredient, each holding nothing but the
                // Brewling, make the merge level offer the same ingredient three times.
                EXPECT_EQ(g.ingredientsToAddCount, 1);
                EXPECT_EQ(LevelAssets::GetIngredientGroup(g.id.name)->ingredients.size(), 1u);
                EXPECT_EQ(LevelAssets::GetIngredientGroup(g.id.name)->ingredients[0].name,
                          "TestBrewlingIngredient");
            }
        }
    }
    ASSERT_GE(LevelAssets::GetAmountOfLevels(), 10);
    // Walks the levels of the selected funnel, which is a different list from the catalogue's own
    // levels checked above.
    for (int i = 0; i < LevelAssets::GetAmountOfLevels(); ++i)
        EXPECT_TRUE(LevelAssets::GetLevel(i)) << i;
    EXPECT_EQ(a.levelFunnelNames, (std::vector<std::string>{"Main", "Short"}));
    EXPECT_TRUE(LevelAssets::GameControllerTemplate());

    for (const auto& g : a.ingredientGroups)
        for (const auto& id : g.ingredients)
            EXPECT_TRUE(id.Ingredient()) << g.groupName << "/" << id.name;
    for (const auto& tier : a.ingredientLootTable)
        for (const auto& id : tier.ingredients)
            EXPECT_TRUE(id.Ingredient()) << id.name;
    // Goes through every ingredient in the catalogue, also those that no group or loot tier
    // mentions.
    for (const auto& name : LevelAssets::ingredientNames())
        EXPECT_NE(ColorStyles::GetIngredientTexture(name).name, "Error")
            << "every ingredient has its look: " << name;

    // Bodies come with their second-tier form; every palette has its four colours.
    for (const auto& name : MeshAssets::prizeBodyNames())
        if (!name.ends_with("_Level2")) {
            // For Body_Drake this asks for Body_Drake_Level2. Names that already carry the ending
            // are left out, since they would be asked for a doubled one.
            EXPECT_TRUE(MeshAssets::GetPrizeBody(name + "_Level2")) << name;
        }
    ASSERT_TRUE(MeshAssets::GetPrizeColor("DefaultBrewling"));
    for (const auto& p : MeshAssets::Instance()->prizeColors)
        EXPECT_GE(p.colors.size(), 4u) << p.colorName;
    const MeshAssets& m = *MeshAssets::Instance();
    ASSERT_EQ(m.shrubs.size(), 30u);
    for (size_t i = 0; i < m.shrubs.size(); ++i) {
        // The position in the list must equal the type's number, so the 30 entries stand for the
        // types 0 to 29 without gap or repeat. Inserting a shrub in the middle of either the list
        // or the type breaks this.
        EXPECT_EQ(static_cast<size_t>(m.shrubs[i].shrubType), i);
        EXPECT_TRUE(m.shrubs[i].shrubObj.Get()) << m.shrubs[i].name;
    }
    EXPECT_EQ(m.gardenGems.size(), 3u);
    EXPECT_EQ(m.buildings.size(), 7u);
    EXPECT_GE(MeshAssets::CauldronCount(), 1);
    EXPECT_GE(MeshAssets::WandCount(), 1);

    for (const char* curve : {"EaseIn", "EaseOut", "EaseInOut", "MortarPestle"}) {
        const auto names = CurveManager::GetCurveNames();
        EXPECT_NE(std::find(names.begin(), names.end(), curve), names.end()) << curve;
    }
    // The designer tools' sort leaves the shipped list as it is.
    ColorStyles sorted;
    // Works on a copy, so the sort cannot change the shared catalogue that it is compared with
    // afterwards.
    sorted.colorStyles = ColorStyles::Instance()->colorStyles;
    sorted.OnValueChanged();
    ASSERT_EQ(sorted.colorStyles.size(), ColorStyles::Instance()->colorStyles.size());
    EXPECT_EQ(sorted.colorStyles.size(), 8u);
    EXPECT_EQ(sorted.colorStyles.front().colorType, ColorType::Safe);
    for (size_t i = 0; i < sorted.colorStyles.size(); ++i)
        EXPECT_EQ(sorted.colorStyles[i].colorType, ColorStyles::Instance()->colorStyles[i].colorType) << i;
}

// Init has to build its lists anew rather than add to them, and a funnel entry that names an
// unknown level must stay in its place, so that the levels after it keep their numbers.
TEST_F(LevelAssetsTest, InitTwiceGivesTheSameListsAndAnUnknownFunnelEntryKeepsItsPlace) {
    // A real object, but not one of the catalogue's levels. The entry can therefore be loaded and
    // named, and yet leads to no level.
    auto stranger = GameObject::Create("NotALevel");
    stranger->SetActive(false);
    CatalogueOverride<LevelAssets> over([&](LevelAssets& a) {
        testing_support::UseFunnel(a, {Resources::LoadTemplate("Levels/Level_02"), stranger,
                                       Resources::LoadTemplate("Levels/Level_01")});
    });
    LevelAssets& a = *LevelAssets::Instance();
    // Writes all the lists into one row of names, with bars between the levels, the segments with
    // the sequences, and the funnel. An entry that moved, doubled or went missing changes the row.
    auto snapshot = [&] {
        std::vector<std::string> s;
        for (const auto& l : a.levels)
            s.push_back(l.name());
        s.push_back("|");
        for (const auto& l : a.levelSegments)
            s.push_back(l.name());
        for (const auto& l : a.levelSequences)
            s.push_back(l.name());
        s.push_back("|");
        // A place without a level is written as a dash instead of being left out. The funnel here
        // reads Level_02, a dash, Level_01.
        for (int i = 0; i < LevelAssets::GetAmountOfLevels(); ++i)
            s.push_back(LevelAssets::GetLevel(i) ? LevelAssets::GetLevel(i)->gameObject()->name() : "-");
        return s;
    };
    const auto first = snapshot();
    a.Init();
    EXPECT_EQ(snapshot(), first);
    // Asking for the names loads the lists again on its own, which is a second way in which they
    // could grow.
    EXPECT_EQ(LevelAssets::levelNames().size(), a.levels.size()) << "reading the names reloads, no growth";
    EXPECT_EQ(snapshot(), first);

    // The count takes in the unknown entry, so a caller that walks the levels has to be ready for
    // a null in the middle.
    EXPECT_EQ(LevelAssets::GetAmountOfLevels(), 3) << "the unknown entry still counts";
    EXPECT_EQ(LevelAssets::GetLevel(1), nullptr);
    ASSERT_TRUE(LevelAssets::GetLevel(2));
    EXPECT_EQ(LevelAssets::GetLevel(2)->gameObject()->name(), "Level_01");
    EXPECT_EQ(LevelAssets::GetLevel("NotALevel"), nullptr);
    EXPECT_TRUE(tw.log.Contains("funnelDataList[0].funnel.levels[1].obj names a missing level \"NotALevel\""))
        << tw.log.Dump();
}

// When the chosen funnel does not exist, the level lookups answer with none, and the settings come
// from a neutral funnel in which the switches tested are off and the speed multipliers are 1.
TEST_F(LevelAssetsTest, WithoutTheSelectedFunnelThereAreNoLevelsAndTheSwitchesReadOff) {
    CatalogueOverride<LevelAssets> over([](LevelAssets& a) {
        testing_support::UseFunnel(a, {Resources::LoadTemplate("Levels/Level_01")});
        // Set after UseFunnel, so that this name is the one left in force. The shipped funnel is
        // spelt Main, which shows that letter case counts here.
        a.SelectedLevelFunnelId = "main"; // names are exact
    });
    EXPECT_EQ(LevelAssets::CurrentLevelFunnelData(), nullptr);
    EXPECT_EQ(LevelAssets::GetAmountOfLevels(), 0);
    EXPECT_EQ(LevelAssets::GetLevel(0), nullptr);
    EXPECT_EQ(LevelAssets::GetLevel("Level_01"), nullptr);
    EXPECT_TRUE(tw.log.Contains("SelectedLevelFunnelId names a missing funnel \"main\""));

    // Read twice, because the second answer must be as neutral as the first and must not log its
    // message again.
    for (int read = 0; read < 2; ++read) {
        const LevelFunnel& f = LevelAssets::CurrentFunnel();
        EXPECT_FALSE(f.unlockIngredientsWithRV || f.finishConstructionRV || f.upgradeManatreeWithRV ||
                     f.doubleCrystalsOnGameOverRV || f.increaseWorkSpeedRV || f.shrubRemovedInterstitial ||
                     f.collectChestInterstitial || f.collectBuildingRewardInterstitial);
        EXPECT_FLOAT_EQ(f.increaseWorkerWalkSpeedMultiplier, 1);
        EXPECT_FLOAT_EQ(f.increaseWorkerSpeedMultiplier, 1);
    }
    // At most once, not exactly once: the message comes once per run of the program, so an earlier
    // test may already have used it up.
    EXPECT_LE(tw.log.CountContaining("no current level funnel"), 1) << "said once per run";
}

// Loot is picked by walking the tiers from the first entry on, leaving out what is unlocked, until
// the count is reached or the tiers end. Nothing is drawn by chance, so whole lists can be
// compared.
TEST_F(LevelAssetsTest, LootWalksTheTiersInOrderSkippingWhatIsUnlocked) {
    CatalogueOverride<LevelAssets> over([](LevelAssets& a) {
        // "A" stands in both tiers on purpose, to show what happens to an ingredient that is
        // listed twice.
        a.ingredientLootTable = {{{{"A"}, {"B"}, {"C"}}}, {{{"D"}, {"A"}}}};
        a.buildingLootTable = {{GardenBuilding::BuildingType::docks, {{"E"}, {"F"}}}};
        for (const char* n : {"A", "B", "C", "D", "E", "F"}) testing_support::AddIngredient(a, n);
    });
    std::vector<std::string> locked = {"A", "B", "C", "D", "E", "F"};
    using V = std::vector<std::string>;

    EXPECT_EQ(Names(LevelAssets::GetIngredientLoot(2)), (V{"A", "B"}))
        << "two of three free give the first two";
    // The count is raised to at least one, for zero and for negative numbers alike.
    EXPECT_EQ(Names(LevelAssets::GetIngredientLoot(0)), (V{"A"})) << "a count of 0 still gives one";
    EXPECT_EQ(Names(LevelAssets::GetIngredientLoot(-3)), (V{"A"}));
    // Asking for more than there is gives the whole walk, A, B, C, then D and A again: five names
    // for four ingredients. A caller that needs different ones must see to that itself.
    EXPECT_EQ(Names(LevelAssets::GetIngredientLoot(9)), (V{"A", "B", "C", "D", "A"}))
        << "in two tiers, twice";
    PlayerData::UnlockIngredient("B", false, 0);
    // With B unlocked the walk goes from A straight to C, so a skipped entry does not use up any
    // of the count.
    EXPECT_EQ(Names(LevelAssets::GetIngredientLoot(2)), (V{"A", "C"}));
    EXPECT_EQ(Names(LevelAssets::GetBuildingLoot(1, GardenBuilding::BuildingType::docks)), (V{"E"}));
    EXPECT_EQ(Names(LevelAssets::GetBuildingLoot(5, GardenBuilding::BuildingType::hammock)), V{})
        << "a building without a tier gives an empty list";
    // B is unlocked a second time here, which makes no difference to the lists expected below.
    for (const auto& n : locked)
        PlayerData::UnlockIngredient(n, false, 0);
    EXPECT_EQ(Names(LevelAssets::GetIngredientLoot(2)), V{}) << "all unlocked";
    EXPECT_EQ(Names(LevelAssets::GetBuildingLoot(2, GardenBuilding::BuildingType::docks)), V{});

    // Ingredients that cannot be unlocked at all are never loot.
    CatalogueOverride<LevelAssets> other([](LevelAssets& a) {
        a.ingredientLootTable = {{{{"Z"}, {"G"}}}};
        // The last argument makes Z an ingredient that cannot be unlocked. It stands first in the
        // tier and must still be passed over, leaving G alone.
        testing_support::AddIngredient(a, "Z", false);
        testing_support::AddIngredient(a, "G");
    });
    EXPECT_EQ(Names(LevelAssets::GetIngredientLoot(5)), (V{"G"}));
}

// The shipped chests pay ingredients: their loot is locked on the tray until a
// chest wins it, the first chest wins the first tier's first ingredient, and
// every minigame keeps a free ingredient so each level can be played at once.
TEST_F(LevelAssetsTest, TheShippedChestLootIsLockedUntilWonAndEveryMinigameKeepsAFreeOne) {
    ASSERT_TRUE(LevelAssets::Instance()) << tw.log.Dump();
    using V = std::vector<std::string>;
    // The order matters as much as the names: it is the order in which chests hand them out.
    // Changing the shipped tiers means changing this list too.
    const V loot = {"EmberPepper", "RamHorn", "Lizard", "Butterfly", "MushroomCap",
                    "DragonScale", "Mandrake", "SunWax"};
    V inTiers;
    for (const auto& tier : LevelAssets::Instance()->ingredientLootTable)
        for (const auto& id : tier.ingredients) inTiers.push_back(id.name);
    EXPECT_EQ(inTiers, loot) << "the tiers, in the order chests unlock them";

    std::map<std::string, int> freeOfKind;
    for (const auto& g : LevelAssets::Instance()->ingredientGroups)
        for (const auto& id : g.ingredients) {
            const bool isLoot = std::find(loot.begin(), loot.end(), id.name) != loot.end();
            // For a new player, an ingredient is locked exactly when it is loot. One that is
            // locked but in no tier could never be won from a chest, and this line would catch it.
            EXPECT_EQ(PlayerData::IsIngredientUnlocked(id.name), !isLoot) << id.name;
            auto* tmpl = LevelAssets::GetIngredient(id.name);
            ASSERT_TRUE(tmpl) << id.name;
            auto ingredient = tmpl->GetComponent<IngredientBase>();
            ASSERT_TRUE(ingredient) << id.name;
            // Adding 0 still creates the entry for the kind, so a minigame whose ingredients are
            // all loot turns up with 0 and fails the check below instead of being overlooked.
            freeOfKind[GroupedIngredients::KindOf(*ingredient)] += isLoot ? 0 : 1;
        }
    ASSERT_EQ(freeOfKind.size(), 8u) << "seven minigames and the merge level's Brewlings";
    for (const auto& [kind, free] : freeOfKind) EXPECT_GE(free, 1) << kind << " keeps a free ingredient";

    EXPECT_EQ(Names(LevelAssets::GetIngredientLoot(1)), V{"EmberPepper"}) << "a fresh player's first chest";
    // Unlocking the prize is what moves the next chest on, as the loot list itself keeps no
    // position.
    PlayerData::UnlockIngredient("EmberPepper", false, -1);
    EXPECT_EQ(Names(LevelAssets::GetIngredientLoot(1)), V{"RamHorn"}) << "the second chest: the rating prompt's prize";
    // With EmberPepper, RamHorn and Lizard won, the first tier is used up and the walk goes on to
    // Butterfly.
    for (const auto& name : V{"RamHorn", "Lizard"}) PlayerData::UnlockIngredient(name, false, -1);
    EXPECT_EQ(Names(LevelAssets::GetIngredientLoot(1)), V{"Butterfly"}) << "then the second tier";
    // Asking for loot only names it. The ingredient stays locked until someone unlocks it.
    EXPECT_FALSE(PlayerData::IsIngredientUnlocked("Butterfly"));
    EXPECT_TRUE(PlayerData::IsIngredientUnlocked("Lizard")) << "won, so free on the tray";
}

// Looking up a group through its id can change the id: a name that leads nowhere is overwritten
// with that of the first group, while a good name stays as it is.
TEST_F(LevelAssetsTest, AGroupIdNamingNoGroupRepairsItselfToTheFirstGroup) {
    IngredientGroupId id{"Gone"};
    const auto* group = id.IngredientGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->groupName, "Bodies");
    EXPECT_EQ(id.name, "Bodies");
    IngredientGroupId kept{"Features"};
    EXPECT_EQ(kept.IngredientGroup()->groupName, "Features");
    EXPECT_EQ(kept.name, "Features");

    // An empty catalogue has no first group to fall back on, so the answer is null and the id
    // keeps the name it had.
    CatalogueOverride<LevelAssets> empty([](LevelAssets&) {});
    IngredientGroupId orphan{"Gone"};
    EXPECT_EQ(orphan.IngredientGroup(), nullptr);
    EXPECT_EQ(orphan.name, "Gone");
}

// Each broken entry is reported with its catalogue, list and index, so that it can be found in the
// data. The three mistakes are a level template, an ingredient template and a group's ingredient.
TEST_F(LevelAssetsTest, BadNamesInTheCatalogueAreLoggedWithFileAndField) {
    CatalogueOverride<LevelAssets> over([](LevelAssets& a) {
        auto& funnel = testing_support::UseFunnel(a, {Resources::LoadTemplate("Levels/Level_01")});
        // Unlike an entry whose object exists but is no level, this one has a path from which
        // nothing can be loaded at all.
        funnel.levels.push_back({TemplateRef<>("Levels/NoSuchLevel")});
        a.ingredients = {TemplateRef<>("Ingredients/FrogEgg"), TemplateRef<>("Ingredients/Nope")};
        a.ingredientGroups = {{"G", {{"FrogEgg"}, {"Nope"}}}};
    });
    ASSERT_TRUE(LevelAssets::Instance());
    EXPECT_EQ(
        tw.log.CountContaining("LevelAssets: funnelDataList[0].funnel.levels[1].obj names a missing template "
                               "\"Levels/NoSuchLevel\""),
        1)
        << tw.log.Dump();
    EXPECT_EQ(
        tw.log.CountContaining("LevelAssets: ingredients[1] names a missing template \"Ingredients/Nope\""),
        1);
    EXPECT_EQ(
        tw.log.CountContaining("LevelAssets: ingredientGroups[0].ingredients[1] names a missing ingredient "
                               "\"Nope\""),
        1);
    // Here the funnel has two entries and counts one. An entry that loads but is no level does
    // keep its place, as the test with NotALevel shows.
    EXPECT_EQ(LevelAssets::GetAmountOfLevels(), 1) << "an entry that loads nothing is passed over";
    // The missing ingredient keeps its position as an empty name, so the index in a message still
    // fits the list.
    EXPECT_EQ(LevelAssets::ingredientNames(), (std::vector<std::string>{"FrogEgg", ""}));
    LevelAssets::Instance()->Init();
    // One message for each of the three mistakes, and none added by the second Init.
    EXPECT_EQ(tw.log.CountContaining("names a missing"), 3) << "checked once";
}

// The merge level is found by position in name order, whatever order the
// folder lists its files in; a tenth level that is not one is said at start-up.
TEST_F(LevelAssetsTest, LevelsLoadInNameOrderAndATenthNonMergeLevelIsLogged) {
    namespace fs = std::filesystem;
    // The catalogue is written into the test world's own data folder, so the shipped resources are
    // not touched.
    const fs::path root = fs::path(tw.dataPath()) / "res";
    fs::create_directories(root / "Levels");
    auto writeLevel = [&](const std::string& name, bool merge) {
        std::ofstream(root / "Levels" / (name + ".json"))
            << R"({"name": ")" << name << R"(", "components": [{"class": "Level", "isBrewlingMergeLevel": )"
            << (merge ? "true" : "false") << "}]}";
    };
    // Written from 12 down to 1, so that the order of creation is the reverse of the order wanted.
    // The zero in front keeps L09 before L10 when sorted by name. L11 is the merge level, which
    // leaves L10 in the tenth place as an ordinary one.
    for (int i = 12; i >= 1; --i)
        writeLevel("L" + std::string(i < 10 ? "0" : "") + std::to_string(i), i == 11);
    std::ofstream(root / "LevelAssets.json") << R"({"class": "LevelAssets"})";
    Resources::SetRoot(root.string());
    // Anything loaded from the shipped folder has to be forgotten, or a path could be answered
    // from there instead of from the new root.
    Resources::ClearCache();

    // The fixture dropped the catalogue and nothing has asked for it since, so it is loaded here,
    // after the root has changed.
    ASSERT_TRUE(LevelAssets::Instance());
    const auto names = LevelAssets::levelNames();
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names[0], "L01");
    EXPECT_EQ(names[9], "L10");
    EXPECT_EQ(tw.log.CountContaining("levels[9] is not a merge level (\"L10\")"), 1) << tw.log.Dump();

    // The root is shared by the whole program, so the default folder is put back and the cache
    // emptied of this test's levels.
    Resources::SetRoot("");
    Resources::ClearCache();
}

// The lists are cut down to one gem, one shrub and one building, so that nearly every lookup falls
// outside them. Sizes then come back as one cell and pointers as null.
TEST_F(LevelAssetsTest, MeshLookupsOutsideTheirListsAnswerSafely) {
    CatalogueOverride<MeshAssets> over([](MeshAssets& m) {
        m.gardenGems = {TemplateRef<>("Models/Gems/Gem_Blue")};
        MeshAssets::ShrubMesh thin;
        thin.shrubType = GardenShrub::ShrubType::Rock_02;
        thin.shrubObj = TemplateRef<ShrubObject>("Models/Shrubs/Rock_02");
        m.shrubs = {thin};
        m.buildings.resize(1);
        m.buildings[0].buildingType = GardenBuilding::BuildingType::docks;
        m.wandSpark = TemplateRef<>("Effects/Nope");
    });
    ASSERT_TRUE(MeshAssets::Instance());
    EXPECT_EQ(tw.log.CountContaining("MeshAssets: wandSpark names a missing template \"Effects/Nope\""), 1)
        << tw.log.Dump();
    // A side of 0 is raised to 1, so {0, 2} reads as (1, 2) and a shrub always takes up at least
    // one cell in each direction.
    MeshAssets::GetShrub(GardenShrub::ShrubType::Rock_02)->size = {0, 2};
    EXPECT_EQ(MeshAssets::GetShrubSize(GardenShrub::ShrubType::Rock_02), Vector2Int(1, 2));

    // Emptied after the message about the wand's spark, so that the errors counted below come from
    // the lookups alone.
    tw.log.Clear();
    EXPECT_EQ(MeshAssets::GetShrubSize(GardenShrub::ShrubType::Tree_01), Vector2Int(1, 1));
    EXPECT_TRUE(MeshAssets::GetGardenGemMesh(GardenPortal::PortalGems::Blue));
    EXPECT_EQ(MeshAssets::GetGardenGemMesh(GardenPortal::PortalGems::Purple), nullptr);
    // A value cast from -1 lies below the list as Purple lies beyond its end, so both bounds are
    // tried.
    EXPECT_EQ(MeshAssets::GetGardenGemMesh(static_cast<GardenPortal::PortalGems>(-1)), nullptr);
    EXPECT_EQ(MeshAssets::GetBuildingSize(GardenBuilding::BuildingType::hammock), Vector2Int(1, 1));
    // One each for the missing shrub, the purple gem, the gem numbered -1 and the hammock. The
    // blue gem is found and logs nothing.
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 4) << tw.log.Dump();

    const auto* docks = MeshAssets::GetBuildingData(GardenBuilding::BuildingType::docks);
    ASSERT_TRUE(docks);
    // Only the building's type was set above, so both times are the defaults that a new entry
    // starts with.
    EXPECT_EQ(docks->processDuration, 160);
    EXPECT_EQ(docks->processCooldown, 30);
    EXPECT_EQ(MeshAssets::GetDecoration(GardenShrub::DecorationType::None), nullptr);
    EXPECT_EQ(MeshAssets::GetPrizeFeatures(PrizeFeatureLocation::Tail, PrizeFeatureTheme::Foxtail), nullptr);
}

// With no curve to fall back on, the answer is the input itself, 0.25 at 0.25 and 1 at 1, so an
// animation using it still runs from start to end.
TEST_F(LevelAssetsTest, WithoutCurvesACurveIsAStraightLineAndSaysSo) {
    CatalogueOverride<CurveManager> over([](CurveManager&) {});
    const auto curve = CurveManager::GetCurve("EaseIn");
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 1.0f);
    EXPECT_TRUE(tw.log.Contains("GetCurve: no curves"));
}

// Only the part that fits the type is given in the text. The other ids must come out as their
// defaults, not as something unset.
TEST_F(LevelAssetsTest, AColourContributionReadBackHasDefaultBodyAndFeatureIds) {
    IngredientPrizeContribution c;
    ASSERT_TRUE(FromJson(
        R"({"contributionType": 1, "colorId": {"name": "Ruby", "location": 2}, "tribeName": "Ruby"})", c));
    // The number 1 in the text stands for Color, so the order of the contribution types is part of
    // the saved form and must not be changed.
    EXPECT_EQ(c.contributionType, IngredientPrizeContribution::ContributionType::Color);
    EXPECT_EQ(c.colorId.name, "Ruby");
    EXPECT_EQ(c.bodyId.name, "");
    // Nothing in the text mentions a feature, so head and mane are simply what a new feature id
    // holds. They mean nothing unless the type is Feature.
    EXPECT_EQ(c.featureId.location, PrizeFeatureLocation::Head);
    EXPECT_EQ(c.featureId.theme, PrizeFeatureTheme::Mane);

    IngredientPrizeContribution back;
    // Writing it out and reading it again must give an equal value, including the ids that were
    // never set.
    ASSERT_TRUE(FromJson(ToJson(c), back));
    EXPECT_EQ(back, c);
    // The unused body id is still written, with its empty name, so the saved form has the same
    // fields for every type of contribution.
    EXPECT_NE(ToJson(c).find(R"("bodyId":{"name":""})"), std::string::npos) << ToJson(c);
    // Two features are told apart by location and theme together.
    EXPECT_NE((PrizeFeatureId{PrizeFeatureLocation::Head, PrizeFeatureTheme::Mane}),
              (PrizeFeatureId{PrizeFeatureLocation::Tail, PrizeFeatureTheme::Mane}));
}

} // namespace

namespace {

// Every contribution a shipped ingredient gives resolves to its catalogue entry through its id; an id the
// catalogue does not hold resolves to none.
TEST_F(LevelAssetsTest, EveryShippedContributionResolvesThroughItsId) {
    using Type = IngredientPrizeContribution::ContributionType;
    int resolved = 0;
    for (const auto& name : LevelAssets::ingredientNames()) {
        auto* t = LevelAssets::GetIngredient(name);
        // A name without a template gives an empty reference, and the next line passes over it.
        // Missing templates are the business of the catalogue test above.
        auto base = t ? t->GetComponent<IngredientBase>() : Ref<IngredientBase>();
        // The merge level's Brewling is left out, so only the ordinary ingredients are resolved
        // and counted.
        if (!base || name == "TestBrewlingIngredient") continue;
        const auto& c = base->prizeContribution;
        switch (c.contributionType) {
        case Type::Body: EXPECT_EQ(c.bodyId.value(), MeshAssets::GetPrizeBody(c.bodyId.name)) << name;
            // Needed beside the comparison before it, since two null answers would also be equal.
            EXPECT_TRUE(c.bodyId.value()) << name;
            break;
        case Type::Color: EXPECT_TRUE(c.colorId.value()) << name;
            EXPECT_EQ(c.colorId.value()->colorName, c.colorId.name) << name;
            break;
        // Stops the test on a miss, because the next two lines read through the pointer. Both
        // location and theme are then compared, as a feature is known by the two together.
        case Type::Feature: ASSERT_TRUE(c.featureId.value()) << name;
            EXPECT_EQ(c.featureId.value()->location, c.featureId.location) << name;
            EXPECT_EQ(c.featureId.value()->theme, c.featureId.theme) << name;
            break;
        }
        ++resolved;
    }
    // Keeps the loop honest: if the templates failed to load and each one were passed over, no
    // check would run and the test would otherwise still succeed.
    EXPECT_GE(resolved, 16);
    EXPECT_FALSE(PrizeBodyId{"Body_Nowhere"}.value());
    EXPECT_FALSE((PrizeColorId{"Nowhere", PrizeColorLocation::Part1}.value()));
    EXPECT_FALSE((PrizeFeatureId{PrizeFeatureLocation::Face, PrizeFeatureTheme::BlackSpikes}.value()));
}

// The level in play: when none is stored, or the stored one is gone, the first level of the scene
// stands in and is kept; a level template the catalogue loaded is in no scene and never counts.
TEST(CurrentLevel, FallsBackToTheFirstLevelOfTheScene) {
    // This test does not use the fixture, so it sets up a world, the resources and the level types
    // by itself, starting from an empty scene.
    testing_support::TestWorld world;
    Resources::Install();
    RegisterLevelTypes();
    Level::current = {};
    EXPECT_FALSE(Level::current) << "an empty scene has no level";
    auto first = GameObject::Create("First")->AddComponent<Level>();
    auto second = GameObject::Create("Second")->AddComponent<Level>();
    // Emptied again once both levels exist, so whatever creating them may have stored is gone and
    // the fallback has to choose by itself.
    Level::current = {};
    ASSERT_TRUE(Level::current);
    EXPECT_EQ(Level::current.Get(), first.Get());
    Level::current = second;
    EXPECT_EQ(Level::current.Get(), second.Get()) << "a stored level is kept";
    Destroy(second->gameObject().Get());
    // The destruction takes effect with the step. After it the stored reference leads nowhere, and
    // the next read of the current level has to search the scene again.
    world.Step();
    ASSERT_TRUE(Level::current);
    EXPECT_EQ(Level::current->gameObject()->name(), "First") << "a destroyed level gives way";
    Destroy(first->gameObject().Get());
    world.Step();
    // With both levels gone there is nothing left to stand in, so the answer is empty once more,
    // as it was at the start.
    EXPECT_FALSE(Level::current);
}

} // namespace
