// A small level of two ingredients played one after the other by a scripted
// finger, the way the tray hands them over: a bottle poured over the shipped
// liquid, then a vial scooped twice. Each counts as added once, the liquid
// stands higher after the pour, and the scooped lumps wait in the cauldron
// contents registry for the stir.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TemplateRef.h"
#include "framework/LayerManager.h"
#include "minigames/MinigameSupport.h"
#include "minigames/PourIngredient.h"
#include "minigames/ScoopIngredient.h"
#include "tests/minigames/IngredientStage.h"
#include "tests/minigames/MinigameRig.h"

using namespace engine;

namespace {

TEST(PourThenScoop, AFixtureLevelOfOneBottleAndOneVialPlaysThroughWithTheFinger) {
    minigame_rig::CauldronScene scene;
    minigame_rig::IngredientStage stage;
    LayerManager::ApplyLayerCollisions();
    auto pivot = GameObject::Create("CauldronPivot");
    stage.level->cauldronPivot = pivot->transform();
    auto rig = Instantiate(TemplateRef<>("Tests/Minigames/CauldronRig"));
    ASSERT_TRUE(rig);
    rig->SetActive(true);
    auto liquid = rig->GetComponentInChildren<Liquid>();
    auto area = GameObject::Create("PourArea");
    area->SetLayer(LayerMask::NameToLayer("PourArea"));
    area->transform()->SetPosition({-1, 10, 0});
    auto capsule = area->AddComponent<CapsuleCollider>();
    capsule->SetRadius(1);
    capsule->SetHeight(8);
    capsule->SetIsTrigger(true);
    auto bottle = stage.Place<PourIngredient>("SapphireSyrup", {-1, 0, -5});
    auto vial = stage.Place<ScoopIngredient>("EmeraldMoss", {1, 0, -5});
    scene.tw.Step();
    const float start = liquid->wantedVolume;
    int added = 0;

    // The bottle: pressed, carried over the cauldron, held until it has poured.
    scene.Press({-1, 0, -5}, 0);
    scene.MoveTo({-1, 0, -5});
    bottle->GrabIngredient(nullptr, [&] { ++added; });
    scene.MoveTo({-1, 0, -2.5f}, 2);
    ASSERT_TRUE(scene.tw.StepUntil([&] { return bottle->donePouring; }, 60 * 50));
    scene.Release({-1, 0, -2.5f});
    ASSERT_TRUE(scene.tw.StepUntil([&] { return added == 1; }, 200));
    EXPECT_NEAR(liquid->wantedVolume - start, bottle->totalVolume, 1e-5f);
    scene.tw.Step(60);
    EXPECT_GT(liquid->transform()->localPosition().y, liquid->HeightAt(start)) << "the surface has risen";

    // The vial: carried to the cauldron, then two presses dragged down.
    scene.Press({1, 0, -5}, 0);
    scene.MoveTo({1, 0, -5});
    vial->GrabIngredient(nullptr, [&] { ++added; });
    scene.MoveTo({0, 0, 1});
    scene.Release({0, 0, 1});
    ASSERT_TRUE(scene.tw.StepUntil([&] { return vial->scoopState == ScoopIngredient::ScoopState::Scoop; }, 200));
    Vector2 finger(540, 1500);
    for (int scoop = 0; scoop < 2; ++scoop) {
        Input::QueueMouseButton(0, true, finger);
        scene.tw.Step();
        for (int i = 0; i < 40; ++i) {
            finger.y -= Screen::height() * 0.01f;
            Input::QueueMouseMove(finger);
            scene.tw.Step();
        }
        Input::QueueMouseButton(0, false, finger);
        finger.y = 1500;
        ASSERT_TRUE(scene.tw.StepUntil([&] { return vial->scoopCount == scoop + 1; }, 60)) << scoop;
    }
    ASSERT_TRUE(scene.tw.StepUntil([&] { return added == 2; }, 200));
    EXPECT_EQ(MoveSpoon::objectsInCauldron.size(), 2u);
    EXPECT_TRUE(bottle->isDone);
    EXPECT_TRUE(vial->isDone);
}

} // namespace
