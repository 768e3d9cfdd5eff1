// The collection popup on a catalogue of two bodies, two colours and five
// features built in code (the bodies are the shipped models): which page
// opens, which species each page lists, how the recycled cards reach the last
// row, and what a collected, a second-tier and a locked card show.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/PlayerData.h"
#include "level/MeshAssets.h"
#include "level/PrizeBody.h"
#include "screens/BeastiaryElement.h"
#include "screens/UI_Beastiary.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using Contribution = IngredientPrizeContribution;
using Type = Contribution::ContributionType;

namespace {

Ref<GameObject> Child(const std::string& name, const Ref<GameObject>& parent) {
    auto go = GameObject::Create(name, std::make_unique<RectTransform>());
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

class BeastiaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerData::ResetCachedRecords();
        catalogue.emplace([](LevelAssets& a) {
            auto add = [&](const std::string& name, Contribution c) {
                c.tribeName = name;
                testing_support::AddIngredient(a, name)->prizeContribution = c;
            };
            LevelAssets::IngredientGroup bodies{"Bodies", {}}, colours{"Colours", {}}, features{"Features", {}};
            for (auto [name, body] : {std::pair{"B0", "Body_Blob"}, std::pair{"B1", "Body_Bunny"}}) {
                Contribution c;
                c.contributionType = Type::Body;
                c.bodyId.name = body;
                add(name, c);
                bodies.ingredients.push_back({name});
            }
            for (auto [name, palette] : {std::pair{"C0", "Ruby"}, std::pair{"C1", "Sapphire"}}) {
                Contribution c;
                c.contributionType = Type::Color;
                c.colorId.name = palette;
                add(name, c);
                colours.ingredients.push_back({name});
            }
            for (int i = 0; i < 5; ++i) {
                Contribution c;
                c.contributionType = Type::Feature;
                c.featureId = {PrizeFeatureLocation::Horns, PrizeFeatureTheme::RamHorns};
                add("F" + std::to_string(i), c);
                features.ingredients.push_back({"F" + std::to_string(i)});
            }
            a.ingredientGroups = {bodies, colours, features};
        });

        root = GameObject::Create("Beastiary", std::make_unique<RectTransform>());
        root->SetActive(false);
        beastiary = root->AddComponent<UI_Beastiary>();
        auto content = Child("Content", root);
        beastiary->content = content->GetComponent<RectTransform>();
        beastiary->content->SetSizeDelta({1000, 1100});
        auto entry = Child("Entry", content);
        entry->AddComponent<Image>();
        auto element = entry->AddComponent<BeastiaryElement>();
        element->newTag = Child("NewTag", entry);
        element->brewlingName = Child("Name", entry)->AddComponent<Text>();
        for (int i = 0; i < 6; ++i)
            element->ingredients.push_back(Child("Slot" + std::to_string(i), entry)->AddComponent<Image>());
        beastiary->elementTemplate = element;
    }
    void TearDown() override {
        root.Reset();
        catalogue.reset();
        PlayerData::ResetCachedRecords();
        SaveStore::Close();
    }
    void Open() {
        root->SetActive(true);
        tw.Step();
    }
    void Close() { root->SetActive(false); }
    testing_support::TestWorld tw;
    std::optional<testing_support::CatalogueOverride<LevelAssets>> catalogue;
    Ref<GameObject> root;
    Ref<UI_Beastiary> beastiary;
};

TEST_F(BeastiaryTest, TheBrewedCountOpensItsPageOnceAndTheSavedPageAfterwards) {
    struct Case {
        int brewedCount, savedPage, opens, opensNext;
    };
    for (const Case c : {Case{4, 3, 4, 4}, Case{6, 3, 5, 5}, Case{0, 0, 3, 3}}) {
        PlayerData::SetLastWatchedBeastiaryPage(c.savedPage);
        PlayerData::SetLastBrewlingCreatedIngredientCount(c.brewedCount);
        Open();
        EXPECT_EQ(PlayerData::LastWatchedBeastiaryPage(), c.opens) << c.brewedCount;
        EXPECT_EQ(PlayerData::LastBrewlingCreatedIngredientCount(), 0) << "consumed";
        Close();
        Open();
        EXPECT_EQ(PlayerData::LastWatchedBeastiaryPage(), c.opensNext) << c.brewedCount;
        Close();
    }
}

TEST_F(BeastiaryTest, EachPageListsItsSpeciesBrewedFirstAndEachOnce) {
    // Both map to the tuple (B1, C0, F1, F2, F3): a six-ingredient set drops its third.
    PlayerData::CreatedBrewlingCombination({"B1", "C0", "F0", "F1", "F2", "F3"}, 0);
    PlayerData::CreatedBrewlingCombination({"B1", "C0", "F1", "F2", "F3"}, 0);
    PlayerData::CreatedBrewlingCombination({"B0", "F4"}, 0);
    PlayerData::CreatedBrewlingCombination({"B1", "C1", "F2"}, 0);
    PlayerData::CreatedBrewlingCombination({"B0", "C0", "F0"}, 0);
    PlayerData::SetLastWatchedBeastiaryPage(3);
    Open();

    beastiary->SetupPage(5);
    ASSERT_EQ(beastiary->brewlingsCollected.size(), 1u) << "equal tuples once";
    EXPECT_EQ(beastiary->brewlingsCollected[0], (std::vector<int>{1, 0, 1, 2, 3}));
    // Triples (f, f+1, f+2) of five features: 3, for each body and colour.
    EXPECT_EQ(beastiary->totalCount, 2 * 2 * 3);

    beastiary->SetupPage(4);
    EXPECT_TRUE(beastiary->brewlingsCollected.empty());
    std::vector<std::vector<int>> pairs;
    for (const auto& t : beastiary->lockedBrewlings)
        if (t[0] == 0 && t[1] == 0) pairs.push_back({t[2], t[3]});
    EXPECT_EQ(pairs, (std::vector<std::vector<int>>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));

    beastiary->SetupPage(3);
    // Sorted by position: (B0, F4) as a two-position entry, then (B0,C0,F0), then (B1,C1,F2).
    ASSERT_EQ(beastiary->brewlingsCollected.size(), 3u);
    EXPECT_EQ(beastiary->brewlingsCollected[0], (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(beastiary->brewlingsCollected[1], (std::vector<int>{0, 4}));
    EXPECT_EQ(beastiary->brewlingsCollected[2], (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(beastiary->totalCount, 3 + 2 * 2 * 5 - 2) << "every body x colour x feature, the brewed once";

    beastiary->SetupPage(2);
    EXPECT_EQ(beastiary->totalCount, 2 * 5) << "every body x feature";
    EXPECT_EQ(PlayerData::LastWatchedBeastiaryPage(), 2);
}

TEST_F(BeastiaryTest, TenEntriesTakeFourRowsAndTheRecycledCardsReachTheLast) {
    PlayerData::SetLastBrewlingCreatedIngredientCount(0);
    PlayerData::SetLastWatchedBeastiaryPage(2);
    Open();
    ASSERT_EQ(beastiary->totalCount, 10);
    EXPECT_EQ(beastiary->rowCount, 4) << "the partly filled last row counts";
    EXPECT_FLOAT_EQ(beastiary->content->sizeDelta().y, 50 * 5 + 300 * 4);
    ASSERT_EQ(beastiary->elements.size(), 12u);
    EXPECT_FALSE(beastiary->elementTemplate->gameObject()->activeSelf());
    EXPECT_FALSE(beastiary->elements[10]->gameObject()->activeSelf()) << "no eleventh entry";

    // Scrolled one row down: entries 3 to 9 on the first seven cards, the rest hidden.
    beastiary->content->SetAnchoredPosition({0, 400});
    tw.Step();
    EXPECT_EQ(beastiary->currentScrollIdx, 1);
    EXPECT_TRUE(beastiary->elements[6]->gameObject()->activeSelf());
    EXPECT_FALSE(beastiary->elements[7]->gameObject()->activeSelf());
    EXPECT_EQ(beastiary->elements[6]->brewlingName->text(), "???");
    EXPECT_FLOAT_EQ(beastiary->elements[6]->transform()->localPosition().y, -350 - 50 - 150 - 350 * 2);
}

TEST_F(BeastiaryTest, ACollectedCardShowsItsTierAndNewTagUntilClosedAndALockedOneIsBlack) {
    PlayerData::CreatedBrewlingCombination({"B0", "C1", "F0"}, 1);
    PlayerData::UnlockIngredient("B0", false, -1);
    PlayerData::SetLastWatchedBeastiaryPage(3);
    Open();
    ASSERT_EQ(beastiary->brewlingsCollected.size(), 1u);
    auto collected = beastiary->elements[0];
    ASSERT_TRUE(collected->brewling) << tw.log.Dump();
    EXPECT_EQ(collected->brewling->gameObject()->name(), "Body_Blob_Level2");
    EXPECT_FLOAT_EQ(collected->brewling->transform()->localScale().x, 45);
    EXPECT_NE(collected->brewlingName->text(), "???");
    EXPECT_TRUE(collected->newTag->activeSelf());
    EXPECT_EQ(collected->ingredients[0]->material->GetFloat("_Greyscale"), 0.0f) << "B0 is unlocked";
    EXPECT_EQ(collected->ingredients[1]->material->GetFloat("_Greyscale"), 1.0f);

    auto locked = beastiary->elements[1];
    ASSERT_TRUE(locked->brewling);
    EXPECT_EQ(locked->brewlingName->text(), "???");
    EXPECT_FLOAT_EQ(locked->brewling->transform()->localScale().x, 60);
    auto black = MeshAssets::Instance()->beastiaryBlack;
    ASSERT_TRUE(black) << "the catalogue names its black material";
    for (const auto& r : locked->renderers)
        if (r) EXPECT_EQ(r->sharedMaterials().size(), 1u);

    EXPECT_TRUE(PlayerData::ShouldShowAsNewInBeastiary({"B0", "C1", "F0"})) << "recorded only when it closes";
    Close();
    EXPECT_FALSE(PlayerData::ShouldShowAsNewInBeastiary({"B0", "C1", "F0"}));
    Open();
    EXPECT_FALSE(beastiary->elements[0]->newTag->activeSelf()) << "seen";
    // Bodies go back to the pool and come out again, never more than the cards need.
    beastiary->SetupPage(4);
    beastiary->SetupPage(3);
    EXPECT_LE(static_cast<int>(beastiary->bodyPool.size()) + 12, 2 * 12);
}

TEST_F(BeastiaryTest, FewerThanThreeGroupsOrAnUnknownIngredientIsLoggedAndLeftOut) {
    PlayerData::CreatedBrewlingCombination({"B0", "Gone", "F0"}, 0);
    PlayerData::SetLastWatchedBeastiaryPage(3);
    Open();
    EXPECT_TRUE(beastiary->brewlingsCollected.empty());
    EXPECT_TRUE(tw.log.Contains("\"Gone\"")) << tw.log.Dump();
    Close();

    catalogue.reset();
    catalogue.emplace([](LevelAssets& a) { a.ingredientGroups.push_back({"Bodies", {{"B0"}}}); });
    tw.log.Clear();
    Open();
    EXPECT_EQ(beastiary->totalCount, 0);
    EXPECT_TRUE(tw.log.Contains("ingredient groups")) << tw.log.Dump();
}

} // namespace
