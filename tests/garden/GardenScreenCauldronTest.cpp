// The merge cauldron: its invitation label before the first merge, and a tap
// that leaves the garden for the merge level only with three first-tier
// Brewlings saved, and only when the merge level exists.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "framework/GameManager.h"
#include "framework/Preloader.h"
#include "framework/PlayerData.h"
#include "framework/RoutineHelper.h"
#include "garden/sites/ArrowObject.h"
#include "garden/sites/GardenCauldron.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/LevelTypes.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using engine::Ref;
using engine::TemplateRef;

namespace {

// Checks what the merge cauldron shows and does, using a small built garden instead of the game
// scene. The fixture makes inactive template objects for the label, the game controller and the
// levels, puts them in the level catalogue, then starts a game manager and a garden on it. Each
// test calls Start first, saves a set of Brewlings, adds a cauldron and reads its label or taps
// it. The outcome is read from the garden's active flag and the name of the level in play.
Ref<engine::GameObject> Inactive(const std::string& name) {
    auto go = engine::GameObject::Create(name);
    go->SetActive(false);
    return go;
}

// Ids run from 1 in list order, and tier 0 is the first tier: {0, 0, 1} saves ids 1 and 2 in the
// first tier and id 3 above it.
void SaveBrewlings(std::initializer_list<int> tiers) {
    PlayerData::SavedBrewlings saved;
    int id = 0;
    for (int tier : tiers) {
        PlayerData::SavedBrewling b;
        b.brewlingId = ++id;
        b.tier = tier;
        saved.brewlings.push_back(b);
    }
    PlayerData::SetSavedBrewlings(saved);
}

class GardenScreenCauldronTest : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last: the references and the catalogue override below go
    // before the world does.
    testing_support::TestWorld tw;
    Ref<engine::GameObject> label, controllerTemplate;
    // Level_n sits at index n - 1, so the tenth level is levels[9].
    std::vector<Ref<engine::GameObject>> levels;
    std::unique_ptr<testing_support::CatalogueOverride<LevelAssets>> assets;
    Ref<GameManager> game;
    Ref<GardenController> garden;

    void SetUp() override {
        RegisterLevelTypes();
        PlayerData::SetHasMergedBrewling(false);
        label = Inactive("TapLabel");
        auto arrow = label->AddComponent<ArrowObject>();
        auto title = engine::GameObject::Create("Title");
        title->transform()->SetParent(label->transform());
        arrow->title = title->AddComponent<engine::Text>();
        controllerTemplate = Inactive("GameControllerTemplate");
        controllerTemplate->AddComponent<GameController>();
    }
    // The routines, the garden instance and the preload flag are static and outlive the fixture,
    // so they are reset here to keep one test from leaking into the next.
    void TearDown() override {
        RoutineHelper::StopAllRoutines();
        GardenController::ResetInstance();
        Preloader::didPreload = false;
    }

    // The catalogue with `count` bare levels, the manager started on it, and a garden.
    void Start(int count) {
        for (int i = 1; i <= count; ++i) {
            auto level = Inactive("Level_" + std::to_string(i));
            level->AddComponent<Level>();
            levels.push_back(level);
        }
        assets = std::make_unique<testing_support::CatalogueOverride<LevelAssets>>([this](LevelAssets& a) {
            a.clickArrow = TemplateRef<>(label);
            a.gameController = TemplateRef<GameController>(controllerTemplate);
        });
        Preloader::didPreload = true;
        game = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        // The catalogue reads its level folder when it loads; these stand in for it.
        auto& list = LevelAssets::Instance()->levels;
        list.clear();
        for (auto& l : levels) list.push_back(TemplateRef<Level>(l));
        garden = MakeGarden(6, 6);
    }

    Ref<GardenCauldron> Cauldron() {
        return AddSite<GardenCauldron>(garden, {2, 2}, GardenGrid::CellType::Cauldron, {2, 2});
    }
    // An empty reference means the cauldron has no label, which the tests check for directly.
    static Ref<ArrowObject> Label(GardenCauldron& c) {
        return c.clickArrow ? c.clickArrow->GetComponent<ArrowObject>() : Ref<ArrowObject>{};
    }
    // Gives an empty string when there is no controller or no level, so the before and after
    // comparisons hold even if nothing was in play.
    std::string LevelInPlay() const {
        return game->gameController && game->gameController->currentLevel ? game->gameController->currentLevel->name()
                                                                           : "";
    }
};

TEST_F(GardenScreenCauldronTest, BeforeAnyMergeTheLabelInvitesOrAsksForMoreBrewlings) {
    Start(10);
    struct Case {
        std::initializer_list<int> tiers;
        const char* text;
        float shade;
    };
    // The last case has only one first-tier Brewling among three and still expects the invitation:
    // the wording goes by the total, while the tap test below needs three of the first tier.
    for (const Case& c : {Case{{0, 0, 0}, "CLICK TO MERGE", 1.0f}, Case{{0, 0}, "MIX MORE TO MERGE THEM", 0.75f},
                          Case{{0, 1, 1}, "CLICK TO MERGE", 1.0f}}) {
        // Saved before the cauldron is added, because the label is checked straight after that
        // with no frame stepped.
        SaveBrewlings(c.tiers);
        auto cauldron = Cauldron();
        auto arrow = Label(*cauldron);
        ASSERT_TRUE(arrow) << c.text;
        EXPECT_EQ(arrow->title->text(), c.text);
        // The shade fills all four channels, so 0.75 makes the text more transparent as well as
        // darker.
        EXPECT_EQ(arrow->title->color, engine::Color(c.shade, c.shade, c.shade, c.shade)) << c.text;
        // Frees the cell, since the next cauldron is added at the same place.
        garden->RemoveGardenPOI({2, 2});
    }
    PlayerData::SetHasMergedBrewling(true);
    SaveBrewlings({0, 0, 0});
    EXPECT_FALSE(Label(*Cauldron())) << "after the first merge: no label";
}

TEST_F(GardenScreenCauldronTest, TwoFirstTierBrewlingsDoNothingAndThreeStartTheTenthLevel) {
    // Twelve levels, so that starting the last one instead of the tenth would fail the test.
    Start(12);
    SaveBrewlings({0, 0, 1});
    auto cauldron = Cauldron();
    const std::string before = LevelInPlay();
    cauldron->TappedCauldron();
    EXPECT_TRUE(garden->gameObject()->activeSelf()) << "two first-tier Brewlings: nothing happens";
    EXPECT_EQ(LevelInPlay(), before);

    // The fourth Brewling brings the first tier to three. The same cauldron is tapped again, so
    // the tap has to read the saved Brewlings afresh.
    SaveBrewlings({0, 0, 1, 0});
    cauldron->TappedCauldron();
    EXPECT_FALSE(garden->gameObject()->activeSelf()) << "the garden is put away";
    // Matches only the start of the name, leaving room for a suffix on the copy; Level_1, Level_11
    // and Level_12 do not match.
    EXPECT_EQ(LevelInPlay().rfind("Level_10", 0), 0u) << LevelInPlay();
    ASSERT_TRUE(game->gameController->currentLevel);
    EXPECT_NE(game->gameController->currentLevel.Get(), levels[9].Get()) << "a copy, never the template";
}

TEST_F(GardenScreenCauldronTest, WithoutATenthLevelThePlayerStaysInTheGarden) {
    // With nine levels index 9 is past the end, and three first-tier Brewlings are saved, so the
    // absent level is the only thing that can stop the merge.
    Start(9);
    SaveBrewlings({0, 0, 0});
    auto cauldron = Cauldron();
    const std::string before = LevelInPlay();
    cauldron->TappedCauldron();
    EXPECT_TRUE(garden->gameObject()->activeSelf());
    EXPECT_EQ(LevelInPlay(), before);
    EXPECT_TRUE(tw.log.Contains("there is no merge level"));
}

} // namespace
