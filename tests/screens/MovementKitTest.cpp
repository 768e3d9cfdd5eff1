/*
 * Checks steering, pushing and scripted moves in a world that is stepped by hand, so durations
 * become step counts of 0.02 s. The steering tests build an airborne ball with MakeMover and set
 * the input on its Steer helper, which calls Move in the fixed update and records the velocity it
 * leaves. The expectations read that record step by step, so they pin the whole speed curve and
 * not just its end. The ObjectMover tests fill the moves list, start an entry by index and look at
 * the transform after a chosen number of steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "screens/MovementKit.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
constexpr float kStep = 0.02f; // one physics step per frame

// Steers its own mover every physics step with a fixed input.
class Steer : public Behaviour {
public:
    Vector3 input{0.0f};
    std::vector<Vector3> velocities; // after each steering
    void FixedUpdate() override {
        auto mover = GetComponent<MovementController>();
        mover->Move(input);
        // Read straight after Move in the same fixed update, so entry i holds the speed after i +
        // 1 calls.
        velocities.push_back(mover->rb->velocity());
    }
};

struct Mover {
    Ref<GameObject> go;
    Ref<MovementController> mover;
    Ref<Steer> steer;
};

template <typename T = MovementController> Mover MakeMover() {
    Mover m;
    m.go = GameObject::Create("Mover");
    m.go->transform()->SetPosition(Vector3(0, 10, 0)); // airborne: nothing below
    m.go->AddComponent<SphereCollider>()->SetRadius(0.5f);
    // Held by its base type so that one struct serves both controllers; the push test casts back
    // to reach Pushed.
    m.mover = Ref<MovementController>(m.go->AddComponent<T>().Get());
    // No body is added here: adding the controller supplies it. With gravity off, the vertical
    // speed stays as a test sets it.
    m.mover->rb->SetUseGravity(false);
    m.steer = m.go->AddComponent<Steer>();
    return m;
}
} // namespace

TEST(MovementController, CreationGivesAFreeBodyWithFrozenRotation) {
    testing_support::TestWorld tw(kStep);
    auto go = GameObject::Create("Bare");
    auto mover = go->AddComponent<MovementController>();
    ASSERT_TRUE(mover->rb);
    ASSERT_TRUE(mover->col);
    EXPECT_FALSE(mover->rb->isKinematic());
    EXPECT_TRUE(mover->rb->freezeRotation());
}

TEST(MovementController, SteadyInputAcceleratesByATenthPerStepUpToTheCap) {
    testing_support::TestWorld tw(kStep);
    auto m = MakeMover();
    m.steer->input = Vector3(1, 0, 0);
    tw.Step(30);
    ASSERT_GE(m.steer->velocities.size(), 25u);
    for (size_t i = 0; i < m.steer->velocities.size(); ++i) {
        Vector3 v = m.steer->velocities[i];
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z)) << "step " << i;
        // The ramp gives 0.1 at i = 0 and reaches 2.0 at i = 19, so the remaining entries check
        // that the cap holds.
        EXPECT_NEAR(v.x, std::min(0.1f * static_cast<float>(i + 1), 2.0f), 1e-3f) << "step " << i;
        EXPECT_NEAR(v.z, 0.0f, 1e-5f);
    }
}

TEST(MovementController, SteeringAgainstTheMotionDampsThenTurns) {
    testing_support::TestWorld tw(kStep);
    auto m = MakeMover();
    m.mover->rb->SetVelocity(Vector3(2, 0, 0));
    m.steer->input = Vector3(-1, 0, 0);
    tw.Step(3);
    ASSERT_GE(m.steer->velocities.size(), 3u);
    // The three values fit v * 0.95 - 0.1 per step: 2 gives 1.8, then 1.71 - 0.1 = 1.61, then
    // 1.5295 - 0.1 = 1.4295.
    EXPECT_NEAR(m.steer->velocities[0].x, 1.8f, 1e-3f);
    EXPECT_NEAR(m.steer->velocities[1].x, 1.61f, 1e-3f);
    EXPECT_NEAR(m.steer->velocities[2].x, 1.4295f, 1e-3f);
    tw.Step(60);
    EXPECT_LT(m.steer->velocities.back().x, 0.0f) << "it ends up moving along the input";
}

TEST(MovementController, NoInputOrOnlyVerticalInputBrakesTheHorizontalSpeed) {
    // A purely vertical input has no horizontal part to steer by, so it must brake exactly as zero
    // input does.
    for (Vector3 input : {Vector3(0, 0, 0), Vector3(0, 1, 0)}) {
        SCOPED_TRACE(input.y);
        testing_support::TestWorld tw(kStep);
        auto m = MakeMover();
        m.mover->rb->SetVelocity(Vector3(1, 0.5f, -1));
        m.steer->input = input;
        tw.Step(2);
        ASSERT_GE(m.steer->velocities.size(), 2u);
        EXPECT_NEAR(m.steer->velocities[0].x, 0.85f, 1e-4f);
        EXPECT_NEAR(m.steer->velocities[0].z, -0.85f, 1e-4f);
        // Braking multiplies by 0.85 each step, so 1 becomes 0.85 and then 0.7225.
        EXPECT_NEAR(m.steer->velocities[1].x, 0.85f * 0.85f, 1e-4f);
        EXPECT_NEAR(m.steer->velocities[1].y, 0.5f, 1e-4f) << "the vertical speed is untouched";
        EXPECT_EQ(m.mover->rb->interpolation(), RigidbodyInterpolation::Interpolate);
    }
}

TEST(MovementPushController, ASecondPushDoesNotExtendThePushedPeriod) {
    testing_support::TestWorld tw(kStep);
    auto m = MakeMover<MovementPushController>();
    auto* push = dynamic_cast<MovementPushController*>(m.mover.Get());
    push->Pushed();
    tw.Step(50); // 1 s
    EXPECT_TRUE(push->isPushed);
    push->Pushed();
    // 102 steps are 2.04 s after the first push but only 1.04 s after the second, so a restarted
    // period would still read as pushed here.
    tw.Step(52); // just past 2 s from the first push
    EXPECT_FALSE(push->isPushed);
}

TEST(ObjectMover, MoveReachesATargetThatMovesDuringTheMove) {
    testing_support::TestWorld tw(kStep);
    auto target = GameObject::Create("Target");
    target->transform()->SetPosition(Vector3(4, 0, 0));
    auto go = GameObject::Create("Mover");
    auto mover = go->AddComponent<ObjectMover>();
    ObjectMover::MoveData move;
    move.t = target->transform();
    move.duration = 0.5f;
    move.rotation = Vector3(0, 90, 0);
    mover->moves.push_back(move);
    mover->MoveObject(0);
    tw.Step(10);
    // The target jumps 0.2 s into a 0.5 s move. Arriving at the new place shows that its position
    // is not fixed at the start.
    target->transform()->SetPosition(Vector3(0, 0, 6));
    tw.Step(30);
    EXPECT_FALSE(mover->routine.IsRunning());
    Vector3 p = go->transform()->position();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 6.0f, 1e-4f);
    EXPECT_NEAR(mover->currentRotation.y, 90.0f, 1e-3f);
}

TEST(ObjectMover, ANewMoveStopsTheRunningOneAndStartsFromWhereItIs) {
    testing_support::TestWorld tw(kStep);
    auto a = GameObject::Create("A");
    a->transform()->SetPosition(Vector3(10, 0, 0));
    auto b = GameObject::Create("B");
    b->transform()->SetPosition(Vector3(0, 10, 0));
    auto go = GameObject::Create("Mover");
    auto mover = go->AddComponent<ObjectMover>();
    ObjectMover::MoveData toA;
    toA.t = a->transform();
    toA.duration = 1;
    // With a linear curve, half the time is half the way: 25 steps are 0.5 s, so x is near 5. One
    // step covers 0.2, which the 0.3 tolerance allows for.
    toA.curve = AnimationCurve::Linear(0, 0, 1, 1);
    ObjectMover::MoveData toB = toA;
    toB.t = b->transform();
    toB.delay = 0.2f;
    mover->moves = {toA, toB};
    mover->MoveObject(0);
    tw.Step(25); // half way to A
    Vector3 mid = go->transform()->position();
    EXPECT_NEAR(mid.x, 5.0f, 0.3f);
    mover->MoveObject(1);
    // Five steps are 0.1 s, inside the 0.2 s delay, so movement here could only come from the
    // first move still running.
    tw.Step(5); // during B's delay nothing moves any more
    EXPECT_NEAR(go->transform()->position().x, mid.x, 1e-4f);
    tw.Step(80);
    EXPECT_NEAR(go->transform()->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(go->transform()->position().y, 10.0f, 1e-4f);
}

TEST(ObjectMover, AnIndexWithNoEntryLogsAndDoesNothing) {
    testing_support::TestWorld tw(kStep);
    auto go = GameObject::Create("Mover");
    go->transform()->SetPosition(Vector3(1, 2, 3));
    auto mover = go->AddComponent<ObjectMover>();
    ObjectMover::MoveData move;
    move.t = GameObject::Create("Target")->transform();
    mover->moves.push_back(move);
    // One entry makes 0 the sole valid index; 1 is the first past the end.
    for (int bad : {-1, 1, 7}) {
        mover->SetObject(bad);
        mover->MoveObject(bad);
        mover->StartDynamic(bad);
    }
    tw.Step(5);
    EXPECT_EQ(go->transform()->position(), Vector3(1, 2, 3));
    EXPECT_FALSE(mover->routine.IsRunning());
    EXPECT_TRUE(tw.log.Contains("ObjectMover: no move 7 on \"Mover\" (it has 1)"));
    EXPECT_TRUE(tw.log.Contains("ObjectMover: no dynamic -1"));
}
