// The shipped pouring and scooping ingredients: each has its whole rig, the
// early levels offer both, and a broken rig is named by the catalogue's check.
#include <gtest/gtest.h>

#include <string>

#include "engine/serial/Instantiate.h"
#include "level/LevelAssets.h"
#include "minigames/MinigameTypes.h"
#include "minigames/PourIngredient.h"
#include "minigames/ScoopIngredient.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Two tests look at the shipped catalogue from opposite sides. The first walks every ingredient
// name, requires an empty RigProblem from each root carrying a PourIngredient or ScoopIngredient,
// and then looks for one of each kind in the "Colors" group. The second swaps in a catalogue
// holding a deliberately damaged copy and runs Init to see the damage named. Each has its own
// TestWorld, whose log it reads for complaints.
TEST(PourScoopContent, EveryShippedRigIsWholeAndTheFirstLevelsColourGroupOffersBoth) {
    testing_support::TestWorld tw;
    int pours = 0, scoops = 0;
    for (const std::string& name : LevelAssets::ingredientNames()) {
        GameObject* root = LevelAssets::GetIngredient(name);
        ASSERT_TRUE(root) << name;
        if (root->GetComponent<PourIngredient>()) {
            ++pours;
            EXPECT_EQ(PourIngredient::RigProblem(*root), "") << name;
        }
        if (root->GetComponent<ScoopIngredient>()) {
            ++scoops;
            EXPECT_EQ(ScoopIngredient::RigProblem(*root), "") << name;
        }
    }
    // Without these floors the loop would also pass when no root carried either component.
    EXPECT_GE(pours, 2);
    EXPECT_GE(scoops, 2);
    EXPECT_FALSE(tw.log.Contains("cannot be")) << tw.log.Dump();
    // The first level's second group is the colours: a player meets both there.
    const auto* colours = LevelAssets::GetIngredientGroup("Colors");
    ASSERT_TRUE(colours);
    bool pour = false, scoop = false;
    for (const auto& id : colours->ingredients) {
        GameObject* root = LevelAssets::GetIngredient(id.name);
        // An id that resolves to no root counts as neither kind instead of crashing the test.
        pour = pour || (root && root->GetComponent<PourIngredient>());
        scoop = scoop || (root && root->GetComponent<ScoopIngredient>());
    }
    EXPECT_TRUE(pour);
    EXPECT_TRUE(scoop);
}

TEST(PourScoopContent, TheCataloguesCheckNamesABrokenRig) {
    testing_support::TestWorld tw;
    RegisterMinigameTypes();
    auto original = LevelAssets::GetIngredient("EmeraldMoss");
    ASSERT_TRUE(original);
    // The damage is done to a copy, so the template that GetIngredient handed out keeps its
    // dropContent.
    auto broken = Instantiate(*original);
    broken->SetActive(false);
    broken->SetName("BrokenMoss");
    broken->GetComponent<ScoopIngredient>()->dropContent = {};
    testing_support::CatalogueOverride<LevelAssets> catalogue(
        [broken](LevelAssets& assets) { assets.ingredients.push_back(TemplateRef<>(broken)); });
    // Emptied so that a match below can only come from Init.
    tw.log.Clear();
    LevelAssets::Instance()->Init();
    EXPECT_TRUE(tw.log.Contains("ingredients[0] \"BrokenMoss\": no dropContent")) << tw.log.Dump();
}

} // namespace
