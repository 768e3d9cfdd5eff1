// Stirring by dragging on the liquid, and what the stir does with the cauldron
// contents registry when it ends.
#include <gtest/gtest.h>

#include <vector>

#include "engine/fx/ParticleSystem.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/serial/Instantiate.h"
#include "level/WandMagic.h"
#include "tests/minigames/MinigameRig.h"

using namespace engine;

namespace {

// The wand is assembled by hand here, without a template. The registries it works on are static
// members of MoveSpoon, so what a test pushes into them is held outside the fixture.
class MoveSpoonTest : public ::testing::Test {
protected:
    minigame_rig::CauldronScene scene;
    Ref<GameObject> cauldron, wandObject;
    Ref<MoveSpoon> spoon;
    int completions = 0;
    // The level's last group, whose count the stir's continuation may reach.
    void SetLevelComplete(bool complete) {
        // There is just one group, so index 1 lies past the end and means the level is complete,
        // while index 0 is still inside it.
        scene.level->ingredientGroups = {{IngredientGroupId{"Bodies"}, 1}};
        scene.level->currentIngredientIdx = complete ? 1 : 0;
    }

    void SetUp() override {
        cauldron = GameObject::Create("CauldronPivot");
        // The pivot stands off the origin, so a distance measured from the world's zero differs
        // from one measured from the cauldron. The radius test depends on that.
        cauldron->transform()->SetPosition({1, 0, -1});
        wandObject = GameObject::Create("Wand");
        // The wand stays inactive until its Rigidbody and liquidTransform are in place, so it is
        // switched on only when complete.
        wandObject->SetActive(false);
        wandObject->transform()->SetParent(cauldron->transform(), false);
        wandObject->transform()->SetLocalPosition({0, 4, 0});
        auto body = wandObject->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        spoon = wandObject->AddComponent<MoveSpoon>();
        spoon->liquidTransform = scene.liquid->transform();
        wandObject->SetActive(true);
        // The two poses are far apart, which lets PoseReached tell which way the wand went when
        // the stir ended.
        scene.AddWandPoses({{WandAnimation::IngredientPosition::ExitPosition, {6, 6, 0}},
                            {WandAnimation::IngredientPosition::WavePosition, {0, 8, -2}}});
        SetLevelComplete(false);
        scene.tw.Step();
    }

    Ref<GameObject> Fallen(const char* name, Vector3 scale = Vector3(1)) {
        auto go = GameObject::Create(name);
        go->transform()->SetLocalScale(scale);
        // The order against Start() matters: a piece registered before it shrinks with the stir,
        // one registered after it keeps its scale and is only destroyed at the end.
        MoveSpoon::objectsInCauldron.push_back(go);
        return go;
    }
    void Start() {
        spoon->StartStir([this] { ++completions; });
    }
    // Back and forth across the liquid between two points, 4 frames a leg.
    void Stir(int legs, Vector3 a = {-3, 2, 0}, Vector3 b = {3, 2, 0}) {
        scene.Press(a);
        for (int i = 0; i < legs; ++i) {
            // Even legs run from a to b and odd ones back. With the default points a leg is 6
            // units long, 1.5 a frame, so 12 legs make 72 units.
            const Vector3 from = i % 2 ? b : a, to = i % 2 ? a : b;
            for (int k = 1; k <= 4; ++k) scene.MoveTo(Lerp(from, to, k / 4.0f));
        }
        // An odd number of legs ends at b, an even one at a. Releasing at that same point adds no
        // extra distance.
        scene.Release(legs % 2 ? b : a);
    }
};

} // namespace

TEST_F(MoveSpoonTest, IdleUntilAStirStartsAndHoldingStillAddsNothing) {
    EXPECT_FALSE(spoon->enabled());
    Start();
    EXPECT_TRUE(spoon->enabled());
    EXPECT_EQ(spoon->stirCountStarted, 1);
    EXPECT_FLOAT_EQ(spoon->startPos.y, 2.0f) << "the stir happens on the liquid's plane";
    scene.Press({2, 2, 1}, 30);
    EXPECT_TRUE(spoon->isPressing);
    EXPECT_EQ(spoon->progress, 0.0f);
    // A move event to the same point covers no distance, so the progress must stay at exactly 0
    // and not merely small.
    scene.MoveTo({2, 2, 1}, 10);
    EXPECT_EQ(spoon->progress, 0.0f);
    scene.Release({2, 2, 1});
    EXPECT_FALSE(spoon->isPressing);
    EXPECT_EQ(completions, 0);
}

TEST_F(MoveSpoonTest, DraggedDistanceFillsTheProgressAndShrinksWhatFellIn) {
    auto frog = Fallen("Frog", Vector3(2));
    Start();
    scene.Press({-3, 2, 0});
    // The finger passes x = -1.5, 0, 1.5 and 3, which is 6 units from the press at -3.
    for (int k = 1; k <= 4; ++k) scene.MoveTo({-3 + 1.5f * k, 2, 0});
    EXPECT_NEAR(spoon->progress, 6.0f / MoveSpoon::kStirDistance, 1e-3f);
    // The shrinking is linear and relative to the piece's own scale at the start, here 2, not to a
    // scale of 1.
    EXPECT_NEAR(frog->transform()->localScale().x, 2 * (1 - spoon->progress), 1e-3f);
    EXPECT_EQ(completions, 0);
}

TEST_F(MoveSpoonTest, AFullStirEndsWithZeroScalesTheMixShownAndTheRegistryEmptied) {
    ColorStyles::IngredientTextures red;
    red.diffuse = {1, 0, 0, 1};
    scene.liquid->SetFirstIngredient(red);
    scene.liquid->Mix2ndChannel();
    auto frog = Fallen("Frog", Vector3(2));
    // With a collider the physics holds a shape that shrinks to nothing along with the frog, which
    // is what the log check below is about.
    frog->AddComponent<SphereCollider>()->SetRadius(0.4f);
    auto effect = GameObject::Create("Splash");
    MoveSpoon::toDelete.push_back(effect);
    // Shrinking can never give -1, so the zero check fails if the callback did not run or found
    // the frog already gone.
    Vector3 frogScaleAtEnd{-1};
    spoon->StartStir([&] {
        ++completions;
        // The scale has to be read inside the callback: the frog still exists there, but is
        // destroyed by the end of the frame.
        if (frog) frogScaleAtEnd = frog->transform()->localScale();
    });
    Stir(12); // 72 units: the last step overshoots
    EXPECT_EQ(completions, 1);
    // The progress itself is not cut off at 1. The scale and the colour must therefore limit it
    // themselves, or the frog would end with a negative scale.
    EXPECT_GT(spoon->progress, 1.0f);
    EXPECT_FALSE(spoon->enabled());
    EXPECT_EQ(frogScaleAtEnd, Vector3(0)) << "the last step shrinks to exactly zero";
    EXPECT_FALSE(scene.tw.log.Contains("Frog")) << "what shrank away leaves the physics world quietly\n"
                                                << scene.tw.log.Dump();
    EXPECT_FALSE(frog) << "destroyed at the end of the frame";
    EXPECT_FALSE(effect);
    EXPECT_TRUE(MoveSpoon::objectsInCauldron.empty());
    EXPECT_TRUE(MoveSpoon::toDelete.empty());
    auto* m = scene.liquid->mat.get();
    EXPECT_EQ(m->GetColor("_Color"), m->GetColor("_ColorG")) << "the shown colour is exactly the mix";
    EXPECT_EQ(scene.PoseReached(spoon->rb), WandAnimation::IngredientPosition::ExitPosition);
}

TEST_F(MoveSpoonTest, TheWandGoesToItsWavePoseWhenTheLevelIsComplete) {
    SetLevelComplete(true);
    Start();
    // Twelve legs overshoot a whole stir, so the missing hundredth is less than 0.72 units and a
    // single leg of 6 finishes it.
    spoon->progress = 0.99f;
    Stir(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(scene.PoseReached(spoon->rb), WandAnimation::IngredientPosition::WavePosition);
}

TEST_F(MoveSpoonTest, DestroyedAndLateEntriesDoNotStopTheStir) {
    auto flake = Fallen("Flake");
    auto stays = Fallen("Stays", Vector3(3));
    Start();
    // Destroying it after the start leaves a dead reference in the registry, which the stir has to
    // skip on each shrinking step and again when it cleans up.
    DestroyImmediate(flake.Get());
    auto late = Fallen("Late", Vector3(5));
    MoveSpoon::toDelete.push_back(Ref<GameObject>{}); // an effect already gone
    Stir(12);
    EXPECT_EQ(completions, 1) << "the level goes on";
    EXPECT_FALSE(stays);
    EXPECT_FALSE(late) << "registered after the start: destroyed";
    EXPECT_TRUE(MoveSpoon::objectsInCauldron.empty());
}

TEST_F(MoveSpoonTest, ALateEntryIsNotShrunk) {
    Start();
    auto late = Fallen("Late", Vector3(5));
    scene.Press({-3, 2, 0});
    scene.MoveTo({3, 2, 0});
    // This shows that the stir did advance, so the unchanged scale below is not just the result of
    // nothing happening.
    EXPECT_GT(spoon->progress, 0.0f);
    EXPECT_EQ(late->transform()->localScale(), Vector3(5));
}

TEST_F(MoveSpoonTest, TheWandStaysWithinItsRadiusHoweverFarTheFingerGoes) {
    Start();
    const Vector3 centre = cauldron->transform()->position();
    scene.Press({0, 2, 0});
    for (int i = 1; i <= 20; ++i) {
        // The finger ends at (12, 2, 6), about 13 units from the cauldron's centre and well beyond
        // the radius.
        scene.MoveTo({0.6f * i, 2, 0.3f * i});
        const Vector3 off = spoon->wantedPos - centre;
        // The height is left out because the limit is a horizontal circle around the pivot.
        ASSERT_LE(Magnitude(Vector3(off.x, 0, off.z)), spoon->maxRadius + 1e-4f) << "step " << i;
        EXPECT_FLOAT_EQ(spoon->wantedPos.y, 2.0f);
    }
    // The body trails wantedPos, so it gets some physics steps to catch up before its own position
    // is measured.
    scene.tw.Step(20);
    const Vector3 at = wandObject->transform()->position() - centre;
    EXPECT_NEAR(Magnitude(Vector3(at.x, 0, at.z)), 3.0f, 1e-2f) << "the body follows its wanted position";
}

TEST_F(MoveSpoonTest, RipplesOutliveTheirHostAndFadeOutOnTheirOwn) {
    auto host = Fallen("Piece");
    auto ripple = GameObject::Create("RippleFx");
    ripple->SetTag("Ripple");
    // As a child of the host the ripple would be destroyed with it, so it only survives if the
    // stir detaches it first.
    ripple->transform()->SetParent(host->transform(), false);
    auto ps = ripple->AddComponent<ParticleSystem>();
    ps->main.startLifetime = MinMaxFloat(1.0f);
    ps->Play();
    scene.tw.Step(10);
    Start();
    // Without a level in play the ripples go to the scene's root (the scene's level stays switched off,
    // which would switch them off too).
    Level::current = {};
    // Ending the stir directly skips the dragging, since only the clean-up matters here.
    spoon->FinishStir();
    scene.tw.Step();
    EXPECT_FALSE(host);
    ASSERT_TRUE(ripple);
    EXPECT_FALSE(ripple->transform()->parent());
    EXPECT_EQ(ps->main.stopAction, ParticleSystemStopAction::Destroy);
    EXPECT_FALSE(ps->main.loop);
    EXPECT_FALSE(ps->isEmitting());
    // At 0.02 seconds a step, 100 steps are 2 seconds, twice the particles' lifetime of 1 second.
    EXPECT_TRUE(scene.tw.StepUntil([&] { return !ripple; }, 100)) << "gone once its last particle is";
}

TEST(ShippedStirringWand, StirsTheShippedLiquidAndCarriesTheSavedWandModel) {
    minigame_rig::CauldronScene scene;
    auto rig = Instantiate(TemplateRef<>("Tests/Minigames/CauldronRig"));
    ASSERT_TRUE(rig) << scene.tw.log.Dump();
    auto liquid = rig->GetComponentInChildren<Liquid>();
    auto spoon = rig->GetComponentInChildren<MoveSpoon>();
    ASSERT_TRUE(liquid && spoon);
    // The scene brings a liquid of its own, so the level is pointed at the rig's one before the
    // stir starts.
    scene.level->liquid = liquid;
    ASSERT_TRUE(liquid->mat) << "the surface carries the liquid's material";
    EXPECT_EQ(spoon->liquidTransform, liquid->transform());
    ASSERT_TRUE(spoon->wand) << "the saved wand level's model";
    EXPECT_EQ(spoon->wand->transform()->parent(), spoon->wandPivot);
    EXPECT_TRUE(spoon->wand->GetComponentInChildren<WandMagic>(true));
    EXPECT_FALSE(spoon->enabled());

    ColorStyles::IngredientTextures red;
    red.diffuse = {1, 0, 0, 1};
    liquid->SetFirstIngredient(red);
    liquid->Mix2ndChannel();
    int done = 0;
    spoon->StartStir([&] { ++done; });
    // The drag points are lifted to the height of the rig's own surface, wherever the template
    // puts it.
    const Vector3 y(0, liquid->transform()->position().y, 0);
    scene.Press(Vector3(-3, 0, 0) + y);
    // The loop stops after the leg that completes the stir, so the pointer does not go on dragging
    // with a finished wand.
    for (int leg = 0; leg < 12 && !done; ++leg)
        for (int k = 1; k <= 4; ++k) scene.MoveTo(Vector3(leg % 2 ? 3 - 1.5f * k : -3 + 1.5f * k, 0, 0) + y);
    scene.Release(y);
    EXPECT_EQ(done, 1);
    // Blended all the way (to within rounding: the shared material may hold an earlier brew's colours).
    const Color shown = liquid->mat->GetColor("_Color"), mix = liquid->mat->GetColor("_ColorG");
    EXPECT_NEAR(shown.r, mix.r, 1e-5f);
    EXPECT_NEAR(shown.g, mix.g, 1e-5f);
    EXPECT_NEAR(shown.b, mix.b, 1e-5f);
    EXPECT_NEAR(shown.a, mix.a, 1e-5f);
}
