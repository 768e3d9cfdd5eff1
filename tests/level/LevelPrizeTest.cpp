// The brewed Brewling: what a finished level shows, saves and pays, and how a
// merge level fuses three saved Brewlings and takes them out of the saved list
// and the garden's worlds. Ingredients are built in code; the bodies and
// palettes are the shipped catalogue's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/storage/DataFiles.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/PlayerData.h"
#include "garden/GardenGrid.h"
#include "level/BrewlingImages.h"
#include "level/Level.h"
#include "level/MeshAssets.h"
#include "level/PrizeBody.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using Contribution = IngredientPrizeContribution;
using Type = Contribution::ContributionType;

namespace {

// A contribution carries one kind of part, told apart by its contributionType, so only the id of
// that kind is filled in. The body is looked up by name in the shipped catalogue, so a made-up
// name yields a contribution that no body answers to.
Contribution Body(const std::string& body) {
    Contribution c;
    c.contributionType = Type::Body;
    c.bodyId.name = body;
    c.tribeName = "Toad";
    return c;
}
// The palette name serves both as the colour id and as the tribe name; PaletteColour looks the
// expected colours up by the same name.
Contribution Colour(const std::string& palette) {
    Contribution c;
    c.contributionType = Type::Color;
    c.colorId.name = palette;
    c.tribeName = palette;
    return c;
}
Contribution Feature(PrizeFeatureLocation where, PrizeFeatureTheme theme) {
    Contribution c;
    c.contributionType = Type::Feature;
    c.featureId = {where, theme};
    c.tribeName = "Horned";
    return c;
}

// Each test fills addedIngredients or addedBrewlingIds by hand, calls CreatePrize and then reads
// the level, the saved list and the crystals. Members are built in declaration order, so the world
// exists before the catalogue override, and both exist before the constructor body creates the
// level.
class LevelPrizeTest : public ::testing::Test {
protected:
    LevelPrizeTest()
        : catalogue([](LevelAssets& a) {
              auto add = [&](const std::string& name, const Contribution& c) {
                  testing_support::AddIngredient(a, name)->prizeContribution = c;
              };
              add("Frog", Body("Body_Blob"));
              // Ghost is an ingredient of the Body kind whose body cannot be found, which is a
              // different failure from having no body ingredient at all.
              add("Ghost", Body("Body_Missing"));
              add("Ruby", Colour("Ruby"));
              add("Sapphire", Colour("Sapphire"));
              add("Horn", Feature(PrizeFeatureLocation::Horns, PrizeFeatureTheme::RamHorns));
              add("Tail", Feature(PrizeFeatureLocation::Tail, PrizeFeatureTheme::Foxtail));
          }) {
        // Records cached by an earlier test would otherwise be read here as this test's saved
        // Brewlings.
        PlayerData::ResetCachedRecords();
        auto go = GameObject::Create("Level");
        level = go->AddComponent<Level>();
        auto stand = GameObject::Create("PrizeAnim");
        stand->transform()->SetParent(go->transform());
        // The stand starts hidden, so finding it active after the first CreatePrize shows that
        // CreatePrize switched it on.
        stand->SetActive(false);
        level->prizeAnim = stand->AddComponent<Animator>();
        PlayerData::SetManaCrystals(100);
    }
    // The destructor body runs before the members are destroyed, so the cache is dropped and the
    // store closed while the world still stands.
    ~LevelPrizeTest() override {
        PlayerData::ResetCachedRecords();
        SaveStore::Close();
    }
    // The colour the shown Brewling's first body renderer carries on a channel.
    Color Channel(const char* channel) const {
        // Stops at the first material that has the channel. The prize must exist, so tests assert
        // it before they call this.
        for (const auto& r : level->prize->smr)
            if (r)
                for (const auto& m : r->materials())
                    if (m && m->HasProperty(channel)) return m->GetColor(channel);
        // No palette holds negative colours, so a channel that was not found fails the comparison
        // instead of matching by chance.
        return Color(-1, -1, -1, -1);
    }
    // The index is not checked and the palette must exist; a wrong name or index here breaks the
    // test itself rather than failing an expectation.
    static Color PaletteColour(const std::string& palette, int i) {
        return MeshAssets::GetPrizeColor(palette)->colors[static_cast<size_t>(i)].color;
    }
    // Saves straight through PlayerData, without a level, and returns the id the list gave it.
    // Fields not set here, the tier among them, keep their defaults.
    int SaveSource(std::vector<Contribution> contributions, std::vector<std::string> ingredients) {
        PlayerData::SavedBrewling b;
        b.contributions = std::move(contributions);
        b.ingredients = std::move(ingredients);
        return PlayerData::SaveBrewling(b);
    }
    // Ids come in list order, so comparing two results also catches a reordering, not just a
    // missing or an extra Brewling.
    static std::vector<int> Ids() {
        std::vector<int> ids;
        for (const auto& b : PlayerData::GetSavedBrewlings().brewlings)
            ids.push_back(b.brewlingId);
        return ids;
    }

    testing_support::TestWorld tw;
    testing_support::CatalogueOverride<LevelAssets> catalogue;
    Ref<Level> level;
};

TEST_F(LevelPrizeTest, ABrewedBrewlingIsShownDressedSavedAndPaid) {
    struct Case {
        const char* what;
        std::vector<std::string> ingredients;
        std::vector<std::string> palettes; // the channels R and B come from
        // This also picks the index expected on channel B. With 0 saved colours, B is colour 2 of
        // DefaultBrewling; with 2 saved colours, B is colour 0 of Sapphire.
        size_t savedColours;
    };
    for (const Case& c : {Case{"no colour", {"Frog", "Horn"}, {"DefaultBrewling", "DefaultBrewling"}, 0},
                          Case{"two colours", {"Frog", "Ruby", "Sapphire"}, {"Ruby", "Sapphire"}, 2}}) {
        // Both cases run on the same level, so the crystals and the prize are put back first.
        // Without this the second case would end at 120, and a prize left from the first could
        // pass for a new one.
        PlayerData::SetManaCrystals(100);
        level->prize.Reset();
        level->addedIngredients = c.ingredients;
        level->CreatePrize();
        ASSERT_TRUE(level->prize) << c.what << tw.log.Dump();
        EXPECT_EQ(level->prize->transform()->parent(), level->prizeAnim->transform()) << c.what;
        EXPECT_TRUE(level->prizeAnim->gameObject()->activeSelf()) << c.what;
        EXPECT_EQ(Channel("_ColorR"), PaletteColour(c.palettes[0], 0)) << c.what;
        // One palette gives B its third colour; a second palette gives its first.
        EXPECT_EQ(Channel("_ColorB"), PaletteColour(c.palettes[1], c.savedColours ? 0 : 2)) << c.what;

        auto saved = PlayerData::GetSavedBrewling(level->savedBrewlingId);
        ASSERT_TRUE(saved) << c.what;
        EXPECT_EQ(saved->ingredients, c.ingredients) << c.what;
        EXPECT_EQ(saved->tier, 0);
        EXPECT_EQ(PrizeBody::OfType(saved->contributions, Type::Color).size(), c.savedColours) << c.what;
        // One contribution is saved for each ingredient. The default palette shown when no colour
        // was added is therefore not written into the save: Frog and Horn give 2, not 3.
        EXPECT_EQ(saved->contributions.size(), c.ingredients.size()) << c.what;
        EXPECT_FALSE(saved->firstName.empty());
        EXPECT_EQ(PlayerData::ManaCrystals(), 110) << c.what;
    }
}

TEST_F(LevelPrizeTest, WithoutABodyNothingIsSavedButTheCrystalsArePaidAndNoOlderBrewlingIsNamed) {
    // The first list has no body ingredient; the second has one whose body is missing from the
    // catalogue. Both must end the same way.
    for (const auto& ingredients : {std::vector<std::string>{"Ruby", "Horn"}, std::vector<std::string>{"Ghost", "Ruby"}}) {
        // A real saved id is planted in savedBrewlingId. If CreatePrize left it alone, the lookup
        // at the end would find this older Brewling.
        const int earlier = SaveSource({Body("Body_Blob")}, {"Frog"});
        level->savedBrewlingId = earlier;
        PlayerData::SetManaCrystals(100);
        // Counted after the older Brewling is saved, so any growth from here on comes from
        // CreatePrize.
        const size_t count = PlayerData::GetSavedBrewlings().brewlings.size();
        level->addedIngredients = ingredients;
        level->CreatePrize();
        EXPECT_EQ(PlayerData::GetSavedBrewlings().brewlings.size(), count);
        EXPECT_FALSE(level->prize);
        EXPECT_EQ(PlayerData::ManaCrystals(), 110);
        EXPECT_TRUE(level->prizeAnim->gameObject()->activeSelf());
        EXPECT_FALSE(PlayerData::GetSavedBrewling(level->savedBrewlingId)) << "the popup must not show Brewling "
                                                                           << earlier << " as new";
    }
}

TEST_F(LevelPrizeTest, AMergeFusesTheFirstColourFeatureAndBodyIntoTheNextTierAndRemovesItsSources) {
    // The sources differ on purpose: one has a single colour, one has two, and one has two
    // features, so the test can tell which source gave what and that only the first of each is
    // kept.
    const int a = SaveSource({Body("Body_Blob"), Colour("Ruby")}, {"Frog", "Ruby"});
    const int b = SaveSource({Body("Body_Blob"), Colour("Ruby"), Colour("Sapphire")}, {"Frog", "Ruby", "Sapphire"});
    const int c = SaveSource({Body("Body_Blob"), Feature(PrizeFeatureLocation::Horns, PrizeFeatureTheme::RamHorns),
                              Feature(PrizeFeatureLocation::Tail, PrizeFeatureTheme::Foxtail)},
                             {"Frog", "Horn", "Tail"});
    const int other = SaveSource({Body("Body_Blob")}, {"Frog"});
    // Both worlds hold the sources among their workers.
    GardenGrid world;
    // The Brewling that stays sits between the sources, so the removal has to work on both sides
    // of it without dropping it.
    for (int id : {a, other, b, c}) {
        GardenGrid::BrewlingData d;
        d.brewlingId = id;
        world.brewlings.push_back(d);
    }
    PlayerData::SetSavedGardenGrid(world.ToJson());
    PlayerData::SetSavedGardenGrid2(world.ToJson());
    // Each saved Brewling has its portrait on disk, as the studio leaves it.
    for (int id : {a, b, c, other})
        ASSERT_TRUE(DataFiles::WriteText(BrewlingImages::GetPath(id), "portrait " + std::to_string(id)));

    level->isBrewlingMergeLevel = true;
    level->addedBrewlingIds = {a, b, c};
    level->CreatePrize();

    auto fused = PlayerData::GetSavedBrewling(level->savedBrewlingId);
    ASSERT_TRUE(fused) << tw.log.Dump();
    // The size is asserted before indexing, since the lines below read three entries in a fixed
    // order: colour, feature, body.
    ASSERT_EQ(fused->contributions.size(), 3u);
    EXPECT_EQ(fused->contributions[0].colorId.name, "Ruby") << "the first colour only";
    EXPECT_EQ(fused->contributions[1].featureId.theme, PrizeFeatureTheme::RamHorns) << "the first feature only";
    EXPECT_EQ(fused->contributions[2].bodyId.name, "Body_Blob");
    // The ingredients follow another order than the contributions: body, colour, feature. Frog,
    // Ruby and Horn are the ones behind the three parts kept.
    EXPECT_EQ(fused->ingredients, (std::vector<std::string>{"Frog", "Ruby", "Horn"}));
    EXPECT_EQ(level->addedIngredients, fused->ingredients);
    EXPECT_EQ(fused->tier, 1);
    EXPECT_FALSE(fused->firstName.empty());
    EXPECT_FALSE(fused->name.empty());
    // Shown: the second-tier body, with every colour of its colour source.
    ASSERT_TRUE(level->prize);
    EXPECT_NE(level->prize->gameObject()->name().find("Body_Blob_Level2"), std::string::npos)
        << level->prize->gameObject()->name();
    // Sapphire on channel B shows that the second source supplied the colours, as the first has
    // only Ruby. The saved Brewling keeps Ruby alone, so the shown colours and the saved ones
    // differ here.
    EXPECT_EQ(Channel("_ColorB"), PaletteColour("Sapphire", 0));
    EXPECT_EQ(PlayerData::ManaCrystals(), 110);

    // The three sources are gone, the untouched Brewling keeps its place and the fused one comes
    // after it.
    EXPECT_EQ(Ids(), (std::vector<int>{other, level->savedBrewlingId}));
    EXPECT_EQ(PlayerData::GetSavedBrewlings().brewlings.size(), 2u);
    for (const std::string& text : {PlayerData::SavedGardenGrid(), PlayerData::SavedGardenGrid2()}) {
        auto read = GardenGrid::FromJson(text);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->brewlings.size(), 1u);
        EXPECT_EQ(read->brewlings[0].brewlingId, other);
    }
    for (int id : {a, b, c})
        EXPECT_FALSE(DataFiles::Exists(BrewlingImages::GetPath(id))) << "the portrait of fused-away Brewling " << id;
    // The text is compared, not just the file's existence, so a portrait overwritten with
    // another's would be caught as well.
    EXPECT_EQ(DataFiles::ReadText(BrewlingImages::GetPath(other)), "portrait " + std::to_string(other))
        << "the portrait of a Brewling still saved";
}

TEST_F(LevelPrizeTest, AMergeThatCannotFuseChangesNothingButPays) {
    const int a = SaveSource({Body("Body_Blob")}, {"Frog"});
    const int b = SaveSource({Body("Body_Blob"), Colour("Ruby")}, {"Frog", "Ruby"});
    const int ghost = SaveSource({Body("Body_Missing")}, {"Ghost"});
    struct Case {
        const char* what;
        std::vector<int> sources;
    };
    // The second case still lists three ids, so it fails on the unknown 999 and not on the count.
    // The third has three saved sources, one of them with a body the catalogue lacks.
    for (const Case& k : {Case{"two sources", {a, b}}, Case{"an id not saved", {a, 999, b}},
                          Case{"no second-tier body", {ghost, a, b}}}) {
        const auto before = Ids();
        PlayerData::SetManaCrystals(100);
        level->isBrewlingMergeLevel = true;
        level->addedBrewlingIds = k.sources;
        // The message is the same for every case, so the log is emptied to make each one write its
        // own.
        tw.log.Clear();
        level->CreatePrize();
        EXPECT_EQ(Ids(), before) << k.what;
        // The id is reset to -1, so nothing that reads it afterwards can name a Brewling for this
        // level.
        EXPECT_EQ(level->savedBrewlingId, -1) << k.what;
        EXPECT_EQ(PlayerData::ManaCrystals(), 110) << k.what;
        EXPECT_TRUE(tw.log.Contains("nothing is fused or removed")) << k.what << tw.log.Dump();
    }
}

} // namespace
