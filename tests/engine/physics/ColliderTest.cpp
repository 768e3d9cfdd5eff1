/*
 * Checks how colliders enter, follow and leave the physics world as objects are moved, reparented,
 * switched and destroyed. Each test builds a TestWorld, creates objects, advances time only
 * through Step or StepUntil, and then looks at the outcome with raycasts, resting heights or the
 * captured log. Raycasts see transform changes at once while autoSyncTransforms is on, whereas
 * falling, landing and sleeping need steps. A collider belongs to the nearest body at or above it
 * and is static without one, and many tests change that relation after the collider has come to
 * rest.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "PhysicsTestKit.h"
#include "tests/support/TestWorld.h"
#include "engine/math/Quat.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"

using namespace engine;
using namespace physics_test;

namespace {
// Seconds per step, so 150 steps are three seconds of simulated time.
constexpr float kStep = 0.02f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// True only if the ray hits something and the collider it reports sits on an object of that name.
// Something else in front of the target therefore counts as a miss, and the hit is read only after
// Raycast succeeded.
bool HitsAt(const Vector3& from, const Vector3& dir, const std::string& name, float maxDistance = 100) {
    RaycastHit hit;
    return Physics::Raycast(from, dir, hit, maxDistance) && hit.collider->owner()->name() == name;
}

// A unit cube as a run-time mesh.
CollisionMeshData Cube(float half) {
    // half is half the edge length. The bits of i choose the signs of x, y and z, so vertex 5
    // (binary 101) is (+half, -half, +half).
    CollisionMeshData m;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back(Vector3(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half));
    // Two triangles per face, wound so that (b - a) x (c - a) points outwards: with half = 1,
    // corners 0, 2, 1 give (0, 0, -4) for the face at z = -1.
    m.triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return m;
}

// A mesh whose arrays a test can edit in place. The pointer given to the collider stays the same,
// so an edit is announced by raising changes, which version() returns.
struct FakeMesh {
    std::vector<Vector3> verts;
    std::vector<int> tris;
    std::uint64_t changes = 1;
    const std::vector<Vector3>& vertices() const { return verts; }
    const std::vector<int>& triangles() const { return tris; }
    std::uint64_t version() const { return changes; }
};
} // namespace

TEST(Collider, RidesTheNearestAncestorBody) {
    testing_support::TestWorld tw(kStep);
    Floor();
    auto root = GameObject::Create("Cart");
    root->transform()->SetPosition(Vector3(0, 3, 0));
    auto body = root->AddComponent<Rigidbody>();
    // The wheel sits 1 to the side of the root, so the floor's push would tip the cart over if it
    // were free to rotate.
    body->SetFreezeRotation(true);
    auto middle = GameObject::Create("Frame");
    middle->transform()->SetParent(root->transform(), false);
    auto wheel = GameObject::Create("Wheel");
    wheel->transform()->SetParent(middle->transform(), false);
    wheel->transform()->SetLocalPosition(Vector3(1, -1, 0));
    auto wheelCollider = wheel->AddComponent<SphereCollider>();
    wheelCollider->SetRadius(0.5f);
    EXPECT_EQ(wheelCollider->attachedRigidbody().Get(), body.Get());

    tw.Step(150);
    // The wheel carries the cart: it rests on the floor and the root hangs 1 above it.
    EXPECT_NEAR(wheel->transform()->position().y, 0.5f, 0.03f);
    // The radius puts the wheel's centre at 0.5, and its local offset of -1 puts the root at 1.5.
    EXPECT_NEAR(root->transform()->position().y, 1.5f, 0.03f);
    Bounds b = wheelCollider->bounds();
    EXPECT_NEAR(b.min().y, 0.0f, 0.03f);
    EXPECT_NEAR(b.center.x, 1.0f, 1e-3f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(1, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider.Get(), wheelCollider.Get());
    EXPECT_EQ(hit.rigidbody.Get(), body.Get());
    // The hit names the wheel's collider, but its transform is that of the body, the root, and not
    // the wheel's own.
    EXPECT_EQ(hit.transform.Get(), root->transform().Get());

    // A body on the wheel itself takes it over.
    auto own = wheel->AddComponent<Rigidbody>();
    tw.Step();
    EXPECT_EQ(wheelCollider->attachedRigidbody().Get(), own.Get());
}

TEST(Collider, StaticCollidersFollowTheirTransform) {
    testing_support::TestWorld tw(kStep);
    auto wall = Box(Vector3(0, 0, 5), Vector3(1, 1, 1), "Wall");
    EXPECT_TRUE(HitsAt(Vector3(0.0f), Vector3(0, 0, 1), "Wall"));
    wall->transform()->SetPosition(Vector3(10, 0, 5));
    EXPECT_FALSE(HitsAt(Vector3(0.0f), Vector3(0, 0, 1), "Wall")) << "queries see the move at once";
    EXPECT_TRUE(HitsAt(Vector3(10, 0, 0), Vector3(0, 0, 1), "Wall"));
    wall->transform()->SetLocalScale(Vector3(1, 1, 6));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(10, 0, 0), Vector3(0, 0, 1), hit));
    // A depth of 6 centred on z = 5 puts the near face at z = 2.
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f) << "scale grows the box";

    // A batch of queries may skip the sync; it then sees the world as last synced.
    Physics::autoSyncTransforms = false;
    wall->transform()->SetPosition(Vector3(20, 0, 5));
    EXPECT_TRUE(HitsAt(Vector3(10, 0, 0), Vector3(0, 0, 1), "Wall"));
    Physics::SyncTransforms();
    EXPECT_FALSE(HitsAt(Vector3(10, 0, 0), Vector3(0, 0, 1), "Wall"));
    Physics::autoSyncTransforms = true;

    // A resting ball falls when its floor is taken away.
    auto floor = Floor();
    auto ball = Ball(Vector3(0, 0.5f, 0));
    // The ball must be asleep before the floor moves: a sleeping body is not simulated, so the
    // test shows that losing its support wakes it.
    ASSERT_TRUE(tw.StepUntil([&] { return ball->IsSleeping(); }, 300));
    floor->transform()->SetPosition(Vector3(100, 0, 0));
    tw.Step(30);
    EXPECT_LT(ball->position().y, 0.0f);
}

TEST(Collider, ShapesAnswerRaycastsWithTheirSize) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> make;
        float expectedDistance; // from 10 units away along +x
    };
    // Expected distances are 10 minus the extent towards the ray. The shifted box reaches 1 + 0.5
    // = 1.5 and gives 8.5; a capsule's height includes its round ends, so height 4 along x reaches
    // 2 and gives 8, while along y only the radius of 0.5 counts and gives 9.5.
    std::vector<Case> cases = {
        {"box", [](GameObject& g) { g.AddComponent<BoxCollider>()->SetSize(Vector3(3, 1, 1)); }, 8.5f},
        {"box centre", [](GameObject& g) {
             auto b = g.AddComponent<BoxCollider>();
             b->SetCenter(Vector3(-1, 0, 0));
         }, 8.5f},
        {"sphere", [](GameObject& g) { g.AddComponent<SphereCollider>()->SetRadius(2); }, 8.0f},
        {"capsule along x", [](GameObject& g) {
             auto c = g.AddComponent<CapsuleCollider>();
             // Axis 0 is x; left alone, as in the next capsule case, it stands along y.
             c->SetDirection(0);
             c->SetHeight(4);
             c->SetRadius(0.5f);
         }, 8.0f},
        {"capsule along y", [](GameObject& g) { g.AddComponent<CapsuleCollider>()->SetHeight(4); }, 9.5f},
        {"convex mesh", [](GameObject& g) {
             auto m = g.AddComponent<MeshCollider>();
             m->SetConvex(true);
             m->SetMeshData(Cube(1.5f));
         }, 8.5f},
        {"triangle mesh", [](GameObject& g) { g.AddComponent<MeshCollider>()->SetMeshData(Cube(1.5f)); }, 8.5f},
    };
    for (auto& c : cases) {
        // A new world for each case, so that earlier targets can't be hit and the log check covers
        // this shape alone.
        testing_support::TestWorld tw(kStep);
        auto go = GameObject::Create("Target");
        c.make(*go);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vector3(-10, 0, 0), Vector3(1, 0, 0), hit)) << c.name;
        EXPECT_NEAR(hit.distance, c.expectedDistance, 0.02f) << c.name;
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f) << c.name;
        EXPECT_TRUE(tw.log.lines().empty()) << c.name << ": " << tw.log.Dump();
    }
}

TEST(Collider, MeshColliderRebuildsWhenItsMeshChanges) {
    testing_support::TestWorld tw(kStep);
    auto mesh = std::make_shared<FakeMesh>();
    auto go = GameObject::Create("Road");
    auto col = go->AddComponent<MeshCollider>();
    col->SetSharedMesh(mesh);
    EXPECT_EQ(col->sharedMesh<FakeMesh>(), mesh);
    // Asking for the mesh as a type it doesn't have gives null, not a wrongly typed pointer.
    EXPECT_EQ(col->sharedMesh<int>(), nullptr);
    // The ray makes the collider build its shape from the still empty mesh, which is what puts the
    // line into the log.
    EXPECT_FALSE(HitsAt(Vector3(0, 5, 0), Vector3(0, -1, 0), "Road"));
    EXPECT_TRUE(tw.log.Contains("MeshCollider on \"Road\" has an empty mesh"));
    // Filled later, as a generated mesh is.
    mesh->verts = {Vector3(-5, 0, -5), Vector3(5, 0, -5), Vector3(-5, 0, 5), Vector3(5, 0, 5)};
    mesh->tris = {0, 2, 1, 1, 2, 3};
    // Raising the version is what tells the collider to rebuild; the shared pointer itself has not
    // changed.
    ++mesh->changes;
    EXPECT_TRUE(HitsAt(Vector3(0, 5, 0), Vector3(0, -1, 0), "Road"));
    // A dynamic ball lands on the run-time floor.
    auto ball = Ball(Vector3(1, 2, 1));
    tw.Step(100);
    EXPECT_NEAR(ball->position().y, 0.5f, 0.05f);
}

TEST(Collider, DegenerateShapesAreRefusedWithALogLine) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> make;
        const char* logged;
    };
    // Every case leaves an object named "Bad" that can't be simulated, set up through the public
    // setters. The text in logged is matched as part of a line, so it can be shorter than the full
    // message.
    std::vector<Case> cases = {
        {"box without size", [](GameObject& g) { g.AddComponent<BoxCollider>()->SetSize(Vector3(0.0f)); },
         "BoxCollider on \"Bad\" has no size; it is left out of the physics world"},
        {"box with NaN", [](GameObject& g) { g.AddComponent<BoxCollider>()->SetSize(Vector3(kNaN, 1, 1)); },
         "BoxCollider on \"Bad\" has a size or centre that is not finite"},
        {"sphere without radius", [](GameObject& g) { g.AddComponent<SphereCollider>()->SetRadius(0); },
         "SphereCollider on \"Bad\" has no radius"},
        {"capsule with negative radius", [](GameObject& g) { g.AddComponent<CapsuleCollider>()->SetRadius(-1); },
         "CapsuleCollider on \"Bad\" has no radius"},
        {"empty mesh", [](GameObject& g) { g.AddComponent<MeshCollider>()->SetConvex(true); },
         "MeshCollider on \"Bad\" has an empty mesh"},
        {"mesh of one point", [](GameObject& g) {
             auto m = g.AddComponent<MeshCollider>();
             // Two vertices at the same place span no volume, area or length.
             m->SetMeshData({{Vector3(1, 1, 1), Vector3(1, 1, 1)}, {}});
         }, "MeshCollider on \"Bad\" has a mesh without extent"},
        {"mesh of bad triangles", [](GameObject& g) {
             auto m = g.AddComponent<MeshCollider>();
             // The first triangle refers to vertex 7 of three and the second uses vertex 0 twice,
             // so neither is usable although the vertices are fine.
             m->SetMeshData({{Vector3(0.0f), Vector3(1, 0, 0), Vector3(0, 1, 0)}, {0, 1, 7, 0, 0, 1}});
         }, "MeshCollider on \"Bad\" has a mesh without usable triangles"},
        {"scaled to nothing", [](GameObject& g) {
             g.AddComponent<SphereCollider>();
             // The radius itself is valid; multiplied by the scale it becomes 0 and is refused
             // like an unset one.
             g.transform()->SetLocalScale(Vector3(0.0f));
         }, "SphereCollider on \"Bad\" has no radius"},
        {"body at NaN", [](GameObject& g) {
             g.AddComponent<SphereCollider>();
             g.transform()->SetPosition(Vector3(kNaN, 0, 0));
             g.AddComponent<Rigidbody>();
         }, "Rigidbody on \"Bad\" has a pose that is not finite"},
    };
    for (auto& c : cases) {
        testing_support::TestWorld tw(kStep);
        Floor();
        auto go = GameObject::Create("Bad");
        c.make(*go);
        auto ball = Ball(Vector3(0, 2, 0));
        tw.Step(60);
        EXPECT_TRUE(tw.log.Contains(c.logged)) << c.what << ": " << tw.log.Dump();
        // The shape is refused once, and the 60 steps and the query that follow must not report it
        // again.
        EXPECT_EQ(tw.log.CountContaining("\"Bad\""), 1) << c.what << ": said once, not every step";
        // The ball drops over the origin, where most of the bad objects stand, and ends with its
        // centre one radius above the floor, so nothing of them got in its way.
        EXPECT_NEAR(ball->position().y, 0.5f, 0.05f) << c.what << ": the world goes on";
        EXPECT_FALSE(HitsAt(Vector3(0, 0.2f, -5), Vector3(0, 0, 1), "Bad")) << c.what;
    }
}

TEST(Collider, NonFiniteInputToBodiesIsIgnored) {
    testing_support::TestWorld tw(kStep);
    auto ball = Ball(Vector3(0, 5, 0));
    tw.Step();
    ball->SetVelocity(Vector3(kNaN, 0, 0));
    ball->AddForce(Vector3(0, kNaN, 0));
    ball->MovePosition(Vector3(kNaN));
    ball->SetMass(-2);
    // One line for each of the four refused calls above; the mass keeps its default of 1.
    EXPECT_EQ(tw.log.CountContaining("Rigidbody on \"Ball\""), 4);
    EXPECT_FLOAT_EQ(ball->mass(), 1.0f);
    // This goes through the transform, past the checks in the body's setters, so the bad pose is
    // noticed when the world takes it over during a step.
    ball->transform()->SetPosition(Vector3(0, kNaN, 0));
    tw.Step(3);
    EXPECT_TRUE(tw.log.Contains("was moved to a pose that is not finite"));
    Vector3 p = ball->position();
    // The body keeps a finite position although its transform was given NaN.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// A resting static collider carried by its parent is found where the last
// move put it however moves, reads of its pose, queries and steps
// interleave: moved twice with nothing between, read by game code first,
// with its own move on top, carried after a step let it rest again.
TEST(Collider, RestingStaticColliderIsFoundWhereItsParentCarriedIt) {
    testing_support::TestWorld tw(kStep);
    auto holder = GameObject::Create("Holder");
    auto wall = Box(Vector3(0, 0, 5), Vector3(1, 1, 1), "Wall");
    wall->owner()->transform()->SetParent(holder->transform());
    // Steps with nothing moving let the static wall come to rest, which is the state each later
    // move has to bring it out of.
    tw.Step(5);
    ASSERT_TRUE(HitsAt(Vector3(0.0f), Vector3(0, 0, 1), "Wall"));

    struct Case {
        const char* what;
        std::function<void()> act;
        float x; // where the wall stands after it
        int steps;
    };
    Transform* h = holder->transformPtr();
    Transform* w = wall->owner()->transformPtr();
    // The cases run in order in one world and build on each other: the third, for instance, leaves
    // the holder at 50, where the fourth reads the wall before carrying it to 60.
    const Case cases[] = {
        {"carried", [&] { h->SetPosition(Vector3(10, 0, 0)); }, 10, 0},
        {"carried twice", [&] {
             h->SetPosition(Vector3(20, 0, 0));
             h->SetPosition(Vector3(30, 0, 0));
         }, 30, 0},
        {"carried twice over a step", [&] {
             h->SetPosition(Vector3(40, 0, 0));
             tw.Step();
             h->SetPosition(Vector3(50, 0, 0));
         }, 50, 3},
        {"read, then carried", [&] {
             EXPECT_NEAR(w->position().x, 50.0f, 1e-4f);
             h->SetPosition(Vector3(60, 0, 0));
         }, 60, 3},
        {"moved itself, then carried", [&] {
             w->SetLocalPosition(Vector3(5, 0, 5));
             // The wall now has its own offset of 5, so a holder at 70 puts it at 75.
             h->SetPosition(Vector3(70, 0, 0));
         }, 75, 3},
    };
    float was = 0;
    for (const Case& c : cases) {
        c.act();
        tw.Step(c.steps);
        EXPECT_TRUE(HitsAt(Vector3(c.x, 0, 0), Vector3(0, 0, 1), "Wall")) << c.what;
        // The old place must be empty as well. Successive places are at least 10 apart and the
        // wall is 1 wide, so one ray can't find it at both.
        EXPECT_FALSE(HitsAt(Vector3(was, 0, 0), Vector3(0, 0, 1), "Wall")) << c.what;
        was = c.x;
    }

    // A ball asleep on the wall falls once the wall is carried away, twice between steps.
    w->SetLocalPosition(Vector3(0, 0, 5));
    h->SetPosition(Vector3(100, 0, 0));
    auto ball = Ball(Vector3(100, 2, 5));
    ASSERT_TRUE(tw.StepUntil([&] { return ball->IsSleeping(); }, 600));
    // The wall's top is at 0.5 and the ball's radius is 0.5, so a centre at 1.0 shows it rests on
    // the wall.
    ASSERT_NEAR(ball->position().y, 1.0f, 0.05f);
    h->SetPosition(Vector3(110, 0, 0));
    h->SetPosition(Vector3(120, 0, 0));
    tw.Step(30);
    EXPECT_LT(ball->position().y, 0.0f);
}

TEST(Collider, ColliderAtRestIsCarriedByABodyArrivingAboveIt) {
    testing_support::TestWorld tw(kStep);
    Floor();
    struct Case {
        const char* what;
        int depth;          // objects between the body's and the collider's
        bool outerBody;     // the collider rode a body further up before
    };
    const Case cases[] = {
        {"on its parent", 0, false},
        {"two objects up", 2, false},
        {"between it and the body it rode", 1, true},
    };
    // Raised by 6 before each case, giving -6, 0 and 6, so the rigs of the three cases share a
    // floor without touching.
    float x = -12;
    for (const Case& c : cases) {
        x += 6;
        auto top = GameObject::Create("Top");
        top->transform()->SetPosition(Vector3(x, 4, 0));
        Ref<Rigidbody> outer;
        if (c.outerBody) {
            outer = top->AddComponent<Rigidbody>();
            // Kinematic, so the outer body stays at height 4 and does not fall with the crate
            // before the inner body arrives.
            outer->SetIsKinematic(true);
        }
        auto holder = GameObject::Create("Holder");
        holder->transform()->SetParent(top->transform(), false);
        Ref<GameObject> above = holder;
        // Each new object hangs below the last, so depth 2 gives Holder, Mid, Mid, Crate, and the
        // search for a body has to climb past objects that have none.
        for (int i = 0; i < c.depth; ++i) {
            auto mid = GameObject::Create("Mid");
            mid->transform()->SetParent(above->transform(), false);
            above = mid;
        }
        auto crate = GameObject::Create("Crate");
        crate->transform()->SetParent(above->transform(), false);
        crate->AddComponent<BoxCollider>()->SetSize(Vector3(1, 1, 1));
        tw.Step(5);
        ASSERT_TRUE(HitsAt(Vector3(x, 10, 0), Vector3(0, -1, 0), "Crate")) << c.what;

        // Held still first, so that only its arrival can make the crate its own.
        auto body = holder->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        tw.Step();
        RaycastHit held;
        ASSERT_TRUE(Physics::Raycast(Vector3(x, 10, 0), Vector3(0, -1, 0), held)) << c.what;
        // The crate must change to the new body by the next step, also in the third case, where it
        // already rode the body on Top.
        EXPECT_EQ(held.rigidbody.Get(), body.Get()) << c.what;
        body->SetIsKinematic(false);
        ASSERT_TRUE(tw.StepUntil([&] { return body->IsSleeping(); }, 600)) << c.what;
        // The crate is the body's shape: the body lands on it, it comes down with the body.
        EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.05f) << c.what;
        EXPECT_TRUE(HitsAt(Vector3(x, 10, 0), Vector3(0, -1, 0), "Crate")) << c.what;
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vector3(x, 10, 0), Vector3(0, -1, 0), hit)) << c.what;
        EXPECT_EQ(hit.rigidbody.Get(), body.Get()) << c.what;
        // A crate of size 1 resting with its centre at 0.5 has its top face at 1.
        EXPECT_NEAR(hit.point.y, 1.0f, 0.05f) << c.what;
    }
}

TEST(Collider, ColliderSwitchedBackOnIsHitAndTouchedAgain) {
    testing_support::TestWorld tw(kStep);
    // Built switched off, as a hidden garden is: never in the world until shown.
    auto holder = GameObject::Create("Holder");
    holder->SetActive(false);
    auto gate = Box(Vector3(0, 0, 0), Vector3(2, 1, 2), "Gate");
    // A trigger reports a ball without stopping it, so each ball falls through the gate and can be
    // counted on entry.
    gate->SetIsTrigger(true);
    gate->owner()->transform()->SetParent(holder->transform());
    auto log = gate->owner()->AddComponent<ContactLog>();
    GameObject* gateGo = gate->owner();
    tw.Step(3);
    EXPECT_FALSE(HitsAt(Vector3(0, 5, 0), Vector3(0, -1, 0), "Gate"));
    holder->SetActive(true);
    tw.Step();
    EXPECT_TRUE(HitsAt(Vector3(0, 5, 0), Vector3(0, -1, 0), "Gate"));
    struct Case {
        const char* what;
        std::function<void(bool)> set; // on or off
    };
    // Three ways to switch the same collider off and on: through an ancestor, through its own
    // object, and on the component alone.
    const Case cases[] = {
        {"its parent switched", [&](bool on) { holder->SetActive(on); }},
        {"its object switched", [&](bool on) { gateGo->SetActive(on); }},
        {"the collider switched", [&](bool on) { gate->SetEnabled(on); }},
    };
    float x = 0;
    int enters = 0;
    for (const Case& c : cases) {
        tw.Step(3);
        c.set(false);
        tw.Step(3);
        // The steps after switching off matter: the gate must stay out of the world while time
        // runs, and not merely miss one query.
        EXPECT_FALSE(HitsAt(Vector3(x, 5, 0), Vector3(0, -1, 0), "Gate")) << c.what;
        // Moved while off: it comes back where it stands now.
        x += 10;
        holder->transform()->SetPosition(Vector3(x, 0, 0));
        tw.Step(3);
        c.set(true);
        tw.Step();
        EXPECT_TRUE(HitsAt(Vector3(x, 5, 0), Vector3(0, -1, 0), "Gate")) << c.what;
        auto ball = Ball(Vector3(x, 3, 0), 0.25f);
        // This world has no floor, so the ball passes the gate and keeps falling; below -3 it is
        // well clear of it.
        ASSERT_TRUE(tw.StepUntil([&] { return ball->position().y < -3.0f; }, 300)) << c.what;
        // Exactly one more entry per round. A gate that came back without reporting contacts, or
        // reported one ball twice, would break the running count.
        EXPECT_EQ(log->triggerEnter, ++enters) << c.what;
        // Removes the ball so that it can't take part in the next round.
        Destroy(ball->owner());
    }
}

TEST(Collider, ColliderStandsAloneOnceTheBodyAboveItIsGone) {
    testing_support::TestWorld tw(kStep);
    Floor();
    auto cart = GameObject::Create("Cart");
    cart->transform()->SetPosition(Vector3(0, 3, 0));
    auto body = cart->AddComponent<Rigidbody>();
    auto deck = GameObject::Create("Deck");
    deck->transform()->SetParent(cart->transform(), false);
    deck->AddComponent<BoxCollider>()->SetSize(Vector3(2, 1, 2));
    // The deck is at rest on the floor, its centre at 0.5, before its body goes away.
    ASSERT_TRUE(tw.StepUntil([&] { return body->IsSleeping(); }, 600));
    Destroy(body);
    tw.Step();
    // Static now: a ball lands on it, and it follows its transform.
    auto ball = Ball(Vector3(0, 4, 0), 0.25f);
    ASSERT_TRUE(tw.StepUntil([&] { return ball->IsSleeping(); }, 600));
    // The deck, 1 high, stays with its top at 1 after losing its body, and a ball of radius 0.25
    // settles at 1.25.
    EXPECT_NEAR(ball->position().y, 1.25f, 0.05f);
    cart->transform()->SetPosition(Vector3(10, 0.5f, 0));
    tw.Step();
    EXPECT_TRUE(HitsAt(Vector3(10, 5, 0), Vector3(0, -1, 0), "Deck"));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(10, 5, 0), Vector3(0, -1, 0), hit));
    // With the body destroyed the hit carries no rigidbody, although the collider once belonged to
    // one.
    EXPECT_EQ(hit.rigidbody.Get(), nullptr);
}
