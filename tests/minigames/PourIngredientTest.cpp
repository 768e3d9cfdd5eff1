// Pouring a bottle from the shipped template: the drag at the drop height, the
// pour area's hold, the tilt and the stream, the hit count on the liquid and
// the way back, driven through the pointer as a player would.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Template.h"
#include "engine/serial/TemplateRef.h"
#include "framework/LayerManager.h"
#include "minigames/PourIngredient.h"
#include "minigames/PourPs.h"
#include "tests/minigames/IngredientStage.h"
#include "tests/minigames/MinigameRig.h"

using namespace engine;

namespace {

// The bottle's wanted height is this plus its pouringHeight of 1.9, so 10.9 during a drag.
constexpr float kDropHeight = 9;

// Stands the bottle from the shipped template in a cauldron scene and counts its two callbacks.
// Each test, and each case of the drag table, builds a new one, so no drag state carries over.
struct PourScene {
    minigame_rig::CauldronScene scene;
    minigame_rig::IngredientStage stage;
    Ref<PourIngredient> bottle;
    int completions = 0, releases = 0;

    // Each case stands its own pour area where it needs it, in place of the start-up level's.
    explicit PourScene(const Vector3& tableSpot = {0, 0, -5}) {
        // Removed at once, before the first step, so the bottle can never touch an area that the
        // test did not place.
        if (auto area = GameObject::Find("PourArea")) DestroyImmediate(area.Get());
        bottle = stage.Place<PourIngredient>("SapphireSyrup", tableSpot);
        scene.tw.Step();
    }
    // The tray hands the bottle over while the finger is down on it.
    void Grab(const Vector3& at) {
        // The finger has to be down, and a step has to pass, before GrabIngredient is called: the
        // drag then continues a press that is already held instead of waiting for a new one.
        scene.Press(at, 0);
        Input::QueueMouseMove(scene.Screen(at));
        scene.tw.Step();
        // The first callback is the release, the second the completion. Swapping them would mix up
        // the two counters.
        bottle->GrabIngredient([this] { ++releases; }, [this] { ++completions; });
    }
    // This is where the physics has the bottle. It lags behind wantedPos, so tests step the world
    // before they compare the two.
    Vector3 Body() const { return bottle->rb->position(); }
    // A capsule trigger on the pour area's layer, standing over the cauldron.
    Ref<CapsuleCollider> AddPourArea(const Vector3& at, float radius) {
        auto area = GameObject::Create("PourArea");
        area->SetLayer(LayerMask::NameToLayer("PourArea"));
        area->transform()->SetPosition(at);
        auto capsule = area->AddComponent<CapsuleCollider>();
        capsule->SetRadius(radius);
        // Centred at y = 10, a height of 8 reaches from 6 to 14, which takes in the dragged bottle
        // at 10.9.
        capsule->SetHeight(8);
        capsule->SetIsTrigger(true);
        return capsule;
    }
};

::testing::AssertionResult XZNear(const Vector3& got, float x, float z, float tolerance = 1e-4f) {
    if (std::fabs(got.x - x) <= tolerance && std::fabs(got.z - z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.z << ") is not (" << x << ", " << z << ")";
}

TEST(PourIngredient, DraggingFollowsTheFingerAtDropHeightWithOneJumpAheadAfterTheGrab) {
    // The drag is relative: the finger's movement moves the bottle, wherever it was pressed.
    struct Case {
        const char* what;
        // The bottle starts at table, then is what the finger does after the jump, and x and z are
        // where the bottle should be wanted. For the near edge: -6 plus the jump of 2.5 gives
        // -3.5, the finger moves 7 back, and -10.5 is held at -7.
        Vector3 table;
        std::function<void(PourScene&)> then;
        float x, z;
    } cases[] = {
        {"the first step after the grab carries it 2.5 ahead", {1, 0, -6}, [](PourScene&) {}, 1, -3.5f},
        {"that jump stops at z 3", {0, 0, 2}, [](PourScene&) {}, 0, 3},
        {"the finger's sideways move is held within 2.5 of the middle", {0, 0, -6},
         [](PourScene& s) { s.scene.MoveTo({4, 0, -5}); }, 2.5f, -3.5f},
        {"the near edge is z -7", {0, 0, -6}, [](PourScene& s) { s.scene.MoveTo({0, 0, -12}); }, 0, -7},
        {"a later press starts where it was, without a jump", {0, 0, -6},
         [](PourScene& s) {
             // The second press is 2 to the side and 3 nearer than the release. Only the 0.5 moved
             // after it counts, so x becomes 0.5 and z stays at -3.5.
             s.scene.Release({0, 0, -5});
             s.scene.Press({-2, 0, -8});
             s.scene.MoveTo({-1.5f, 0, -8});
         },
         0.5f, -3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PourScene s(c.table);
        // Pressed a little off the bottle's foot: only the finger's later movement counts.
        s.Grab(c.table + Vector3(0, 0, 1));
        EXPECT_TRUE(s.bottle->enabled());
        // The grab remembers the bottle's own place on the table, not the finger's, because that
        // is where it returns after pouring.
        EXPECT_EQ(s.bottle->grabPosition, c.table);
        // The jump ahead happens in this step, so it is done before the case moves the finger.
        s.scene.tw.Step();
        c.then(s);
        EXPECT_TRUE(XZNear(s.bottle->wantedPos, c.x, c.z));
        EXPECT_FLOAT_EQ(s.bottle->wantedPos.y, kDropHeight + s.bottle->pouringHeight);
        EXPECT_FLOAT_EQ(s.bottle->pouringHeight, 1.9f);
        // The body goes halfway there every physics step.
        s.scene.tw.Step(30);
        // Halving the gap 30 times leaves about a billionth of it, far below the tolerance.
        EXPECT_TRUE(XZNear(s.Body(), c.x, c.z, 1e-3f));
        EXPECT_FALSE(s.bottle->canPour);
    }
}

TEST(PourIngredient, OnceInThePourAreaItIsHeldOnTheRimOfItsDisc) {
    PourScene s;
    auto area = s.AddPourArea({0.5f, 10, 0}, 1.0f);
    s.Grab({0, 0, -5});
    s.scene.MoveTo({0, 0, -2.5f}); // with the jump: over the area's centre
    s.scene.tw.Step(20);
    ASSERT_TRUE(s.bottle->canPour);
    EXPECT_EQ(s.bottle->pourArea, area);
    // Area radius plus 0.7 for the bottle. The last test writes the same limit with the bottle's
    // collider radius.
    const float rim = 1.0f + 0.7f;
    // Without the hold the bottle would go to x = -2.5 and z = -3.5, about 4.6 from the area's
    // centre, so the rim at 1.7 has to stop it.
    s.scene.MoveTo({-4, 0, -6});
    s.scene.tw.Step(20);
    const Vector3 w = s.bottle->wantedPos;
    EXPECT_NEAR(std::hypot(w.x - 0.5f, w.z), rim, 1e-4f);
    // The distance alone would accept any point of the rim. The signs show that it is held on the
    // side the finger pulled towards.
    EXPECT_LT(w.x, 0.5f);
    EXPECT_LT(w.z, 0.0f);
    EXPECT_NEAR(std::hypot(s.Body().x - 0.5f, s.Body().z), rim, 1e-3f);
    // Leaving the trigger takes nothing back.
    EXPECT_TRUE(s.bottle->canPour);
}

TEST(PourIngredient, APourAreaWithoutACapsuleIsSaidOnceAndNeverEntered) {
    PourScene s;
    auto area = GameObject::Create("PourArea");
    area->SetLayer(LayerMask::NameToLayer("PourArea"));
    area->transform()->SetPosition({0, 10, 0});
    auto box = area->AddComponent<BoxCollider>();
    // The box covers z from -2 to 2 and the same heights as the capsule in other tests, so the
    // bottle really does enter a trigger on the right layer.
    box->SetSize({4, 8, 4});
    box->SetIsTrigger(true);
    s.Grab({0, 0, -5});
    s.scene.MoveTo({0, 0, -2.5f});
    for (int i = 0; i < 3; ++i) { // in and out again
        s.scene.MoveTo({0, 0, -2.5f}, 20);
        // The finger at z -9 takes the bottle to z = -6.5, clear of the box, so each round is a
        // new entry and the message could repeat.
        s.scene.MoveTo({2, 0, -9}, 20);
    }
    EXPECT_FALSE(s.bottle->canPour);
    EXPECT_EQ(s.scene.tw.log.CountContaining("has no CapsuleCollider"), 1);
    EXPECT_FALSE(s.bottle->pourPfx->emission.enabled);
}

TEST(PourIngredient, HeldOverTheAreaItTiltsThenStreamsAndOnReleaseStopsAtOnceAndTiltsBackIn02s) {
    PourScene s;
    s.AddPourArea({0, 10, 0}, 1.0f);
    s.Grab({0, 0, -5});
    s.scene.MoveTo({0, 0, -2.5f});
    ASSERT_TRUE(s.scene.tw.StepUntil([&] { return s.bottle->canPour; }, 30));
    int steps = 0;
    // The limit of 50 steps turns a stream that never starts into a failed check instead of an
    // endless loop.
    while (!s.bottle->pourPfx->emission.enabled && steps < 50) {
        s.scene.tw.Step();
        ++steps;
    }
    // Tilting takes 0.2 seconds, which is 10 steps of 0.02. The tolerance allows for one step more
    // or less.
    EXPECT_NEAR(steps * 0.02f, 0.2f, 0.021f) << "the stream starts once fully tilted";
    s.scene.tw.Step(5);
    EXPECT_FLOAT_EQ(s.bottle->rotate, 1.0f);
    // Euler angles are read back as positive here, so a tilt of -135 degrees shows as 225.
    EXPECT_NEAR(EulerAngles(s.bottle->rb->rotation()).z, 360 - 135, 0.01f);

    s.scene.Release({0, 0, -2.5f});
    EXPECT_FALSE(s.bottle->pourPfx->emission.enabled) << "the stream stops in the release's own step";
    // One step is 0.02 of the 0.2 seconds, a tenth of the tilt, so the release's own step already
    // takes rotate from 1 to 0.9.
    EXPECT_NEAR(s.bottle->rotate, 0.9f, 1e-4f);
    // Eight more tenths leave about 0.1, and the next two steps must bring it to 0 and keep it
    // there.
    s.scene.tw.Step(8);
    EXPECT_GT(s.bottle->rotate, 0.0f);
    s.scene.tw.Step(2);
    EXPECT_NEAR(s.bottle->rotate, 0.0f, 1e-4f);
}

TEST(PourIngredient, AReleaseLeavesItHoveringAndTheNextPressAnywhereResumes) {
    PourScene s;
    s.Grab({0, 0, -5});
    s.scene.MoveTo({1, 0, -5});
    s.scene.Release({1, 0, -5});
    // The bottle hovers at x = 1 and z = -2.5: the table spot, plus the jump, plus the finger's
    // move of 1 to the side.
    const Vector3 hover = s.bottle->wantedPos;
    s.scene.tw.Step(100);
    EXPECT_EQ(s.bottle->wantedPos, hover);
    EXPECT_TRUE(XZNear(s.Body(), hover.x, hover.z, 1e-3f)) << "not back on the tray";
    EXPECT_EQ(s.completions, 0);
    // Letting go of the pointer does not call the release callback, so the bottle still counts as
    // taken.
    EXPECT_EQ(s.releases, 0);
    s.scene.Press({-2, 0, -6});
    s.scene.MoveTo({-1, 0, -5});
    // The press itself is far from the bottle. Only its move of 1 in x and z is added, without a
    // second jump, and the result stays inside the drag limits.
    EXPECT_TRUE(XZNear(s.bottle->wantedPos, hover.x + 1, hover.z + 1));
}

// Every particle that moves hits `target`, wherever it is.
class EveryParticleHits {
public:
    // The collision query is shared by all particle systems, so the one in place is kept here and
    // put back by the destructor. Otherwise the fake hits would leak into later tests.
    explicit EveryParticleHits(Ref<GameObject> target) : previous(ParticleSystem::collisionQuery()) {
        ParticleSystem::SetCollisionQuery([target](const Vector3&, const Vector3& to, int, ParticleCollisionHit& hit) {
            if (!target) return false;
            // The end of the particle's movement in this step is taken as the hit point, so no
            // real geometry is needed.
            hit.point = to;
            hit.other = target;
            return true;
        });
    }
    ~EveryParticleHits() { ParticleSystem::SetCollisionQuery(previous); }

private:
    ParticleCollisionQuery previous;
};

TEST(PourIngredient, OnlyHitsOnTheLiquidCountAndSeventyFiveAddExactlyTheWholeVolume) {
    PourScene s;
    auto ps = s.bottle->pourPfx;
    auto counter = s.bottle->pourPs;
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->particlesToEmpty, PourIngredient::kHitsToEmpty);
    EXPECT_FLOAT_EQ(counter->totalVolume, s.bottle->totalVolume);
    s.Grab({0, 0, -5});
    auto wall = GameObject::Create("CauldronWall");
    auto drop = GameObject::Create("Surface");
    // The hit object is a child and not the liquid itself, so the counter has to look up the
    // hierarchy to recognise it.
    drop->transform()->SetParent(s.scene.liquid->transform(), false);
    const float start = s.scene.liquid->wantedVolume;
    struct Step {
        const char* what;
        Ref<GameObject> target;
        int emitted;
        // A running total and not the hits of this step: 74 from the second row and 5 more in the
        // third give 75, not 79.
        int hits;
    } steps[] = {
        {"the pot's wall is not the liquid", wall, 10, 0},
        {"a child of the liquid counts", drop, 74, 74},
        // Several hits in one callback: the 75th finishes, the rest are ignored.
        {"the last one among others", drop, 5, 75},
        {"after the last nothing counts", drop, 10, 75},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Lives for one round of the loop, so the real query is back before the next target is
        // set.
        EveryParticleHits hits(step.target);
        ps->Emit(step.emitted);
        s.scene.tw.Step();
        EXPECT_EQ(counter->particleHits, step.hits);
        // The volume grows by 1/75 of the total with each hit. Ignoring the surplus hits keeps the
        // end at exactly totalVolume.
        EXPECT_NEAR(s.scene.liquid->wantedVolume - start,
                    s.bottle->totalVolume * static_cast<float>(step.hits) / 75.0f, 1e-5f);
        EXPECT_FLOAT_EQ(s.stage.ingame->wantedFill, static_cast<float>(step.hits) / 75.0f);
        EXPECT_EQ(s.bottle->donePouring, step.hits == 75);
    }
    EXPECT_TRUE(counter->isDone);

    // A second later it heads back to where it was grabbed and counts as added.
    s.scene.tw.Step(45);
    EXPECT_EQ(s.completions, 0);
    s.scene.tw.Step(40);
    EXPECT_EQ(s.completions, 1);
    EXPECT_TRUE(s.bottle->isDone);
    EXPECT_TRUE(XZNear(s.Body(), 0, -5, 1e-3f));
    EXPECT_NEAR(s.Body().y, 0, 1e-3f);
    EXPECT_FALSE(ps->emission.enabled);
}

TEST(PourIngredient, TheBudgetCounterGivesAShareUntilTheBudgetIsSpent) {
    PourScene s;
    s.bottle->particlesToAdd = 3;
    s.bottle->volumePrParticle = 0.1f;
    std::vector<float> got;
    for (int i = 0; i < 5; ++i) got.push_back(s.bottle->GetVolumeToAdd());
    // With a budget of 3 the first two calls give 0.1 and the third already gives 0, so 0.2 is
    // handed out in all.
    EXPECT_EQ(got, (std::vector<float>{0.1f, 0.1f, 0, 0, 0}));
}

TEST(PourIngredient, ARigWithoutItsStreamIsNamedAndWaitsWithoutMoving) {
    minigame_rig::CauldronScene scene;
    minigame_rig::IngredientStage stage;
    auto original = Resources::LoadTemplate("Ingredients/SapphireSyrup");
    ASSERT_TRUE(original);
    // An empty text means the rig is complete. The shipped template is checked first, so the
    // problems found below come from what is removed from the copy.
    EXPECT_EQ(PourIngredient::RigProblem(*original), "");
    auto copy = Instantiate(*original, Vector3(0, 0, -5), Quaternion(1, 0, 0, 0));
    copy->SetActive(false);
    // The counter goes first and the whole stream after it, since without a stream there would be
    // no place left to miss the counter on.
    DestroyImmediate(copy->transform()->GetChild(0)->GetComponent<PourPs>());
    EXPECT_EQ(PourIngredient::RigProblem(*copy), "no PourPs on its pour stream \"Stream\"");
    DestroyImmediate(copy->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(PourIngredient::RigProblem(*copy), "no pour stream (a ParticleSystem below it)");
    copy->SetActive(true);
    auto bottle = copy->GetComponent<PourIngredient>();
    scene.tw.Step();
    scene.Press({0, 0, -5}, 0);
    bottle->GrabIngredient(nullptr, nullptr);
    scene.MoveTo({1, 0, -4}, 30);
    // Compared exactly: even a small part of the drag or of the jump ahead would show up here.
    EXPECT_EQ(bottle->rb->position(), Vector3(0, 0, -5));
    EXPECT_EQ(scene.tw.log.CountContaining("cannot be poured"), 1);
}

} // namespace

namespace {

TEST(PourIngredient, HeldOverTheShippedLiquidTheStreamFillsItThroughThePhysicsAndTheBottleGoesBack) {
    PourScene s;
    // The stream hits through the real physics here, with no replaced query, so the layer rules
    // must be applied before it pours.
    LayerManager::ApplyLayerCollisions();
    s.AddPourArea({0, 10, 0}, 1.0f);
    // The liquid as the level templates nest it, with its collider on "NoCollision".
    auto rig = Instantiate(TemplateRef<>("Tests/Minigames/CauldronRig"));
    ASSERT_TRUE(rig);
    rig->SetActive(true);
    auto liquid = rig->GetComponentInChildren<Liquid>();
    ASSERT_TRUE(liquid);
    s.scene.tw.Step();
    const float before = liquid->wantedVolume;
    s.Grab({0, 0, -5});
    s.scene.MoveTo({0, 0, -2.5f});
    // Up to 3000 steps, or 60 seconds, because the count depends on real particles landing. If it
    // runs out, the message tells how many did.
    ASSERT_TRUE(s.scene.tw.StepUntil([&] { return s.bottle->donePouring; }, 60 * 50)) << s.bottle->pourPs->particleHits;
    EXPECT_NEAR(liquid->wantedVolume - before, s.bottle->totalVolume, 1e-5f);
    s.scene.Release({0, 0, -2.5f});
    ASSERT_TRUE(s.scene.tw.StepUntil([&] { return s.completions == 1; }, 200));
    s.scene.tw.Step(); // the move's last target is reached in the next physics step
    EXPECT_TRUE(XZNear(s.Body(), 0, -5, 1e-3f));
}

} // namespace

namespace {

TEST(PourIngredient, TheShippedLevelsPourAreaHoldsTheBottleWhereItsStreamLandsInTheCauldron) {
    PourScene s;
    LayerManager::ApplyLayerCollisions();
    // The level template's tray spot, pour area and cauldron pivot, where the level stands them (at the origin).
    auto* shipped = Templates::Load("Levels/Level_01");
    ASSERT_TRUE(shipped);
    auto table = shipped->transform()->Find("IngredientAnimation/TablePosition");
    ASSERT_TRUE(table);
    const Vector3 slot(table->localPosition().x - 1.1f, 0, table->localPosition().z); // the tray's left slot
    s.bottle->transform()->SetPosition(slot);
    // The body keeps a position of its own, so both are moved. Otherwise the grab could start from
    // the old table spot.
    s.bottle->rb->SetPosition(slot);
    auto shippedArea = shipped->transform()->Find("PourArea");
    auto shippedPivot = shipped->transform()->Find("CauldronPivot");
    ASSERT_TRUE(shippedArea && shippedPivot);
    auto area = Instantiate(*shippedArea->gameObject(), shippedArea->localPosition(), Quaternion(1, 0, 0, 0));
    EXPECT_EQ(area->layer(), LayerMask::NameToLayer("PourArea"));
    auto capsule = area->GetComponent<CapsuleCollider>();
    ASSERT_TRUE(capsule);
    EXPECT_TRUE(capsule->isTrigger());
    capsule->SetRadius(1.5f); // as the level sets it when it loads
    const Vector3 centre = shippedPivot->localPosition();
    // The shipped liquid in the cauldron, at its lowest.
    auto rig = Instantiate(TemplateRef<>("Tests/Minigames/CauldronRig"));
    ASSERT_TRUE(rig);
    // The rig takes the pivot's x and z only and keeps its base at height 0.
    rig->transform()->SetPosition({centre.x, 0, centre.z});
    rig->SetActive(true);
    auto liquid = rig->GetComponentInChildren<Liquid>();
    ASSERT_TRUE(liquid);
    s.scene.tw.Step();
    const float before = liquid->wantedVolume;

    // Grabbed from the tray and dragged towards the cauldron: the first step carries it in.
    s.Grab(slot);
    // The finger's 1.6 and the jump of 2.5 carry the bottle 4.1 forward from its slot, which has
    // to be enough to meet the area.
    s.scene.MoveTo(slot + Vector3(0, 0, 1.6f), 10);
    ASSERT_TRUE(s.bottle->canPour) << "the bottle at (" << s.Body().x << ", " << s.Body().y << ", " << s.Body().z
                                   << ") never met the area";
    ASSERT_TRUE(s.scene.tw.StepUntil([&] { return s.bottle->donePouring; }, 60 * 50))
        << s.bottle->pourPs->particleHits << " hits";
    EXPECT_NEAR(liquid->wantedVolume - before, s.bottle->totalVolume, 1e-5f);
    // Held over the pot, inside the disc the area keeps it in.
    const Vector3 at = s.Body();
    const Vector3 c = area->transform()->position();
    // Measured across the ground plane, from the area's centre and not the cauldron's, because the
    // area is what holds the bottle.
    EXPECT_LE(glm::length(Vector2(at.x - c.x, at.z - c.z)), capsule->radius() + s.bottle->col->radius() + 1e-3f);
    s.scene.Release(slot + Vector3(0, 0, 1.6f));
}

} // namespace
