/*
 * Runs 2D bodies, colliders and contact calls in a small simulated world and compares the results
 * with hand-worked numbers. A test builds its TestWorld first, then the objects, then advances
 * time with tw.Step before reading poses, velocities or logs. Bodies come from Crate2D and floors
 * from Ground2D, while a ContactLog on an object records the contact calls it receives. Gravity
 * and the layer table are static members of Physics2D, so a change reaches everything in the
 * running world.
 */
#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using namespace physics_test;

namespace {
// Fifty of these steps make one simulated second, which the expected speeds and heights below rely
// on.
constexpr float kStep = 0.02f;

// The box is 1 high and centred half a unit under topY, so its upper face lies exactly at topY; it
// spans x from -10 to 10. No Rigidbody2D is added, so the floor is static and shows up in contacts
// without a body.
Ref<GameObject> Ground2D(float topY = 0.0f) {
    auto go = GameObject::Create("Ground");
    go->transform()->SetPosition(Vector3(0, topY - 0.5f, 0));
    go->AddComponent<BoxCollider2D>()->SetSize(Vector2(20, 1));
    return go;
}

// Returns the body rather than the object; tests reach the object through owner(). The depth of 3
// is deliberately not zero, so a 2D step that overwrote z would be noticed.
Ref<Rigidbody2D> Crate2D(const Vector2& at, const std::string& name = "Crate") {
    auto go = GameObject::Create(name);
    go->transform()->SetPosition(Vector3(at, 3.0f));
    go->AddComponent<BoxCollider2D>();
    return go->AddComponent<Rigidbody2D>();
}
} // namespace

TEST(Physics2D, BodyFallsWithItsGravityScale) {
    // Scale 0 covers a body that must hang still, and each scale gets a fresh world so no motion
    // carries over.
    for (float scale : {1.0f, 0.5f, 2.0f, 0.0f}) {
        testing_support::TestWorld tw(kStep);
        auto body = Crate2D(Vector2(0, 10));
        body->SetGravityScale(scale);
        tw.Step(50);
        EXPECT_NEAR(body->velocity().y, -9.81f * scale, 1e-3f) << "scale " << scale;
        // Velocity is updated before position, so n steps fall g * dt^2 * n(n+1)/2. For 50 steps
        // at scale 1 that is 0.5 * 9.81 * 1.02 = 5.003, leaving the crate near 4.997 rather than
        // the 5.095 of the continuous formula.
        EXPECT_NEAR(body->position().y, 10.0f - 0.5f * 9.81f * scale * (1.0f + kStep), 0.01f) << "scale " << scale;
        Vector3 shown = body->transform()->position();
        EXPECT_NEAR(shown.y, body->position().y, 1e-5f);
        EXPECT_FLOAT_EQ(shown.z, 3.0f) << "depth is left alone";
    }
}

TEST(Physics2D, KinematicMovePositionReachesTheTargetInOneStepAndPushes) {
    testing_support::TestWorld tw(kStep);
    // Without gravity, the box placed later stays level with the pusher and moves only when it is
    // pushed.
    Physics2D::gravity = Vector2(0.0f);
    auto pusher = Crate2D(Vector2(0, 0), "Pusher");
    pusher->SetBodyType(RigidbodyType2D::Kinematic);
    pusher->SetInterpolation(RigidbodyInterpolation2D::Interpolate);
    tw.Step();
    pusher->MovePosition(Vector2(1.5f, 0.25f));
    pusher->MoveRotation(30);
    tw.Step();
    EXPECT_NEAR(pusher->position().x, 1.5f, 1e-5f);
    EXPECT_NEAR(pusher->position().y, 0.25f, 1e-5f);
    EXPECT_NEAR(pusher->rotation(), 30.0f, 1e-3f);
    // Interpolated: a frame that ends right on a step shows the step before.
    EXPECT_NEAR(pusher->transform()->eulerAngles().z, 0.0f, 1e-2f);
    // A step without a new move lets the interpolated transform catch up with the body, and also
    // shows that the speed used to reach the target drops back to zero.
    tw.Step();
    EXPECT_NEAR(pusher->transform()->eulerAngles().z, 30.0f, 1e-2f);
    EXPECT_NEAR(glm::length(pusher->velocity()), 0.0f, 1e-5f) << "the sweep speed is not kept";
    // Turning back to 0 makes the pusher's right face upright at x = 2.0, with a gap of 0.1 to the
    // box whose left face is at 2.1.
    pusher->MoveRotation(0);
    tw.Step();

    auto box = Crate2D(Vector2(2.6f, 0.25f), "Box");
    tw.Step();
    for (int i = 1; i <= 10; ++i) {
        // Ten moves of 0.05 carry the right face from 2.0 to 2.5, so a box that is pushed and not
        // passed through ends with its centre near 3.0 or beyond. The check below asks only for
        // 2.7.
        pusher->MovePosition(Vector2(1.5f + 0.05f * i, 0.25f));
        tw.Step();
    }
    EXPECT_GT(box->position().x, 2.7f);
}

TEST(Physics2D, ForcesActAtTheNextStep) {
    testing_support::TestWorld tw(kStep);
    Physics2D::gravity = Vector2(0.0f);
    auto body = Crate2D(Vector2(0.0f)); // 1 x 1 at density 1, and a set mass of 1
    body->AddForce(Vector2(0, 3), ForceMode2D::Impulse); // before the body exists
    // No mode is given, so this acts as a continuous force: 50 * 0.02 / 1 adds 1 to the x
    // velocity, while the impulse above adds its full 3 at once.
    body->AddForce(Vector2(50, 0));
    tw.Step();
    EXPECT_NEAR(body->velocity().x, 50.0f * kStep, 1e-4f);
    EXPECT_NEAR(body->velocity().y, 3.0f, 1e-4f);
    tw.Step();
    // Had the force been kept, this second step would have brought the speed to 2.
    EXPECT_NEAR(body->velocity().x, 50.0f * kStep, 1e-4f) << "a force lasts one step";
}

TEST(Physics2D, ReleasedKinematicBodyFallsWithAutomaticMass) {
    testing_support::TestWorld tw(kStep);
    auto go = GameObject::Create("Slab");
    go->AddComponent<BoxCollider2D>()->SetSize(Vector2(2, 1));
    auto body = go->AddComponent<Rigidbody2D>();
    body->SetBodyType(RigidbodyType2D::Kinematic);
    tw.Step(10);
    EXPECT_FLOAT_EQ(body->position().y, 0.0f);
    // The type changes on a body that has already been simulated, so mass, velocity and spin must
    // all take effect on the live body and not just at creation.
    body->SetBodyType(RigidbodyType2D::Dynamic);
    body->SetUseAutoMass(true);
    body->SetVelocity(Vector2(1, 0));
    body->SetAngularVelocity(90);
    tw.Step(10);
    EXPECT_NEAR(body->mass(), 2.0f, 1e-4f) << "area 2 at density 1";
    // Ten steps last 0.2 s: the slab falls about 0.22, slides 0.2 and turns 18 degrees, so the
    // three bounds leave room but still catch a body that stayed kinematic.
    EXPECT_LT(body->position().y, -0.1f);
    EXPECT_GT(body->position().x, 0.1f);
    EXPECT_GT(body->rotation(), 10.0f);
    // Setting a mass by hand switches automatic mass off; otherwise the value would still come
    // from area and density.
    body->SetMass(5);
    EXPECT_FALSE(body->useAutoMass());
    EXPECT_NEAR(body->mass(), 5.0f, 1e-4f);
}

TEST(Physics2D, TriggerEnterAndExitFireOnceOnBothSides) {
    testing_support::TestWorld tw(kStep);
    auto zone = GameObject::Create("ProximityTrigger");
    zone->transform()->SetPosition(Vector3(0, 3, 0));
    auto zoneCollider = zone->AddComponent<BoxCollider2D>();
    zoneCollider->SetSize(Vector2(4, 1));
    // The zone covers y from 2.5 to 3.5 and only reports overlaps, so the player falls straight
    // through it.
    zoneCollider->SetIsTrigger(true);
    auto zoneLog = zone->AddComponent<ContactLog>();
    auto player = Crate2D(Vector2(0, 6), "Player");
    auto playerLog = player->owner()->AddComponent<ContactLog>();
    // The player overlaps the zone while its centre is between 4 and 2, at 6 to 9 units per
    // second. That takes about a dozen steps, enough for stay calls between the single enter and
    // the single exit.
    tw.Step(120);
    ASSERT_LT(player->position().y, 0.0f);
    for (auto* log : {zoneLog.Get(), playerLog.Get()}) {
        EXPECT_EQ(log->trigger2DEnter, 1);
        EXPECT_EQ(log->trigger2DExit, 1);
        EXPECT_GT(log->trigger2DStay, 0);
        EXPECT_EQ(log->collision2DEnter, 0);
    }
}

TEST(Physics2D, LandingIsToldWithTheOtherSide) {
    testing_support::TestWorld tw(kStep);
    auto ground = Ground2D();
    ground->SetTag("Ground");
    auto crate = Crate2D(Vector2(0, 2));
    auto log = crate->owner()->AddComponent<ContactLog>();
    tw.Step(100);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.02f);
    ASSERT_EQ(log->collision2DEnter, 1);
    const Collision2D& c = log->collision2DEnters.front();
    EXPECT_EQ(c.gameObject.Get(), ground.Get());
    EXPECT_EQ(c.tag, "Ground");
    // The record is written from the receiver's side: otherRigidbody is the crate's own body,
    // while gameObject, tag and rigidbody describe what it hit. The ground has no body, hence the
    // empty rigidbody below.
    EXPECT_EQ(c.otherRigidbody.Get(), crate.Get());
    EXPECT_FALSE(c.rigidbody);
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);
    // The crate moves down, yet the value is positive: it is the other side's velocity minus the
    // crate's own. A fall of 1.5 units gives about 5.4 at impact.
    EXPECT_GT(c.relativeVelocity.y, 3.0f);
    EXPECT_TRUE(crate->IsSleeping() || tw.StepUntil([&] { return crate->IsSleeping(); }, 200));
}

TEST(Physics2D, ConcavePolygonAndOffsets) {
    testing_support::TestWorld tw(kStep);
    auto go = GameObject::Create("Ell");
    // No step is taken in this test, so point queries must see new points, offsets and scales
    // right away.
    auto ell = go->AddComponent<PolygonCollider2D>();
    // An L: the notch at the top right is empty.
    ell->SetPoints({Vector2(0, 0), Vector2(2, 0), Vector2(2, 1), Vector2(1, 1), Vector2(1, 2), Vector2(0, 2)});
    EXPECT_TRUE(ell->OverlapPoint(Vector2(0.5f, 1.5f)));
    EXPECT_TRUE(ell->OverlapPoint(Vector2(1.5f, 0.5f)));
    // A convex hull around the same points would contain (1.5, 1.5); only a shape that keeps the
    // notch answers false.
    EXPECT_FALSE(ell->OverlapPoint(Vector2(1.5f, 1.5f)));
    ell->SetOffset(Vector2(10, 0));
    EXPECT_TRUE(ell->OverlapPoint(Vector2(10.5f, 1.5f)));
    go->transform()->SetLocalScale(Vector3(2, 1, 1));
    // The scale stretches the offset as well as the points: world x 21 is 21 / 2 - 10 = 0.5 in the
    // shape's own coordinates, inside the upright arm.
    EXPECT_TRUE(ell->OverlapPoint(Vector2(21, 1.5f)));

    auto ball = GameObject::Create("Ball");
    ball->transform()->SetPosition(Vector3(3, 1, 0));
    auto circle = ball->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.5f);
    circle->SetOffset(Vector2(0, 1));
    // The offset puts the centre at (3, 2), so this point is 0.4 away and inside the radius, while
    // the object's own position is a full unit away and outside.
    EXPECT_TRUE(circle->OverlapPoint(Vector2(3, 2.4f)));
    EXPECT_FALSE(circle->OverlapPoint(Vector2(3, 1)));
}

TEST(Physics2D, ChildColliderRidesTheParentBody) {
    testing_support::TestWorld tw(kStep);
    Ground2D();
    auto root = GameObject::Create("Cart");
    root->transform()->SetPosition(Vector3(0, 3, 0));
    auto body = root->AddComponent<Rigidbody2D>();
    // The wheel sits off to one side, so a cart free to turn could roll and lose the fixed height
    // difference of 1 that the last check expects.
    body->SetFreezeRotation(true);
    auto wheel = GameObject::Create("Wheel");
    wheel->transform()->SetParent(root->transform(), false);
    wheel->transform()->SetLocalPosition(Vector3(1, -1, 0));
    auto circle = wheel->AddComponent<CircleCollider2D>();
    // The collider finds the body on its parent before the first step has run.
    EXPECT_EQ(circle->attachedRigidbody().Get(), body.Get());
    tw.Step(150);
    EXPECT_NEAR(wheel->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(root->transform()->position().y, 1.5f, 0.03f);
}

TEST(Physics2D, IgnoredLayersAndSwitchedOffColliders) {
    testing_support::TestWorld tw(kStep);
    auto ground = Ground2D();
    ground->SetLayer(9);
    auto crate = Crate2D(Vector2(0, 1));
    crate->owner()->SetLayer(10);
    Physics2D::IgnoreLayerCollision(9, 10);
    // Asked in the reverse order to show that the pair has no direction.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(10, 9));
    tw.Step(30);
    // Thirty steps fall about 1.8 units, so the crate passes the surface at 0 and reaches roughly
    // -0.8.
    EXPECT_LT(crate->position().y, 0.0f);

    // The table is static, so the pair is switched back on before the floor is used again.
    Physics2D::IgnoreLayerCollision(9, 10, false);
    auto other = Crate2D(Vector2(5, 1), "Other");
    tw.Step(60);
    EXPECT_NEAR(other->position().y, 0.5f, 0.02f);
    // The crate is already resting on the floor, so removing the collider must also set a settled
    // body moving again.
    ground->GetComponent<BoxCollider2D>()->SetEnabled(false);
    tw.Step(30);
    EXPECT_LT(other->position().y, 0.0f) << "a switched-off floor holds nothing";
}

TEST(Physics2D, DegenerateShapesAreRefusedWithALogLine) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> make;
        const char* logged;
    };
    std::vector<Case> cases = {
        {"box without size", [](GameObject& g) { g.AddComponent<BoxCollider2D>()->SetSize(Vector2(0, 1)); },
         "BoxCollider2D on \"Bad\" has no size; it is left out of the 2D physics world"},
        {"circle without radius", [](GameObject& g) { g.AddComponent<CircleCollider2D>()->SetRadius(0); },
         "CircleCollider2D on \"Bad\" has no radius"},
        {"flat polygon", [](GameObject& g) {
             g.AddComponent<PolygonCollider2D>()->SetPoints({Vector2(0, 0), Vector2(1, 0), Vector2(2, 0)});
         }, "PolygonCollider2D on \"Bad\" has no path with area"},
        {"body at NaN", [](GameObject& g) {
             g.transform()->SetPosition(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
             g.AddComponent<BoxCollider2D>();
             g.AddComponent<Rigidbody2D>();
         }, "Rigidbody2D on \"Bad\" has a pose that is not finite"},
    };
    // A fresh world and log for each case keep the count of lines naming "Bad" from adding up
    // across cases.
    for (auto& c : cases) {
        testing_support::TestWorld tw(kStep);
        Ground2D();
        auto go = GameObject::Create("Bad");
        c.make(*go);
        auto crate = Crate2D(Vector2(0, 1));
        tw.Step(60);
        EXPECT_TRUE(tw.log.Contains(c.logged)) << c.what << ": " << tw.log.Dump();
        // Exactly one line over 60 steps: the refusal is reported once and not repeated at each
        // step.
        EXPECT_EQ(tw.log.CountContaining("\"Bad\""), 1) << c.what;
        // The neighbour still lands, so a refused shape or a NaN pose does not spoil the rest of
        // the simulation.
        EXPECT_NEAR(crate->position().y, 0.5f, 0.02f) << c.what;
    }
}

TEST(Physics2D, DestroyingBodiesMidContactIsSafe) {
    testing_support::TestWorld tw(kStep);
    auto ground = Ground2D();
    auto groundLog = ground->AddComponent<ContactLog>();
    // Each crate starts with its lower face exactly on the ground, far enough from the others that
    // all three contacts are with the ground alone.
    auto a = Crate2D(Vector2(0, 0.5f), "A");
    auto b = Crate2D(Vector2(3, 0.5f), "B");
    auto c = Crate2D(Vector2(6, 0.5f), "C");
    tw.Step(5);
    ASSERT_EQ(groundLog->collision2DEnter, 3);
    // The two ways of destroying differ in timing: Destroy leaves the removal for later,
    // DestroyImmediate carries it out during the call, so both paths run with a live contact.
    Destroy(a->owner());
    DestroyImmediate(b->owner());
    DestroyImmediate(c); // the body only: its collider stays as a static one
    tw.Step(10);
    // Only C's contact really ended (its collider is now static, and static
    // colliders do not touch); the destroyed sides are told nothing.
    EXPECT_EQ(groundLog->collision2DExit, 1);
    // The object outlives its body, and its collider must still answer queries at the old place.
    EXPECT_TRUE(GameObject::Find("C")->GetComponent<BoxCollider2D>()->OverlapPoint(Vector2(6, 0.5f)));
}
