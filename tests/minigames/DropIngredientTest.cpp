// Dropping an ingredient into the cauldron: carrying, the release test, the
// pull to the centre, the snap back into the tray and the Brewling miniature.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/serial/Instantiate.h"
#include "level/LevelAssets.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "level/Cauldron.h"
#include "level/MeshAssets.h"
#include "level/PrizeBody.h"
#include "minigames/BrewlingIngredient.h"
#include "minigames/DropIngredient.h"
#include "minigames/WaterBouancy.h"
#include "tests/minigames/MinigameRig.h"

using namespace engine;

namespace {

// Sets up a cauldron at the origin and a tray slot well away from it. The grab's two callbacks are
// counted apart: released for an ingredient handed back to the tray, completed for one added to
// the cauldron.
class DropIngredientTest : public ::testing::Test {
protected:
    minigame_rig::CauldronScene scene{0};
    Ref<Cauldron> cauldron;
    Ref<GameObject> slot;
    int released = 0, completed = 0;

    void SetUp() override {
        cauldron = GameObject::Create("Cauldron")->AddComponent<Cauldron>();
        scene.level->cauldron = cauldron;
        slot = GameObject::Create("Slot");
        slot->transform()->SetPosition({2, 1, -6});
    }

    // Builds an ingredient of type T under the slot. The object stays inactive until its collider,
    // body, floating component and T itself are on it, so that T first becomes active with its
    // parts in place; one frame then passes before the caller gets it.
    template <typename T = DropIngredient> Ref<T> Ingredient(bool withChildBody = false) {
        auto go = GameObject::Create("FrogEgg");
        go->SetActive(false);
        go->transform()->SetParent(slot->transform(), false);
        go->AddComponent<BoxCollider>();
        go->AddComponent<Rigidbody>();
        go->AddComponent<WaterBouancy>();
        if (withChildBody) {
            // The leg is a second body held by a joint, for the tests where the ingredient must
            // move, or be rebuilt, as more than one body.
            auto leg = GameObject::Create("Leg");
            leg->transform()->SetParent(go->transform(), false);
            leg->transform()->SetLocalPosition({0.5f, 0, 0});
            leg->AddComponent<Rigidbody>();
            leg->AddComponent<FixedJoint>();
        }
        auto ingredient = go->AddComponent<T>();
        go->SetActive(true);
        scene.tw.Step();
        return ingredient;
    }
    // A tap on the ingredient's slot, the way the tray hands it over.
    void Grab(DropIngredient& ingredient) {
        // The finger goes down over the slot's x and z before the grab, so the ingredient is taken
        // by a finger already pressed.
        scene.Press({2, 0, -6});
        ingredient.GrabIngredient([this] { ++released; }, [this] { ++completed; });
    }
    // Distance from the cauldron's axis, as the cauldron stands at the origin; height is left out.
    static float Horizontal(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
};

} // namespace

// Let go where it shows over the cauldron's mouth (the camera looks straight down here), it drops in;
// beyond the rim it goes back. A level without a cauldron takes the liquid's disc, strictly inside.
TEST_F(DropIngredientTest, AReleaseIsADropWhereItShowsOverTheMouth) {
    struct Row {
        bool withCauldron;
        float out; // with the cauldron: rim radii from its axis on the mouth's plane; without: units
        bool dropped;
    };
    // The rows close in on both limits: 0.95 and 1.1 rim radii with a cauldron, 4.99 and 5 units
    // without one, where 5 itself is already outside.
    for (const Row row : {Row{true, 0, true}, Row{true, 0.95f, true}, Row{true, 1.1f, false}, Row{true, 2, false},
                          Row{false, 4.99f, true}, Row{false, 5, false}, Row{false, 7, false}}) {
        SCOPED_TRACE(std::string(row.withCauldron ? "over the mouth, rim radii out: " : "no cauldron, units out: ") +
                     std::to_string(row.out));
        // The registry is static, so an ingredient dropped in an earlier row would otherwise make
        // this row look like a drop as well.
        MoveSpoon::ClearRegistry();
        released = completed = 0;
        scene.level->cauldron = row.withCauldron ? cauldron : Ref<Cauldron>();
        auto ingredient = Ingredient();
        Grab(*ingredient);
        ASSERT_TRUE(ingredient->isPickedUp());
        EXPECT_FALSE(ingredient->showProgressBar());
        // The finger holds it on its own ray at the drop height: pointing at that point holds it there.
        const float eye = scene.cam->transform()->position().y, drop = cauldron->ingredientOverCauldronY;
        // Carries a point on the mouth's plane along the camera's ray to the drop height, by
        // similar triangles. With the eye at 20, the drop height at 10 and the mouth at 5, the
        // factor is 10 / 15, so a point 3 out on the mouth is pointed at 2 out.
        const float out = row.withCauldron
                              ? row.out * cauldron->mouthRadius * (eye - drop) / (eye - cauldron->mouthHeight)
                              : row.out;
        // The direction (0.6, 0.8) has length 1, so the point lies exactly out units from the
        // axis: for 5 it is (3, 4). Being slanted, it also tells a round limit from a square one.
        const Vector3 over(out * 0.6f, drop, out * 0.8f);
        scene.MoveTo(over, 30);
        scene.Release(over);
        EXPECT_FALSE(ingredient->isPickedUp());
        // Registering and floating are read straight after the release, before more frames run:
        // the choice is made at the release, while the callbacks come later.
        const bool registered = !MoveSpoon::objectsInCauldron.empty();
        EXPECT_EQ(registered, row.dropped);
        EXPECT_EQ(ingredient->bouancy->enabled(), row.dropped);
        scene.tw.Step(60);
        EXPECT_EQ(completed, row.dropped ? 1 : 0) << "added a second after the drop";
        EXPECT_EQ(released, row.dropped ? 0 : 1) << "handed back to the tray";
        // Switched off so that this row's ingredient takes no part in the next.
        ingredient->gameObject()->SetActive(false);
    }
    // The last rows took the cauldron away from the level, so it is put back.
    scene.level->cauldron = cauldron;
}

TEST_F(DropIngredientTest, ACarriedIngredientRisesAndStaysOnTheTable) {
    auto ingredient = Ingredient();
    Grab(*ingredient);
    EXPECT_FLOAT_EQ(ingredient->wantedPosition.y, cauldron->ingredientOverCauldronY);
    // Points far beyond the table on both axes and both signs, so that each of the four limits is
    // run into at least once.
    for (const Vector3& far : {Vector3(30, 0, 30), Vector3(-30, 0, -30), Vector3(-30, 0, 30)}) {
        scene.MoveTo(far, 10);
        EXPECT_GE(ingredient->wantedPosition.x, DropIngredient::kMinX);
        EXPECT_LE(ingredient->wantedPosition.x, DropIngredient::kMaxX);
        EXPECT_GE(ingredient->wantedPosition.z, DropIngredient::kMinZ);
        EXPECT_LE(ingredient->wantedPosition.z, DropIngredient::kMaxZ);
        EXPECT_FLOAT_EQ(ingredient->wantedPosition.y, cauldron->ingredientOverCauldronY);
    }
    // wantedPosition is only the target; the body is given 40 frames to come up to it before its
    // own height is checked.
    scene.MoveTo({-1, 0, 0}, 40);
    EXPECT_NEAR(ingredient->rb->position().y, cauldron->ingredientOverCauldronY, 1e-2f) << "the body follows";
}

TEST_F(DropIngredientTest, ADroppedIngredientIsPulledToTheCentreAsAWhole) {
    for (bool twoBodies : {false, true}) {
        auto ingredient = Ingredient(twoBodies);
        Grab(*ingredient);
        // Off the axis towards positive x and z, so a pull to the centre must show as a negative
        // velocity on both. It is about 3.16 from the axis.
        const Vector3 over(3, 9, 1);
        scene.MoveTo(over, 30);
        scene.Release(over);
        // Read after three frames, while the bodies are still on their way in. The loop takes in
        // the leg too, which needs a pull of its own to count as moved with the whole.
        scene.tw.Step(3);
        for (auto& body : ingredient->GetComponentsInChildren<Rigidbody>()) {
            const Vector3 v = body->velocity();
            EXPECT_LT(v.x, 0.0f) << "towards the centre; two bodies: " << twoBodies;
            EXPECT_LT(v.z, 0.0f) << twoBodies;
            EXPECT_LE(v.y, 0.1f) << "never pushed up; " << twoBodies;
        }
        // Two and a half seconds bring the ingredient from 3.16 to under 0.5 from the axis.
        scene.tw.Step(150);
        EXPECT_LT(Horizontal(ingredient->rb->position()), 0.5f) << twoBodies;
        ingredient->gameObject()->SetActive(false);
    }
}

TEST_F(DropIngredientTest, AfterASnapBackTheIngredientCanBeTakenAgain) {
    auto ingredient = Ingredient(true);
    // Kept to see the carried body go: this reference turns false once the body is destroyed,
    // while ingredient->rb must point at its replacement.
    auto oldBody = ingredient->rb;
    Grab(*ingredient);
    scene.MoveTo({3, 0, -6}, 5);
    scene.Release({3, 0, -6});
    ASSERT_TRUE(scene.tw.StepUntil([&] { return released == 1; }, 60));
    EXPECT_FALSE(oldBody) << "the carried body was replaced";
    ASSERT_TRUE(ingredient->rb);
    EXPECT_TRUE(ingredient->rb->isKinematic());
    EXPECT_EQ(ingredient->transform()->parent(), slot->transform());
    EXPECT_NEAR(Distance(ingredient->transform()->position(), slot->transform()->position()), 0, 1e-3f);
    // The leg's joint was tied to the old body. Unless it is tied to the new one, the leg would no
    // longer follow the ingredient.
    EXPECT_EQ(ingredient->GetComponentInChildren<Joint>()->connectedBody(), ingredient->rb)
        << "the joint holds the new body";

    // The second grab goes through the same slot position, which works only because the ingredient
    // is back under its slot.
    Grab(*ingredient);
    ASSERT_TRUE(ingredient->isPickedUp());
    scene.MoveTo({0, 9, -2}, 30);
    EXPECT_NEAR(ingredient->rb->position().x, 0, 0.05f) << "the new body follows the finger";
    EXPECT_NEAR(ingredient->rb->position().z, -2, 0.05f);
}

TEST_F(DropIngredientTest, TheBrewlingMiniatureShowsItsSavedBody) {
    auto contribution = [](IngredientPrizeContribution::ContributionType type, const std::string& name) {
        IngredientPrizeContribution c;
        c.contributionType = type;
        c.bodyId.name = name;
        return c;
    };
    using Type = IngredientPrizeContribution::ContributionType;
    struct Row {
        int tier;
        std::string body;
        std::string shown;
    };
    // Tiers count from 0 while the template names count from 1: tier 0 is the bare name, tier 1
    // adds _Level2, and tier 2, checked below, adds _Level3.
    for (const Row& row : {Row{0, "Body_Bunny", "Body_Bunny"}, Row{1, "Body_Bunny", "Body_Bunny_Level2"}}) {
        PlayerData::SavedBrewling saved;
        saved.brewlingId = 7;
        saved.tier = row.tier;
        saved.contributions = {contribution(Type::Body, row.body)};
        auto ingredient = Ingredient<BrewlingIngredient>();
        ingredient->LoadData(saved);
        ASSERT_TRUE(ingredient->prizeBody) << row.shown;
        // rfind with position 0 looks only at the start of the name, so the instance may carry
        // something after the template's name.
        EXPECT_EQ(ingredient->prizeBody->gameObject()->name().rfind(row.shown, 0), 0u)
            << ingredient->prizeBody->gameObject()->name();
        auto t = ingredient->prizeBody->transform();
        EXPECT_EQ(t->parent(), ingredient->transform());
        // Standing on its cushion, upright as the body templates are made.
        EXPECT_EQ(t->localPosition(), Vector3(0, 0.06f, 0));
        EXPECT_EQ(t->localScale(), Vector3(BrewlingIngredient::kMiniatureScale));
        EXPECT_EQ(t->localRotation(), Quaternion(1, 0, 0, 0));
        ingredient->gameObject()->SetActive(false);
    }
    EXPECT_EQ(BrewlingIngredient::BodyTemplateName("Body_Drake", 2), "Body_Drake_Level3");

    // Cleared so that the message looked for below can only come from this lookup. An id without a
    // save is still kept in brewlingIdx, but gives no miniature.
    scene.tw.log.Clear();
    auto nobody = Ingredient<BrewlingIngredient>();
    nobody->SetBrewlingIdx(4242);
    EXPECT_EQ(nobody->brewlingIdx, 4242);
    EXPECT_FALSE(nobody->prizeBody);
    EXPECT_TRUE(scene.tw.log.Contains("no saved Brewling with id 4242"));
}

// A Brewling brewed without a colour wears the default palette on the merge
// tray, as it does in the garden: its body lilac, not the model's bare white.
TEST_F(DropIngredientTest, AColourlessBrewlingMiniatureWearsTheDefaultPalette) {
    const auto* palette = MeshAssets::GetPrizeColor("DefaultBrewling");
    // Four colours are required up front because the loop below reads one for each of the four
    // channels.
    ASSERT_TRUE(palette && palette->colors.size() >= 4) << "the catalogue's default palette";
    IngredientPrizeContribution body;
    body.contributionType = IngredientPrizeContribution::ContributionType::Body;
    body.bodyId.name = "Body_Bunny";
    PlayerData::SavedBrewling saved;
    saved.brewlingId = 8;
    // A body is the only contribution, so nothing in the save names a colour and the default
    // palette has to step in.
    saved.contributions = {body};
    auto ingredient = Ingredient<BrewlingIngredient>();
    ingredient->LoadData(saved);
    ASSERT_TRUE(ingredient->prizeBody);
    // Counts the materials checked. Empty renderers and materials are skipped, so without this
    // count a body with nothing to tint would pass.
    int tinted = 0;
    for (const auto& renderer : ingredient->prizeBody->smr) {
        if (!renderer) continue;
        for (const auto& material : renderer->materials()) {
            if (!material) continue;
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(material->GetColor(PrizeBody::kChannels[c]), palette->colors[c].color)
                    << renderer->gameObject()->name() << ", channel " << PrizeBody::kChannels[c];
            ++tinted;
        }
    }
    EXPECT_GT(tinted, 0) << "the body has materials to tint";
}

TEST_F(DropIngredientTest, TheShippedDropInFloatsOnceLetGoOverTheLiquid) {
    // Stands in for the liquid. A unit box scaled to height 1 and centred at y -0.5 has its top at
    // y 0, the level the floating height is measured from at the end.
    auto surface = GameObject::Create("SurfaceCollider");
    surface->SetLayer(LayerMask::NameToLayer("NoCollision"));
    surface->transform()->SetPosition({0, -0.5f, 0});
    surface->transform()->SetLocalScale({8, 1, 8});
    // The liquid's surface is found by the floating ray, never bumped into.
    surface->AddComponent<BoxCollider>()->SetIsTrigger(true);
    auto* tpl = LevelAssets::GetIngredient("FrogEgg");
    ASSERT_TRUE(tpl);
    // The shipped template is used here instead of the fixture's hand-built object, so its own
    // settings and its Ripple and Splash children are put to the test.
    auto go = Instantiate(*tpl, slot->transform());
    go->transform()->SetLocalPosition(Vector3(0.0f));
    auto ingredient = go->GetComponent<DropIngredient>();
    ASSERT_TRUE(ingredient);
    EXPECT_FALSE(ingredient->bouancy->enabled()) << "dry until it is dropped";
    EXPECT_EQ(ingredient->ingredientTextureId.name, "FrogEgg");
    ASSERT_TRUE(go->transform()->Find("Ripple"));
    EXPECT_TRUE(go->transform()->Find("Ripple")->gameObject()->CompareTag("Ripple"));
    scene.tw.Step();
    Grab(*ingredient);
    scene.MoveTo({0, 0, 0}, 20);
    scene.Release({0, 0, 0});
    ASSERT_EQ(MoveSpoon::objectsInCauldron.size(), 1u);
    // Stops on the very frame the ingredient meets the liquid, so the splash is checked as it
    // starts.
    ASSERT_TRUE(scene.tw.StepUntil([&] { return ingredient->bouancy->isInWater; }, 300));
    EXPECT_TRUE(go->transform()->Find("Splash")->gameObject()->activeSelf()) << "the splash starts";
    EXPECT_TRUE(scene.tw.StepUntil([&] { return completed == 1; }, 100));
    scene.tw.Step(150);
    // With the surface at y 0, an ingredient at rest has its origin floatOffset below it: an
    // offset of 0.3 would mean y -0.3, give or take 0.5 for the bobbing.
    EXPECT_NEAR(go->transform()->position().y, -ingredient->bouancy->floatOffset, 0.5f) << "it floats";
}
