// The collection popup on a catalogue of two bodies, two colours and five
// features built in code (the bodies are the shipped models): which page
// opens, which species each page lists, how the recycled cards reach the last
// row, and what a collected, a second-tier and a locked card show.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/PlayerData.h"
#include "level/IngredientBase.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"
#include "level/PrizeBody.h"
#include "screens/BeastiaryElement.h"
#include "screens/UI_Beastiary.h"
#include "screens/UI_Main.h"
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

// The popup as the scene lays it out: a content, a card template with its
// tag, name and seven icon slots.
class BeastiaryPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerData::ResetCachedRecords();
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
        for (int i = 0; i < 7; ++i)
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
    // The names a species number list stands for.
    static std::vector<std::string> Names(const std::vector<int>& id) { return UI_Beastiary::Entry::GetEntry(id).ingredients; }
    testing_support::TestWorld tw;
    std::optional<testing_support::CatalogueOverride<LevelAssets>> catalogue;
    Ref<GameObject> root;
    Ref<UI_Beastiary> beastiary;
};

// On a catalogue of two bodies, two colours and five features.
class BeastiaryTest : public BeastiaryPopupTest {
protected:
    void SetUp() override {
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
        BeastiaryPopupTest::SetUp();
    }
};

TEST_F(BeastiaryTest, TheBrewedCountOpensItsPageOnceAndTheSavedPageAfterwards) {
    struct Case {
        int brewedCount, savedPage, opens, opensNext;
    };
    for (const Case c : {Case{4, 3, 4, 4}, Case{6, 3, 5, 5}, Case{7, 3, 5, 5}, Case{1, 4, 2, 2}, Case{0, 0, 3, 3}}) {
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
    PlayerData::CreatedBrewlingCombination({"B1", "C0", "F0", "F1", "F2", "F3"}, 0);
    PlayerData::CreatedBrewlingCombination({"B1", "C0", "F1", "F2", "F3"}, 0);
    PlayerData::CreatedBrewlingCombination({"B0", "F4"}, 0);
    PlayerData::CreatedBrewlingCombination({"B1", "C1", "F2"}, 0);
    PlayerData::CreatedBrewlingCombination({"B0", "C0", "F0"}, 0);
    // Two colours and no feature, and the same species as (B0, C0, F0) brewed in another order.
    PlayerData::CreatedBrewlingCombination({"B1", "C1", "C0"}, 0);
    PlayerData::CreatedBrewlingCombination({"F0", "C0", "B0"}, 0);
    PlayerData::SetLastWatchedBeastiaryPage(3);
    Open();

    beastiary->SetupPage(5);
    using Names = std::vector<std::string>;
    ASSERT_EQ(beastiary->brewlingsCollected.size(), 2u) << "six ingredients and five apart";
    EXPECT_EQ(this->Names(beastiary->brewlingsCollected[0]), (Names{"B1", "C0", "F0", "F1", "F2", "F3"}));
    EXPECT_EQ(this->Names(beastiary->brewlingsCollected[1]), (Names{"B1", "C0", "F1", "F2", "F3"}));
    // Triples (f, f+1, f+2) of five features: 3, for each body and colour; the brewed triple once.
    EXPECT_EQ(beastiary->totalCount, 2 * 2 * 3 + 1);

    beastiary->SetupPage(4);
    EXPECT_TRUE(beastiary->brewlingsCollected.empty());
    std::vector<Names> pairs;
    for (const auto& t : beastiary->lockedBrewlings)
        if (const Names n = this->Names(t); n[0] == "B0" && n[1] == "C0") pairs.push_back({n[2], n[3]});
    EXPECT_EQ(pairs, (std::vector<Names>{{"F0", "F1"}, {"F1", "F2"}, {"F2", "F3"}, {"F3", "F4"}}));

    beastiary->SetupPage(3);
    // Sorted by as many positions as the first set brewed has, (B0, F4): two. Ties keep the order
    // brewed: (B0,C0,F0), (B0,F4) as a two-position entry, (B1,C1,F2), (B1,C1,C0).
    ASSERT_EQ(beastiary->brewlingsCollected.size(), 4u);
    EXPECT_EQ(this->Names(beastiary->brewlingsCollected[0]), (Names{"B0", "C0", "F0"}));
    EXPECT_EQ(this->Names(beastiary->brewlingsCollected[1]), (Names{"B0", "F4"}));
    EXPECT_EQ(this->Names(beastiary->brewlingsCollected[2]), (Names{"B1", "C1", "F2"}));
    EXPECT_EQ(this->Names(beastiary->brewlingsCollected[3]), (Names{"B1", "C1", "C0"})) << "in the order brewed";
    EXPECT_EQ(beastiary->totalCount, 4 + 2 * 2 * 5 - 2) << "every body x colour x feature, the brewed once";

    beastiary->SetupPage(2);
    ASSERT_EQ(beastiary->brewlingsCollected.size(), 1u);
    EXPECT_EQ(beastiary->totalCount, 2 * 5) << "every body x feature";
    EXPECT_EQ(PlayerData::LastWatchedBeastiaryPage(), 2);
}

// Features brewed in the other order make the same species: its card is
// collected once, and no black "???" card of it stays among the locked ones.
TEST_F(BeastiaryTest, AFeaturePairBrewedReversedIsOneSpeciesAndLeavesTheLockedList) {
    using Names = std::vector<std::string>;
    const auto sorted = [](Names n) {
        std::sort(n.begin(), n.end());
        return n;
    };
    for (const Names& brewed : {Names{"B0", "C0", "F2", "F1"}, Names{"B0", "C0", "F1", "F2"}}) {
        SCOPED_TRACE(brewed[2] + " before " + brewed[3]);
        PlayerData::ResetCachedRecords();
        SaveStore::Instance().DeleteAll();
        PlayerData::CreatedBrewlingCombination(brewed, 0);
        PlayerData::SetLastWatchedBeastiaryPage(4);
        Open();
        beastiary->SetupPage(4);
        ASSERT_EQ(beastiary->brewlingsCollected.size(), 1u);
        EXPECT_EQ(beastiary->totalCount, 2 * 2 * 4) << "every body x colour x neighbouring feature pair, once";
        int shown = 0;
        for (const auto& id : beastiary->allBrewlings)
            shown += sorted(this->Names(id)) == sorted(brewed);
        EXPECT_EQ(shown, 1) << "the species shows once, collected, and not again locked";
        Close();
    }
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
        if (r) {
            EXPECT_EQ(r->sharedMaterials().size(), 1u);
        }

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

// Every kind of brew the shipped levels make: for each level, each count of
// each of its groups (one up to what the group asks for: "Done" ends it
// early), each ingredient of a group in turn, in the order the level adds
// them; and the merge level's fused Brewlings (a body, its first colour and
// first feature, either missing when its source had none) at the next tier.
struct Brew {
    std::vector<std::string> ingredients;
    int tier = 0;
};

std::vector<Brew> ShippedBrews() {
    const LevelAssets* assets = LevelAssets::Instance();
    std::vector<Brew> brews;
    if (!assets || assets->ingredientGroups.size() < 3) return brews;
    const auto& groups = assets->ingredientGroups;
    auto groupIndex = [&](const std::string& name) {
        for (size_t g = 0; g < 3; ++g)
            if (groups[g].groupName == name) return static_cast<int>(g);
        return -1;
    };
    // How many of body, colour and feature a brew holds, and its tier.
    std::set<std::pair<std::vector<int>, int>> shapes;
    for (const auto& ref : assets->levels) {
        const Level* level = ref.Get();
        if (!level) continue;
        if (level->isBrewlingMergeLevel) {
            for (int c = 0; c <= 1; ++c)
                for (int f = 0; f <= 1; ++f)
                    shapes.insert({{1, c, f}, 1});
            continue;
        }
        std::vector<std::vector<int>> counts{{}}; // per species group, every count the level allows
        for (const auto& data : level->ingredientGroups) {
            const int g = groupIndex(data.id.name);
            if (g < 0) continue;
            std::vector<std::vector<int>> next;
            for (const auto& partial : counts)
                for (int k = 1; k <= data.ingredientsToAddCount; ++k) {
                    auto shape = partial;
                    shape.resize(3, 0);
                    shape[static_cast<size_t>(g)] += k;
                    next.push_back(shape);
                }
            counts = next;
        }
        for (auto shape : counts) {
            shape.resize(3, 0);
            shapes.insert({shape, 0});
        }
    }
    for (const auto& [shape, tier] : shapes)
        for (size_t turn = 0; turn < 6; ++turn) {
            Brew brew;
            brew.tier = tier;
            for (size_t g = 0; g < 3; ++g) {
                const auto& list = groups[g].ingredients;
                std::vector<std::string> taken;
                for (int k = 0; k < shape[g]; ++k)
                    taken.push_back(list[(turn + static_cast<size_t>(k)) % list.size()].name);
                // Every other brew takes a group's ingredients the other way round.
                if (turn % 2) std::reverse(taken.begin(), taken.end());
                brew.ingredients.insert(brew.ingredients.end(), taken.begin(), taken.end());
            }
            brews.push_back(brew);
        }
    return brews;
}

std::string Describe(const Brew& brew) {
    std::string out = "tier " + std::to_string(brew.tier) + ":";
    for (const auto& n : brew.ingredients)
        out += " " + n;
    return out;
}

// The shipped catalogue, and a brew saved the way the level saves it.
class ShippedBeastiaryTest : public BeastiaryPopupTest {
protected:
    static void Forget() {
        PlayerData::GetSavedBrewlings().brewlings.clear();
        PlayerData::BrewlingBeastiartyHasShownNew().ids.clear();
        PlayerData::SetUnlockedBrewlingCombinations({});
    }
    static PlayerData::SavedBrewling Save(const Brew& brew) {
        PlayerData::SavedBrewling record;
        record.brewlingId = -1;
        record.ingredients = brew.ingredients;
        record.tier = brew.tier;
        for (const auto& name : brew.ingredients) {
            GameObject* go = LevelAssets::GetIngredient(name);
            auto ingredient = go ? go->GetComponent<IngredientBase>() : Ref<IngredientBase>();
            if (ingredient) record.contributions.push_back(ingredient->prizeContribution);
        }
        PlayerData::SaveBrewling(record);
        return record;
    }
};

TEST_F(ShippedBeastiaryTest, EveryBrewOfTheShippedLevelsFilesIntoItsCardAndIsSeenOnce) {
    const auto brews = ShippedBrews();
    ASSERT_GE(brews.size(), 6u * 12) << "the shipped levels make brews of many shapes";
    auto black = MeshAssets::Instance()->beastiaryBlack;
    ASSERT_TRUE(black);
    for (const Brew& brew : brews) {
        SCOPED_TRACE(Describe(brew));
        Forget();
        const auto saved = Save(brew);
        ASSERT_TRUE(UI_Main::ShouldShowBeastiaryNew());
        Open();
        ASSERT_EQ(beastiary->brewlingsCollected.size(), 1u) << "page " << PlayerData::LastWatchedBeastiaryPage();
        auto card = beastiary->elements.front();
        ASSERT_TRUE(card->gameObject()->activeSelf());
        EXPECT_EQ(card->brewlingName->text(), saved.name) << "its species, not \"???\"";
        EXPECT_TRUE(card->newTag->activeSelf());
        // Its portrait: the miniature of its own body and tier, in colour, with each ingredient's icon.
        ASSERT_TRUE(card->brewling);
        const std::string body = saved.contributions.front().bodyId.name;
        EXPECT_EQ(card->brewling->gameObject()->name(), body + (brew.tier ? "_Level2" : ""));
        for (const auto& r : card->renderers)
            for (const auto& m : r ? r->sharedMaterials() : std::vector<std::shared_ptr<Material>>{})
                EXPECT_NE(m.get(), black.Get()) << "not a silhouette";
        std::multiset<const Sprite*> shown, wanted;
        for (const auto& slot : card->ingredients)
            if (slot->gameObject()->activeSelf()) shown.insert(slot->sprite.get());
        for (const auto& name : brew.ingredients)
            wanted.insert(LevelAssets::GetIngredient(name)->GetComponent<IngredientBase>()->icon.get());
        EXPECT_EQ(shown, wanted);
        Close();
        EXPECT_FALSE(UI_Main::ShouldShowBeastiaryNew()) << "seen once, the main panel's tag goes";
        Open();
        EXPECT_FALSE(beastiary->elements.front()->newTag->activeSelf());
        Close();
        if (HasFailure()) break;
    }
}

// A long collection scrolled through from the first row to the last and back: the cards are
// the same dozen throughout, and the miniatures they give back wait for the next card only up to
// one screen's worth, whatever kinds of body went past.
TEST_F(ShippedBeastiaryTest, ScrollingALongCollectionKeepsOneScreenOfCardsAndMiniatures) {
    for (const Brew& brew : ShippedBrews())
        Save(brew);
    PlayerData::SetLastBrewlingCreatedIngredientCount(3);
    const size_t before = tw.world().objectCount();
    Open();
    ASSERT_GT(beastiary->rowCount, 20);
    const size_t opened = tw.world().objectCount();
    const float pitch = beastiary->elementSize.y + beastiary->spacing;
    for (int pass = 0; pass < 2; ++pass)
        for (int row = 0; row <= beastiary->rowCount; ++row) {
            const int r = pass == 0 ? row : beastiary->rowCount - row;
            beastiary->content->SetAnchoredPosition({0, beastiary->spacing + pitch * static_cast<float>(r) + 1});
            tw.Step();
        }
    EXPECT_EQ(beastiary->elements.size(), 12u);
    EXPECT_LE(beastiary->bodyPool.size(), beastiary->elements.size());
    EXPECT_LE(tw.world().objectCount(), opened + (opened - before)) << "no more than twice one screen's objects";
}

} // namespace
