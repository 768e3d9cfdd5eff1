/*
 * Steps a small physics world and checks which contact callbacks reach which objects, how often
 * and with what data. Each contact test builds its TestWorld first, places bodies and colliders
 * with Box, Ball or Floor, and adds ContactLog components that count the begin, stay and end
 * callbacks. Control then alternates: change something through the object or component, step the
 * world, compare the counts. The counts run on through a test, so later expectations build on
 * earlier ones. Hooks on a ContactLog let a test act from inside a callback, while the step is
 * still telling contacts. The last material test calls the combine function directly and needs no
 * world.
 */
#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "tests/support/TestWorld.h"
#include "engine/physics/Physics.h"

using namespace engine;
using namespace physics_test;

namespace {
// Seconds per step: 50 steps make one second, so Step(150) runs three seconds. Step counts below
// are chosen against free fall at this rate, so changing it also changes how far bodies drop
// before each check.
constexpr float kStep = 0.02f;
}

TEST(Contacts, TriggerEnterAndExitFireExactlyOnceOnBothSides) {
    testing_support::TestWorld tw(kStep);
    auto zone = Box(Vector3(0, 5, 0), Vector3(4, 1, 4), "Zone");
    zone->SetIsTrigger(true);
    auto zoneLog = zone->owner()->AddComponent<ContactLog>();
    auto ball = Ball(Vector3(0, 8, 0), 0.25f);
    auto ballLog = ball->owner()->AddComponent<ContactLog>();
    // Three seconds of free fall cover about 44 m, so the ball is far past the zone at y = 5 and
    // both the begin and the end have happened.
    tw.Step(150);
    ASSERT_LT(ball->position().y, 3.0f) << "a trigger stops nothing";
    for (auto* log : {zoneLog.Get(), ballLog.Get()}) {
        EXPECT_EQ(log->triggerEnter, 1);
        EXPECT_EQ(log->triggerExit, 1);
        EXPECT_GT(log->triggerStay, 0);
        EXPECT_EQ(log->collisionEnter, 0);
    }
    EXPECT_EQ(zoneLog->triggerOthers.front(), "Ball");
    EXPECT_EQ(ballLog->triggerOthers.front(), "Zone");
}

TEST(Contacts, KinematicTriggerFindsStaticColliders) {
    testing_support::TestWorld tw(kStep);
    Box(Vector3(3, 0, 0), Vector3(1, 1, 1), "Wall");
    auto go = GameObject::Create("Sensor");
    auto sensor = go->AddComponent<SphereCollider>();
    sensor->SetIsTrigger(true);
    // The wall has no rigidbody, so the sensor brings the one this pair has. Being kinematic, it
    // stays where the test puts it instead of falling.
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto log = go->AddComponent<ContactLog>();
    tw.Step(2);
    EXPECT_EQ(log->triggerEnter, 0);
    // Setting the transform moves the sensor straight to the wall; the steps that follow must pick
    // up the new place and find the overlap.
    go->transform()->SetPosition(Vector3(3, 0, 0));
    tw.Step(2);
    EXPECT_EQ(log->triggerEnter, 1);
    go->transform()->SetPosition(Vector3(-3, 0, 0));
    tw.Step(2);
    EXPECT_EQ(log->triggerExit, 1);
}

TEST(Contacts, TriggerRidingAFallingBodyPassesAStaticBox) {
    testing_support::TestWorld tw(kStep);
    Box(Vector3(3, 4, 0), Vector3(2, 1, 2), "Shelf");
    auto ball = Ball(Vector3(0, 8, 0), 0.25f);
    auto sensorGo = GameObject::Create("Sensor");
    sensorGo->transform()->SetParent(ball->transform(), false);
    // Three units to the side puts the sensor above the shelf while the ball falls clear of it at
    // x = 0. A trigger reported to the ball can therefore come only from its child.
    sensorGo->transform()->SetLocalPosition(Vector3(3, 0, 0));
    auto sensor = sensorGo->AddComponent<SphereCollider>();
    sensor->SetRadius(0.3f);
    sensor->SetIsTrigger(true);
    auto ballLog = ball->owner()->AddComponent<ContactLog>();
    // Checked before the first step: the child's collider must already resolve to the rigidbody on
    // its parent.
    EXPECT_EQ(sensor->attachedRigidbody().Get(), ball.Get());
    tw.Step(100);
    ASSERT_LT(ball->position().y, 1.0f) << "the rider does not hold the body up";
    EXPECT_EQ(ballLog->triggerEnter, 1) << "the body hears its rider";
    EXPECT_EQ(ballLog->triggerExit, 1);
    EXPECT_EQ(ballLog->triggerOthers.front(), "Shelf");
    EXPECT_NEAR(sensor->bounds().center.x, 3.0f, 1e-3f);
    // The sensor has no body of its own, so its bounds must follow the falling ball: same height,
    // still 3 units to the side.
    EXPECT_NEAR(sensor->bounds().center.y, ball->position().y, 1e-3f);
}

TEST(Contacts, CollisionRecordDescribesTheOtherSide) {
    testing_support::TestWorld tw(kStep);
    // Floor returns the game object, whereas Ball returns the rigidbody and Box the collider. That
    // is why the ball's object is reached through owner() and the floor's is not.
    auto floor = Floor();
    floor->SetTag("Ground");
    floor->SetLayer(8);
    auto floorLog = floor->AddComponent<ContactLog>();
    auto ball = Ball(Vector3(0, 2, 0));
    auto ballLog = ball->owner()->AddComponent<ContactLog>();
    tw.Step(120);
    // ASSERT leaves the test on failure, which keeps front() below from being called on an empty
    // list.
    ASSERT_EQ(ballLog->collisionEnter, 1) << "one begin while it bounces to rest";
    ASSERT_EQ(floorLog->collisionEnter, 1);
    const Collision& seenByBall = ballLog->collisionEnters.front();
    EXPECT_EQ(seenByBall.gameObject.Get(), floor.Get());
    EXPECT_EQ(seenByBall.tag, "Ground");
    EXPECT_EQ(seenByBall.layer, 8);
    // The floor has no rigidbody, so the reference in the record is empty.
    EXPECT_FALSE(seenByBall.rigidbody);
    ASSERT_GT(seenByBall.contactCount(), 0);
    EXPECT_NEAR(seenByBall.GetContact(0).normal.y, 1.0f, 1e-3f) << "away from the floor";
    EXPECT_NEAR(seenByBall.GetContact(0).point.y, 0.0f, 0.05f);
    // It hit at about sqrt(2 g 1.5) m/s.
    EXPECT_NEAR(seenByBall.relativeVelocity.y, 5.4f, 0.3f);

    const Collision& seenByFloor = floorLog->collisionEnters.front();
    EXPECT_EQ(seenByFloor.rigidbody.Get(), ball.Get());
    EXPECT_EQ(seenByFloor.collider->owner(), ball->owner());
    // The same contact seen from the other side has its normal turned round, so each receiver gets
    // a normal pointing towards itself.
    EXPECT_NEAR(seenByFloor.GetContact(0).normal.y, -1.0f, 1e-3f);
    // The fall of 1.5 m takes about 0.55 s, or 28 steps, which leaves some 90 of the 120 for
    // stays.
    EXPECT_GT(ballLog->collisionStay, 50) << "resting keeps the contact";
    EXPECT_EQ(ballLog->collisionExit, 0);
}

TEST(Contacts, BodyReceiversHearTheirChildColliders) {
    testing_support::TestWorld tw(kStep);
    Floor();
    auto root = GameObject::Create("Crate");
    root->transform()->SetPosition(Vector3(0, 2, 0));
    root->AddComponent<Rigidbody>();
    auto rootLog = root->AddComponent<ContactLog>();
    auto foot = GameObject::Create("Foot");
    foot->transform()->SetParent(root->transform(), false);
    foot->transform()->SetLocalPosition(Vector3(0, -0.5f, 0));
    // The body's one collider sits on the child. Its landing must be told once to the collider's
    // object and once to the body's object, neither missed nor doubled.
    foot->AddComponent<BoxCollider>()->SetSize(Vector3(1, 0.2f, 1));
    auto footLog = foot->AddComponent<ContactLog>();
    tw.Step(100);
    EXPECT_EQ(rootLog->collisionEnter, 1);
    EXPECT_EQ(footLog->collisionEnter, 1);
}

// The receivers an object has are those it has at each step: one added mid
// contact hears from the next step on (one added by a hook, from the step
// after), one destroyed or marked for destruction hears no more, one on the
// body's object counts as well as the collider's own, and an object switched
// off hears nothing until it is on again.
TEST(Contacts, ReceiversAddedOrRemovedMidContactAreHeardFromTheNextStep) {
    testing_support::TestWorld tw(kStep);
    Floor();
    // Centre height equals radius, so the ball touches the floor from the start and the contact
    // begins within the first steps.
    auto ball = Ball(Vector3(0, 0.5f, 0), 0.5f);
    GameObject* go = ball->owner();
    auto first = go->AddComponent<ContactLog>();
    tw.Step(5);
    ASSERT_EQ(first->collisionEnter, 1);
    // Stays are compared with a saved count from here on, because the exact number after the first
    // five steps does not matter.
    const int stays = first->collisionStay;
    ASSERT_GT(stays, 0);

    auto second = go->AddComponent<ContactLog>();
    tw.Step(1);
    EXPECT_EQ(first->collisionStay, stays + 1);
    EXPECT_EQ(second->collisionStay, 1) << "added between steps";
    EXPECT_EQ(second->collisionEnter, 0) << "the contact began before it";

    // Lives outside the hook because the hook runs at each stay: the test on it makes the first
    // call add a receiver and later calls do nothing.
    Ref<ContactLog> third;
    first->onCollisionStay = [&] {
        if (!third) third = go->AddComponent<ContactLog>();
    };
    tw.Step(1);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->collisionStay, 0) << "added while the step's contacts were told";
    tw.Step(1);
    EXPECT_EQ(third->collisionStay, 1);

    // The first destroys the second at once from its hook: the second, later
    // on the object, hears nothing of that contact.
    first->onCollisionStay = [&] {
        if (second) DestroyImmediate(second);
    };
    // The count is 1 here. It must grow by one per step whatever happens to the other receivers: 2
    // after the second is destroyed, 3 a step later, 6 after the three steps that follow
    // Destroy(first).
    const int thirdStays = third->collisionStay;
    tw.Step(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(third->collisionStay, thirdStays + 1);
    first->onCollisionStay = nullptr;
    tw.Step(1);
    EXPECT_EQ(third->collisionStay, thirdStays + 2);

    // Asked to go, the first hears no more contacts, also in the step that
    // comes before the end of the frame takes it away.
    int heardAfterDestroy = 0;
    first->onCollisionStay = [&] { ++heardAfterDestroy; };
    Destroy(first);
    tw.Step(3);
    EXPECT_FALSE(first);
    EXPECT_EQ(heardAfterDestroy, 0);
    EXPECT_EQ(third->collisionStay, thirdStays + 5);

    go->SetActive(false);
    const int offStays = third->collisionStay;
    tw.Step(2);
    EXPECT_EQ(third->collisionStay, offStays) << "nothing while switched off";
    go->SetActive(true);
    tw.Step(3);
    // The third log joined mid contact and had no begin until now, so this 1 comes wholly from
    // switching the object on again.
    EXPECT_EQ(third->collisionEnter, 1) << "the contact begins again";
    EXPECT_GT(third->collisionStay, offStays);
}

TEST(Contacts, IgnoredLayersPassThroughEachOther) {
    testing_support::TestWorld tw(kStep);
    auto floor = Floor();
    floor->SetLayer(9);
    auto ball = Ball(Vector3(0, 1, 0));
    ball->owner()->SetLayer(10);
    auto log = ball->owner()->AddComponent<ContactLog>();
    Physics::IgnoreLayerCollision(9, 10);
    // Asked with the layers swapped, since the setting belongs to the pair and not to an order.
    // The next check shows that a layer named in a pair still collides with itself.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 9));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 9));
    // In 0.8 s the ball falls about 3 m, from y = 1 to about -2, well below where the floor would
    // have held it.
    tw.Step(40);
    EXPECT_LT(ball->position().y, -1.0f);
    EXPECT_EQ(log->collisionEnter, 0);

    // Restored, and per collider inside a compound body: one child ignores the floor.
    Physics::IgnoreLayerCollision(9, 10, false);
    auto body = GameObject::Create("Pair");
    body->transform()->SetPosition(Vector3(0, 2, 0));
    // The solid child is 2 units off to one side and carries the whole body, so without frozen
    // rotation the pair would tip over and the heights below would not hold.
    body->AddComponent<Rigidbody>()->SetFreezeRotation(true);
    auto ghost = GameObject::Create("Ghost");
    ghost->transform()->SetParent(body->transform(), false);
    ghost->transform()->SetLocalPosition(Vector3(0, -1, 0));
    ghost->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f, 0.5f, 0.5f));
    ghost->SetLayer(10);
    auto solid = GameObject::Create("Solid");
    solid->transform()->SetParent(body->transform(), false);
    solid->transform()->SetLocalPosition(Vector3(2, 0, 0));
    solid->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f, 0.5f, 0.5f));
    Physics::IgnoreLayerCollision(9, 10);
    tw.Step(150);
    // The solid child rests on the floor; the ghost hangs below it, through the floor.
    EXPECT_NEAR(solid->transform()->position().y, 0.25f, 0.05f);
    EXPECT_LT(ghost->transform()->position().y, 0.0f);

    // A body that detects no collisions falls through everything, until it does again.
    auto phantom = Ball(Vector3(5, 0.6f, 0), 0.5f, "Phantom");
    phantom->SetDetectCollisions(false);
    tw.Step(20);
    EXPECT_LT(phantom->position().y, 0.0f);
    phantom->SetDetectCollisions(true);
    phantom->SetPosition(Vector3(5, 2, 0));
    // The phantom has been falling for 0.4 s and would otherwise keep that speed of about 4 m/s
    // from its new position.
    phantom->SetVelocity(Vector3(0.0f));
    tw.Step(80);
    EXPECT_NEAR(phantom->position().y, 0.5f, 0.03f);
}

TEST(Contacts, DestroyingABodyMidContactIsSafe) {
    testing_support::TestWorld tw(kStep);
    auto floor = Floor();
    auto floorLog = floor->AddComponent<ContactLog>();
    auto doomed = Ball(Vector3(0, 0.5f, 0), 0.5f, "Doomed");
    auto doomedLog = doomed->owner()->AddComponent<ContactLog>();
    auto instant = Ball(Vector3(3, 0.5f, 0), 0.5f, "Instant");
    tw.Step(5);
    ASSERT_EQ(floorLog->collisionEnter, 2);
    // One destroys itself from its own contact hook, the other goes at once.
    doomedLog->onCollisionStay = [&] { Destroy(doomed->owner()); };
    DestroyImmediate(instant->owner());
    tw.Step(10);
    EXPECT_FALSE(doomed);
    EXPECT_EQ(floorLog->collisionExit, 0) << "no end is told for a destroyed side";
    // Both balls are gone, so the floor's stay count must stand still from here.
    int stays = floorLog->collisionStay;
    tw.Step(5);
    EXPECT_EQ(floorLog->collisionStay, stays);

    // A rigidbody destroyed under its resting collider: the collider turns static.
    auto crate = Ball(Vector3(6, 0.5f, 0), 0.5f, "Crate");
    tw.Step(5);
    // Ball returned the rigidbody, so this removes that component alone; the object and its sphere
    // collider remain.
    DestroyImmediate(crate);
    tw.Step(5);
    RaycastHit hit;
    // The ray comes down at x = 6 and meets the sphere's top at y = 1 before the floor at 0, so a
    // hit named Crate proves the collider is still in the world.
    ASSERT_TRUE(Physics::Raycast(Vector3(6, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->owner()->name(), "Crate");
    EXPECT_FALSE(hit.rigidbody);
}

TEST(Contacts, SwitchedOffColliderEndsItsContacts) {
    testing_support::TestWorld tw(kStep);
    auto zone = Box(Vector3(0.0f), Vector3(2, 2, 2), "Zone");
    zone->SetIsTrigger(true);
    auto ball = Ball(Vector3(0.0f));
    // Without gravity the ball stays inside the zone throughout, so each begin or end comes from
    // switching the zone: first its collider, then its whole object.
    ball->SetUseGravity(false);
    auto log = ball->owner()->AddComponent<ContactLog>();
    tw.Step(3);
    ASSERT_EQ(log->triggerEnter, 1);
    zone->SetEnabled(false);
    tw.Step(3);
    EXPECT_EQ(log->triggerExit, 1);
    zone->SetEnabled(true);
    tw.Step(3);
    EXPECT_EQ(log->triggerEnter, 2);
    zone->owner()->SetActive(false);
    tw.Step(3);
    EXPECT_EQ(log->triggerExit, 2);
}

TEST(Contacts, MaterialsDecideTheBounce) {
    struct Case {
        float ballBounce, floorBounce;
        PhysicMaterialCombine mode;
        bool bounces;
    };
    // Only the ball's mode is set. With bounciness 1 and 0, averaging gives 0.5, and a drop of 2.5
    // m rebounds 0.25 * 2.5 = 0.625 m, lifting the centre to about 1.1, just over the limit of
    // 1.0. Minimum gives 0 and leaves it near 0.5.
    for (Case c : {Case{1, 0, PhysicMaterialCombine::Average, true}, Case{1, 0, PhysicMaterialCombine::Minimum, false},
                   Case{1, 0, PhysicMaterialCombine::Maximum, true}, Case{0, 0, PhysicMaterialCombine::Maximum, false}}) {
        testing_support::TestWorld tw(kStep);
        auto floor = Floor();
        auto floorMat = std::make_shared<PhysicMaterial>();
        floorMat->bounciness = c.floorBounce;
        floor->GetComponent<BoxCollider>()->SetSharedMaterial(floorMat);
        auto ball = Ball(Vector3(0, 3, 0));
        auto mat = ball->owner()->GetComponent<SphereCollider>()->material();
        mat->bounciness = c.ballBounce;
        mat->bounceCombine = c.mode;
        float highest = 0;
        bool landed = false;
        for (int i = 0; i < 150; ++i) {
            tw.Step();
            float y = ball->position().y;
            if (y < 0.6f) landed = true;
            // Heights count only after landing, or the start at y = 3 would pass for a bounce. A
            // ball that never lands leaves the peak at 0.
            if (landed) highest = std::max(highest, y);
        }
        EXPECT_EQ(highest > 1.0f, c.bounces) << c.ballBounce << " / " << c.floorBounce << " mode "
                                             << static_cast<int>(c.mode) << " rose to " << highest;
    }
}

TEST(PhysicMaterial, CombineModes) {
    struct Case {
        PhysicMaterialCombine a, b;
        float expected;
    };
    using M = PhysicMaterialCombine;
    // When the two modes differ one of them wins: Minimum and Multiply over Average, Maximum over
    // Minimum. For 0.2 and 0.6 that gives a mean of 0.4, a minimum of 0.2, a product of 0.12 and a
    // maximum of 0.6.
    for (Case c : {Case{M::Average, M::Average, 0.4f}, Case{M::Minimum, M::Average, 0.2f},
                   Case{M::Average, M::Multiply, 0.12f}, Case{M::Maximum, M::Minimum, 0.6f}}) {
        EXPECT_NEAR(PhysicMaterial::Combine(0.2f, c.a, 0.6f, c.b), c.expected, 1e-6f);
    }
}

// Static colliders left alone rest (the step passes them by); whatever game
// code then does to one through its object still reaches the physics world:
// moved itself or through its parent, switched off and on, moved to a layer
// that ignores the other.
TEST(Contacts, RestingStaticColliderFollowsWhatIsDoneToItsObject) {
    testing_support::TestWorld tw(kStep);
    auto holder = GameObject::Create("Holder");
    auto wall = Box(Vector3(3, 0, 0), Vector3(1, 1, 1), "Wall");
    wall->owner()->transform()->SetParent(holder->transform());
    auto go = GameObject::Create("Sensor");
    go->AddComponent<SphereCollider>()->SetIsTrigger(true);
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto log = go->AddComponent<ContactLog>();
    // Gives the wall time to come to rest before the first case, so that case too acts on a
    // resting collider.
    tw.Step(10);
    ASSERT_EQ(log->triggerEnter, 0);

    struct Case {
        const char* what;
        std::function<void()> act;
        int enters, exits;
    };
    // The cases share one world and run in order, each starting from the state the last one left.
    // The numbers are running totals: 2, 1 after switching on again means a second begin and still
    // one end.
    const Case cases[] = {
        {"moved onto the sensor", [&] { wall->owner()->transform()->SetPosition(Vector3(0, 0, 0)); }, 1, 0},
        {"switched off", [&] { wall->owner()->SetActive(false); }, 1, 1},
        {"switched on again", [&] { wall->owner()->SetActive(true); }, 2, 1},
        {"carried away by its parent", [&] { holder->transform()->SetPosition(Vector3(0, 0, 5)); }, 2, 2},
        {"carried back", [&] { holder->transform()->SetPosition(Vector3(0, 0, 0)); }, 3, 2},
        {"put on a layer the sensor's ignores", [&] { wall->owner()->SetLayer(9); }, 3, 3},
    };
    // Has no effect on the wall until the last case moves it to layer 9; the sensor stays on layer
    // 0.
    Physics::IgnoreLayerCollision(0, 9, true);
    for (const Case& c : cases) {
        c.act();
        // Long enough for every collider that was touched to fall back to rest.
        tw.Step(10);
        EXPECT_EQ(log->triggerEnter, c.enters) << c.what;
        EXPECT_EQ(log->triggerExit, c.exits) << c.what;
    }
    EXPECT_NEAR(wall->bounds().center.x, 0.0f, 1e-4f);
    // Only EXPECT checks lie between setting the pair and this line, so a failed check cannot
    // leave the test before the layers collide again.
    Physics::IgnoreLayerCollision(0, 9, false);
}
