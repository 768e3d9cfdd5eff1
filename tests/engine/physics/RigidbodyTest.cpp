/*
 * Drives 3D rigid bodies through falling, forces, drag, sleeping, kinematic moves, interpolation
 * and joints, and compares them with values worked out by hand. The usual path is to build
 * objects, set body properties, run steps through TestWorld and then read the pose from both the
 * body and its transform, which may differ while a pose is interpolated. Moves and forces are
 * requests that the next step carries out. Gravity and automatic simulation are static settings on
 * Physics.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestKit.h"
#include "tests/support/TestWorld.h"
#include "engine/core/internal/WorldInternals.h"
#include "engine/core/Time.h"
#include "engine/math/Quat.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"

using namespace engine;
using namespace physics_test;

namespace {
// One frame is one physics step, so frame counts are step counts.
constexpr float kStep = 0.02f;

// The tolerance applies to each axis on its own, not to the distance between the two points.
void ExpectNear(const Vector3& a, const Vector3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
} // namespace

TEST(Rigidbody, DroppedSphereComesToRestOnTheBoxAndFallsAsleep) {
    testing_support::TestWorld tw(kStep);
    Floor(0.0f);
    auto ball = Ball(Vector3(0.3f, 3, -0.2f));
    tw.Step(10);
    EXPECT_LT(ball->transform()->position().y, 3.0f) << "it falls";
    // Allows up to 600 steps, 12 simulated seconds, and stops as soon as the ball sleeps, so the
    // test does not depend on the exact step.
    EXPECT_TRUE(tw.StepUntil([&] { return ball->IsSleeping(); }, 600));
    Vector3 p = ball->transform()->position();
    // The floor's surface is at 0 and the radius is 0.5, so the centre rests at 0.5. The x check
    // shows that a straight drop did not drift sideways.
    EXPECT_NEAR(p.y, 0.5f, 0.03f);
    EXPECT_NEAR(p.x, 0.3f, 0.01f);
    EXPECT_NEAR(glm::length(ball->velocity()), 0.0f, 0.05f);
    ExpectNear(ball->position(), p, 1e-4f);
}

TEST(Rigidbody, KinematicMovePositionReachesItsTargetInOneStepAndPushes) {
    testing_support::TestWorld tw(kStep);
    auto go = GameObject::Create("Paddle");
    go->AddComponent<BoxCollider>()->SetSize(Vector3(1, 1, 1));
    auto body = go->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    tw.Step();

    Quaternion turned = AngleAxis(30, Vector3(0, 1, 0));
    // Both calls only set a target. The pose is still the old one until the step below sweeps the
    // body there, covering 2 units in 0.02 s, which is the speed of 100 checked afterwards.
    body->MovePosition(Vector3(2, 0, 0));
    body->MoveRotation(turned);
    ExpectNear(go->transform()->position(), Vector3(0.0f), 1e-6f); // not before the step
    tw.Step();
    ExpectNear(go->transform()->position(), Vector3(2, 0, 0), 1e-5f);
    ExpectNear(body->position(), Vector3(2, 0, 0), 1e-5f);
    EXPECT_NEAR(QuatAngle(go->transform()->rotation(), turned), 0.0f, 0.05f);
    // Moved bodies report the speed of the sweep.
    ExpectNear(body->velocity(), Vector3(2.0f / kStep, 0, 0), 1e-2f);

    // Sweeping into a free ball pushes it along.
    Physics::gravity = Vector3(0.0f);
    // The paddle is still turned by 30 degrees, so its corner reaches x = 2.68, just short of the
    // ball's near side at 2.7. Contact therefore starts with the sweep and not with an overlap.
    auto ball = Ball(Vector3(3.2f, 0, 0), 0.5f);
    tw.Step();
    for (int i = 1; i <= 10; ++i) {
        // Steps of 0.1 in 0.02 s sweep the paddle at 5 units per second, and the ball must take up
        // part of that speed.
        body->MovePosition(Vector3(2 + 0.1f * i, 0, 0));
        tw.Step();
    }
    EXPECT_GT(ball->transform()->position().x, 3.3f);
    EXPECT_GT(ball->velocity().x, 0.5f);
}

TEST(Rigidbody, KinematicBodyFollowsItsMovedTransformAndParent) {
    testing_support::TestWorld tw(kStep);
    auto parent = GameObject::Create("Arm");
    auto child = GameObject::Create("Hand");
    child->transform()->SetParent(parent->transform(), false);
    child->transform()->SetLocalPosition(Vector3(0, 0, 1));
    child->AddComponent<SphereCollider>();
    auto hand = child->AddComponent<Rigidbody>();
    hand->SetIsKinematic(true);
    tw.Step();
    // Only the parent's transform is moved, with no call on the body. At the next step the
    // kinematic body must pick up its new world position, (5, 0, 0) + (0, 0, 1).
    parent->transform()->SetPosition(Vector3(5, 0, 0));
    tw.Step();
    ExpectNear(hand->position(), Vector3(5, 0, 1), 1e-5f);
    RaycastHit hit;
    // The ray proves that the collider moved in the physics world too, and not just the reported
    // position.
    EXPECT_TRUE(Physics::Raycast(Vector3(5, 5, 1), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.rigidbody.Get(), hand.Get());
}

TEST(Rigidbody, KinematicChildRidesAlongWithItsMovedParentBodyUnlessMovedItself) {
    struct Case {
        const char* name;
        RigidbodyInterpolation interpolation;
    };
    // Both modes run, because an interpolated tray shows a pose one step behind and the board must
    // not take that lag as a move.
    for (const Case& c : {Case{"plain", RigidbodyInterpolation::None},
                          Case{"interpolated", RigidbodyInterpolation::Interpolate}}) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw(kStep);
        auto tray = GameObject::Create("Tray");
        tray->AddComponent<BoxCollider>()->SetIsTrigger(true);
        auto trayBody = tray->AddComponent<Rigidbody>();
        trayBody->SetIsKinematic(true);
        trayBody->SetInterpolation(c.interpolation);
        auto board = GameObject::Create("Board");
        board->transform()->SetParent(tray->transform(), false);
        board->transform()->SetLocalPosition(Vector3(0, 1, 0));
        board->AddComponent<BoxCollider>();
        auto boardBody = board->AddComponent<Rigidbody>();
        boardBody->SetIsKinematic(true);
        boardBody->SetInterpolation(c.interpolation);
        tw.Step();
        // The tray glides away over several steps; the board keeps its place on it.
        for (int i = 1; i <= 10; ++i) {
            trayBody->MovePosition(Vector3(0.5f * i, 0, 0));
            tw.Step();
        }
        // With interpolation the shown pose trails by a step. One step without a move lets it
        // reach x = 5, so both cases can share the same expected values.
        tw.Step();
        ExpectNear(board->transform()->position(), Vector3(5, 1, 0), 1e-4f);
        // The unchanged local position shows that the board was carried along and did not slide on
        // the tray.
        ExpectNear(board->transform()->localPosition(), Vector3(0, 1, 0), 1e-4f);
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast(Vector3(5, 5, 0), Vector3(0, -1, 0), hit));
        EXPECT_EQ(hit.rigidbody.Get(), boardBody.Get());
        // A move of its own still wins while the tray also moves.
        trayBody->MovePosition(Vector3(6, 0, 0));
        // The target is in world space: the board ends at (0, 3, 0) although its parent goes to x
        // = 6. The second step again gives the interpolated transforms time to catch up.
        boardBody->MovePosition(Vector3(0, 3, 0));
        tw.Step(2);
        ExpectNear(board->transform()->position(), Vector3(0, 3, 0), 1e-4f);
    }
}

TEST(Rigidbody, DragDividesTheVelocityEveryStep) {
    struct Case {
        float drag;
        int steps;
    };
    // The cases cover no drag, mild and strong drag over one step, and repeated division over ten
    // steps.
    for (Case c : {Case{0.0f, 1}, Case{1.0f, 1}, Case{5.0f, 1}, Case{2.0f, 10}}) {
        testing_support::TestWorld tw(kStep);
        auto ball = Ball(Vector3(0.0f));
        ball->SetUseGravity(false);
        ball->SetDrag(c.drag);
        ball->SetAngularDrag(c.drag);
        ball->SetVelocity(Vector3(10, 0, 0));
        ball->SetAngularVelocity(Vector3(0, 4, 0));
        tw.Step(c.steps);
        // Each step divides the velocity by 1 + drag * dt. Drag 5 gives 10 / 1.1 = 9.09 after one
        // step; drag 2 gives 10 / 1.04^10 = 6.76 after ten.
        float factor = std::pow(1.0f / (1.0f + c.drag * kStep), static_cast<float>(c.steps));
        EXPECT_NEAR(ball->velocity().x, 10.0f * factor, 1e-3f) << "drag " << c.drag;
        EXPECT_NEAR(ball->angularVelocity().y, 4.0f * factor, 1e-3f) << "drag " << c.drag;
    }
}

TEST(Rigidbody, ForceModesChangeVelocityByTheirRules) {
    struct Case {
        ForceMode mode;
        float expected; // x velocity after one step for 4 units on a 2 kg body
    };
    // With 4 units, 2 kg and 0.02 s the results are 0.04, 0.08, 2 and 4: Force and Impulse divide
    // by the mass, Force and Acceleration multiply by the step.
    for (Case c : {Case{ForceMode::Force, 4.0f / 2.0f * kStep}, Case{ForceMode::Acceleration, 4.0f * kStep},
                   Case{ForceMode::Impulse, 4.0f / 2.0f}, Case{ForceMode::VelocityChange, 4.0f}}) {
        testing_support::TestWorld tw(kStep);
        auto ball = Ball(Vector3(0.0f));
        ball->SetUseGravity(false);
        ball->SetMass(2.0f);
        tw.Step();
        ball->AddForce(Vector3(4, 0, 0), c.mode);
        tw.Step();
        EXPECT_NEAR(ball->velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
        // A second step without a new call must leave the speed alone; a force that was not
        // cleared would double it.
        tw.Step();
        EXPECT_NEAR(ball->velocity().x, c.expected, 1e-4f) << "forces last one step only";
    }
}

TEST(Rigidbody, ForceAtAPointAlsoTurnsTheBody) {
    testing_support::TestWorld tw(kStep);
    auto ball = Ball(Vector3(0.0f), 1.0f); // solid sphere: inertia 2/5 m r^2 = 0.4
    ball->SetUseGravity(false);
    // The default angular drag of 0.05 would divide the expected 5 by 1.001 and give 4.995, which
    // is outside the tolerance.
    ball->SetAngularDrag(0);
    ball->SetMaxAngularVelocity(100);
    tw.Step();
    // The impulse acts one unit above the centre. The 1 kg body still gains the full linear speed
    // of 2, and the offset adds spin on top.
    ball->AddForceAtPosition(Vector3(2, 0, 0), Vector3(0, 1, 0), ForceMode::Impulse);
    tw.Step();
    ExpectNear(ball->velocity(), Vector3(2, 0, 0), 1e-4f);
    // (0, 1, 0) x (2, 0, 0) = (0, 0, -2), over an inertia of 0.4.
    ExpectNear(ball->angularVelocity(), Vector3(0, 0, -5), 1e-3f);
}

TEST(Rigidbody, GravitySwitchAndFrozenAxes) {
    testing_support::TestWorld tw(kStep);
    auto falling = Ball(Vector3(0, 10, 0), 0.5f, "Falling");
    auto floating = Ball(Vector3(5, 10, 0), 0.5f, "Floating");
    floating->SetUseGravity(false);
    auto pinned = Ball(Vector3(10, 10, 0), 0.5f, "Pinned");
    // Only the height and the turning are frozen. The spin set below must be cancelled by the
    // constraint even though it is assigned afterwards.
    pinned->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    pinned->SetAngularVelocity(Vector3(0, 3, 0));
    tw.Step(50);
    // One second of free fall, integrated step by step.
    EXPECT_NEAR(falling->velocity().y, -9.81f, 1e-3f);
    // Speed changes before position in each step, which gives 10 - 4.905 * 1.02 = 4.997 instead of
    // the 5.095 of the continuous formula.
    EXPECT_NEAR(falling->position().y, 10.0f - 0.5f * 9.81f * (1.0f + kStep), 0.02f);
    EXPECT_FLOAT_EQ(floating->position().y, 10.0f);
    EXPECT_NEAR(pinned->position().y, 10.0f, 1e-4f);
    EXPECT_NEAR(glm::length(pinned->angularVelocity()), 0.0f, 1e-4f);
}

TEST(Rigidbody, AngularVelocityIsClampedToTheMaximum) {
    testing_support::TestWorld tw(kStep);
    auto ball = Ball(Vector3(0.0f));
    ball->SetUseGravity(false);
    ball->SetAngularVelocity(Vector3(-360, 0, -360));
    // The requested vector is about 509 long. It is cut to the default limit of 7 as soon as it is
    // set, before a step runs.
    EXPECT_NEAR(glm::length(ball->angularVelocity()), 7.0f, 1e-4f);
    // The limit has to be raised before the new velocity is set, because the setter clamps at
    // once.
    ball->SetMaxAngularVelocity(50);
    ball->SetAngularVelocity(Vector3(0, 40, 0));
    tw.Step();
    // Only the default angular drag of 0.05 is left to act, so 40 becomes 40 / 1.001 = 39.96.
    EXPECT_NEAR(ball->angularVelocity().y, 40.0f * (1.0f / (1.0f + 0.05f * kStep)), 1e-3f);
}

TEST(Rigidbody, SwitchingKinematicAtRunTime) {
    testing_support::TestWorld tw(kStep);
    auto ball = Ball(Vector3(0, 5, 0));
    ball->SetIsKinematic(true);
    tw.Step(20);
    EXPECT_FLOAT_EQ(ball->position().y, 5.0f) << "kinematic bodies ignore gravity";
    // Given while the body is kinematic, this must be dropped and not saved up. If it were applied
    // on release, the ball would shoot upwards and fail the check for less than 4.9.
    ball->AddForce(Vector3(0, 100, 0), ForceMode::VelocityChange);
    tw.Step();
    EXPECT_FLOAT_EQ(ball->position().y, 5.0f) << "and forces";
    ball->SetIsKinematic(false);
    tw.Step(10);
    // Ten steps of free fall cover about 0.22, bringing the ball to roughly 4.78 at a speed near
    // -1.96.
    EXPECT_LT(ball->position().y, 4.9f);
    EXPECT_LT(ball->velocity().y, -0.5f);
    ball->SetIsKinematic(true);
    tw.Step();
    // The height is read after one step as a kinematic body, and from then on it must not change
    // at all.
    float y = ball->position().y;
    tw.Step(5);
    EXPECT_FLOAT_EQ(ball->position().y, y);
}

TEST(Rigidbody, TransformShowsTheInterpolatedPoseBetweenSteps) {
    // Frames of 0.03 s against steps of 0.02 s leave part of a step over most frames.
    testing_support::TestWorld tw(0.03f);
    auto smooth = Ball(Vector3(0.0f), 0.5f, "Smooth");
    auto plain = Ball(Vector3(0, 0, 5), 0.5f, "Plain");
    // Both balls move alike and are 5 apart in z, so they never touch and the plain one serves as
    // the reference for the interpolated one.
    for (auto& b : {smooth, plain}) {
        b->SetUseGravity(false);
        b->SetVelocity(Vector3(1, 0, 0));
    }
    smooth->SetInterpolation(RigidbodyInterpolation::Interpolate);
    // Seven frames make 0.21 s, which is ten steps and about half of the next.
    tw.Step(7);
    float alpha = static_cast<float>(WorldInternals::time().accumulator / WorldInternals::time().fixedDeltaTime);
    // Makes sure that part of a step really is left over, since the test is about the pose between
    // two steps.
    ASSERT_GT(alpha, 0.05f);
    float simulated = smooth->position().x;
    EXPECT_NEAR(plain->transform()->position().x, simulated, 1e-5f);
    // The shown pose lies between the last two steps and trails the newest by 1 - alpha of a step.
    // At alpha 0.5 and speed 1 that is 0.01 behind.
    EXPECT_NEAR(smooth->transform()->position().x, simulated - (1 - alpha) * kStep * 1.0f, 1e-4f);
    // The shown pose is not mistaken for a teleport at the next step.
    tw.Step();
    // If the trailing pose were read back as a moved transform, this ball would lose distance and
    // fall behind the plain one.
    EXPECT_NEAR(smooth->position().x, plain->position().x, 1e-5f);
}

TEST(Rigidbody, MovingTheTransformTeleportsADynamicBody) {
    testing_support::TestWorld tw(kStep);
    auto ball = Ball(Vector3(0, 1, 0));
    ball->SetUseGravity(false);
    ball->SetVelocity(Vector3(0, 0, 1));
    tw.Step();
    // The z of 0.02 gained in the first step is replaced too. The next step starts from z = 0 and
    // moves on by one step's travel, which is the expected kStep.
    ball->transform()->SetPosition(Vector3(7, 1, 0));
    EXPECT_EQ(ball->position(), Vector3(7, 1, 0)) << "a pending move reads back at once";
    tw.Step();
    ExpectNear(ball->position(), Vector3(7, 1, kStep), 1e-4f);
    EXPECT_NEAR(ball->velocity().z, 1.0f, 1e-4f) << "velocity survives a teleport";
}

TEST(Rigidbody, SleepAndWakeUp) {
    testing_support::TestWorld tw(kStep);
    Floor();
    auto ball = Ball(Vector3(0, 0.5f, 0));
    ASSERT_TRUE(tw.StepUntil([&] { return ball->IsSleeping(); }, 300));
    ball->WakeUp();
    EXPECT_FALSE(ball->IsSleeping());
    // The ball leaves at 5 units per second and is near 0.94 after five steps, well above the 0.6
    // that is asked for.
    ball->AddForce(Vector3(0, 5, 0), ForceMode::VelocityChange);
    tw.Step(5);
    EXPECT_GT(ball->position().y, 0.6f);
    auto flying = Ball(Vector3(5, 10, 0), 0.5f, "Flying");
    tw.Step();
    // Put to sleep in mid-air, the ball must ignore gravity. It had fallen only about 0.004 in its
    // one step, within the tolerance below.
    flying->Sleep();
    EXPECT_TRUE(flying->IsSleeping());
    tw.Step(10);
    EXPECT_NEAR(flying->position().y, 10.0f, 0.01f);
}

TEST(Rigidbody, CentreOfMassComesFromTheCollidersUntilSet) {
    testing_support::TestWorld tw(kStep);
    auto go = GameObject::Create("Lopsided");
    // The collider is shifted from the object's origin, so a centre of mass taken from the origin
    // would be told apart from one taken from the shape.
    go->AddComponent<SphereCollider>()->SetCenter(Vector3(1, 0, 0));
    auto body = go->AddComponent<Rigidbody>();
    tw.Step();
    ExpectNear(body->centerOfMass(), Vector3(1, 0, 0), 1e-5f);
    // A value set by hand replaces the derived one and reads back at once, before a step.
    body->SetCenterOfMass(Vector3(0, -1, 0));
    ExpectNear(body->centerOfMass(), Vector3(0, -1, 0), 1e-6f);
    tw.Step();
    // Gravity pulls at the centre of mass and causes no turning, so the world position is the
    // body's position plus the unrotated offset.
    ExpectNear(body->worldCenterOfMass(), body->position() + Vector3(0, -1, 0), 1e-4f);
    body->ResetCenterOfMass();
    tw.Step();
    ExpectNear(body->centerOfMass(), Vector3(1, 0, 0), 1e-5f);
}

TEST(Rigidbody, ManualSteppingWithAutomaticSimulationOff) {
    testing_support::TestWorld tw(kStep);
    auto ball = Ball(Vector3(0, 10, 0));
    Physics::autoSimulation = false;
    // Frames still pass here, but the ball stays put because physics now advances only through
    // Simulate.
    tw.Step(10);
    EXPECT_FLOAT_EQ(ball->position().y, 10.0f);
    // Fifty calls of one fixed step each are one second of fall, ending at the same speed as
    // automatic stepping does. The transform is then read without a frame in between.
    for (int i = 0; i < 50; ++i) Physics::Simulate(Time::fixedDeltaTime());
    EXPECT_NEAR(ball->velocity().y, -9.81f, 1e-3f);
    EXPECT_LT(ball->transform()->position().y, 6.0f) << "the pose is written back by Simulate";
    // Clearing the log first ties the message below to the zero-length step.
    tw.log.Clear();
    Physics::Simulate(0.0f);
    EXPECT_TRUE(tw.log.Contains("Physics.Simulate needs a positive step"));
    // Static, so it is switched back on before the test ends.
    Physics::autoSimulation = true;
}

TEST(Rigidbody, HingedBodyHangsFromAnotherAndCanBeReconnected) {
    testing_support::TestWorld tw(kStep);
    auto hookGo = GameObject::Create("Hook");
    hookGo->transform()->SetPosition(Vector3(0, 5, 0));
    hookGo->AddComponent<SphereCollider>()->SetRadius(0.2f);
    auto hook = hookGo->AddComponent<Rigidbody>();
    hook->SetIsKinematic(true);

    auto weight = Ball(Vector3(0, 4, 0), 0.3f, "Weight");
    auto joint = weight->owner()->AddComponent<HingeJoint>();
    // In the weight's own space this point is one unit up, exactly where the hook is, so the joint
    // starts without strain. The radii of 0.2 and 0.3 leave the two spheres apart.
    joint->SetAnchor(Vector3(0, 1, 0));
    joint->SetAxis(Vector3(0, 0, 1));
    joint->SetConnectedBody(hook);
    weight->SetVelocity(Vector3(2, 0, 0));
    tw.Step(100);
    EXPECT_TRUE(joint->isLinked());
    // The distance to the hook stays at 1 however far the weight swings, so it can be checked
    // without knowing the angle.
    float reach = glm::length(weight->position() - hook->position());
    EXPECT_NEAR(reach, 1.0f, 0.02f) << "it swings on the hinge, at the rope's length";

    // Rebuilding the hook's body: the joint goes slack until it is given the new one.
    DestroyImmediate(hook);
    tw.Step(5);
    EXPECT_FALSE(joint->isLinked());
    float dropped = weight->position().y;
    EXPECT_LT(dropped, 4.0f);
    auto rebuilt = hookGo->AddComponent<Rigidbody>();
    rebuilt->SetIsKinematic(true);
    joint->SetConnectedBody(rebuilt);
    // Taken right after reconnecting and before a step, because the joint must hold the distance
    // found at that moment and not pull the weight back to 1.
    float gap = glm::length(weight->position() - hookGo->transform()->position());
    tw.Step(100);
    EXPECT_TRUE(joint->isLinked());
    EXPECT_NEAR(glm::length(weight->position() - rebuilt->position()), gap, 0.05f) << "held at the new length";
}

TEST(Rigidbody, FixedJointHoldsAndBreaksUnderForce) {
    testing_support::TestWorld tw(kStep);
    auto anchorBody = Ball(Vector3(0, 5, 0), 0.3f, "Anchor");
    // Being kinematic, the anchor neither falls nor gives way, so the whole load goes through the
    // joint.
    anchorBody->SetIsKinematic(true);
    auto weight = Ball(Vector3(1, 5, 0), 0.3f, "Weight");
    auto log = weight->owner()->AddComponent<ContactLog>();
    auto joint = weight->owner()->AddComponent<FixedJoint>();
    joint->SetConnectedBody(anchorBody);
    // Holding a 1 kg body takes about 10 units of force, far below this limit, so gravity alone
    // must not break the joint.
    joint->SetBreakForce(500);
    tw.Step(50);
    EXPECT_NEAR(weight->position().y, 5.0f, 0.05f) << "held against gravity";
    EXPECT_EQ(log->jointBreaks, 0);
    // Stopping this impulse within one step of 0.02 s would need 5000 / 0.02 = 250000, far beyond
    // the break force.
    weight->AddForce(Vector3(0, -5000, 0), ForceMode::Impulse);
    tw.Step(2);
    // The count is exactly one: the break is reported once to the log on the weight, which also
    // owns the joint.
    EXPECT_EQ(log->jointBreaks, 1);
    EXPECT_FALSE(joint) << "a broken joint is destroyed";
    tw.Step(20);
    EXPECT_LT(weight->position().y, 4.0f);
}

// The step walks only the objects that can move, and Bullet refills the place
// of every object that leaves with its last one: bodies that come and go, or
// change their kind, among static colliders that come and go, must all still
// be simulated, land and fall asleep, and a kinematic body must still push.
TEST(Rigidbody, BodiesStaySimulatedAsObjectsAroundThemComeAndGo) {
    testing_support::TestWorld tw(kStep);
    std::vector<Ref<BoxCollider>> rocks;
    // The rocks are created before the other objects and stand far from the balls, so they affect
    // the order of objects in the world but never touch anything that is measured.
    for (int i = 0; i < 4; ++i) rocks.push_back(Box(Vector3(50.0f + 3.0f * i, 0, 50), Vector3(1, 1, 1), "Rock"));
    Floor(0.0f);
    auto plain = Ball(Vector3(-4, 2, 0), 0.5f, "Plain");
    auto switched = Ball(Vector3(0, 2, 0), 0.5f, "Switched");
    // Starts as kinematic and is released two steps later, so it changes kind while it is already
    // part of the world.
    switched->SetIsKinematic(true);
    auto revived = Ball(Vector3(4, 2, 0), 0.5f, "Revived");
    auto gone = Ball(Vector3(8, 2, 0), 0.5f, "Gone");
    tw.Step(2);
    Destroy(gone->owner());
    switched->SetIsKinematic(false);
    // Inactive for one step and then active again, so the body leaves the world and comes back
    // without being destroyed.
    revived->owner()->SetActive(false);
    tw.Step();
    revived->owner()->SetActive(true);
    // The rocks before them leave, so the bodies move to the rocks' places.
    for (auto& rock : rocks) Destroy(rock->owner());
    rocks.clear();
    tw.Step();
    // Adds a static object after the removals, so the order changes once more before the balls are
    // checked.
    rocks.push_back(Box(Vector3(60, 0, 60), Vector3(1, 1, 1), "Late rock"));
    // Only the three that remain are checked. Each must fall asleep at radius height, which a body
    // left out of stepping would not do.
    for (auto* b : {&plain, &switched, &revived}) {
        ASSERT_TRUE(tw.StepUntil([&] { return (*b)->IsSleeping(); }, 600)) << (*b)->owner()->name();
        EXPECT_NEAR((*b)->position().y, 0.5f, 0.03f) << (*b)->owner()->name();
    }

    // A kinematic paddle swept into a sleeping ball wakes it and pushes it on.
    auto go = GameObject::Create("Paddle");
    // The paddle's right face starts at -1.1 and the ball's near side is at -0.5. Ten moves of 0.1
    // bring the face to -0.1, so the ball has to end near 0.4 or further.
    go->transform()->SetPosition(Vector3(-1.6f, 0.5f, 0));
    go->AddComponent<BoxCollider>()->SetSize(Vector3(1, 1, 1));
    auto paddle = go->AddComponent<Rigidbody>();
    paddle->SetIsKinematic(true);
    // The paddle joins the world at its starting place before the first move is requested.
    tw.Step();
    for (int i = 1; i <= 10; ++i) {
        paddle->MovePosition(Vector3(-1.6f + 0.1f * i, 0.5f, 0));
        tw.Step();
    }
    EXPECT_FALSE(switched->IsSleeping());
    EXPECT_GT(switched->position().x, 0.2f);
    EXPECT_GT(switched->velocity().x, 0.5f) << "the paddle hands its speed on";
}
