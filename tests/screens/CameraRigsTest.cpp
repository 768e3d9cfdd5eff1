/*
 * The tests cover two camera movers by stepping a world 0.02 s at a time and reading positions,
 * lens sizes and lock weights. The panner blends a camera between marker cameras and calls back on
 * arrival. The follower frames a target with an orthographic camera on a kinematic body, while a
 * list of timed locks blends over that framing. Tests adjust the follower's fields after it is
 * created, because creation fills them from the settings.
 */
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "screens/CameraRigs.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
// Fifty steps make one second; the step counts below rest on this.
constexpr float kStep = 0.02f;

Ref<Camera> Marker(const std::string& name, Vector3 at, float fov) {
    auto go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(fov);
    cam->SetEnabled(false);
    return cam;
}

struct Panner {
    Ref<CameraPanner> panner;
    Ref<Camera> cam;
};

// Marker A is at x = 0 with a field of view of 60, marker B at x = 10 with 30, so both the
// position and the lens change on the way. B must stay at index 1, where a later test unsets its
// marker.
Panner MakePanner() {
    Panner p;
    auto go = GameObject::Create("Camera");
    p.cam = go->AddComponent<Camera>();
    p.panner = go->AddComponent<CameraPanner>();
    CameraPanner::CameraData a;
    a.cameraPosition = CameraPanner::CameraPosition::A;
    a.cam = Marker("MarkerA", Vector3(0, 0, 0), 60);
    CameraPanner::CameraData b;
    b.cameraPosition = CameraPanner::CameraPosition::B;
    b.cam = Marker("MarkerB", Vector3(10, 0, 0), 30);
    b.transitionDuration = 1;
    p.panner->cameraPositions = {a, b};
    return p;
}
} // namespace

TEST(CameraPanner, MovesToAMarkerAlongItsCurveAndTakesItsLens) {
    testing_support::TestWorld tw(kStep);
    auto p = MakePanner();
    tw.Step(1); // start snaps to A
    EXPECT_EQ(p.cam->transform()->position(), Vector3(0));
    bool done = false;
    p.panner->LerpToCameraPosition(CameraPanner::CameraPosition::B, [&] { done = true; });
    // Half of B's one second. The bounds are wide because the test asks only that the camera is
    // well under way, not for an exact curve value.
    tw.Step(25);
    float midX = p.cam->transform()->position().x;
    EXPECT_GT(midX, 2.0f);
    EXPECT_LT(midX, 8.0f);
    EXPECT_FALSE(done);
    // Brings the total to 55 steps, or 1.1 s, just past the end of the move.
    tw.Step(30);
    EXPECT_TRUE(done);
    EXPECT_NEAR(p.cam->transform()->position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(p.cam->fieldOfView(), 30.0f, 1e-4f);
}

TEST(CameraPanner, MovesThatCannotStartSayWhy) {
    struct Case {
        // Moving to the current marker counts as done and calls back at once. An entry without a
        // marker and a position without an entry both log their own message and leave the callback
        // uncalled.
        const char* what;
        CameraPanner::CameraPosition to;
        bool unsetMarker;
        const char* log; // nullptr: completes at once
    };
    for (Case c : {Case{"current", CameraPanner::CameraPosition::A, false, nullptr},
                   Case{"unset marker", CameraPanner::CameraPosition::B, true, "CameraPosition is not setup! B"},
                   Case{"no entry", CameraPanner::CameraPosition::C, false, "CameraPosition missing camera! C"}}) {
        SCOPED_TRACE(c.what);
        testing_support::TestWorld tw(kStep);
        auto p = MakePanner();
        if (c.unsetMarker) p.panner->cameraPositions[1].cam = {};
        tw.Step(1);
        bool done = false;
        p.panner->LerpToCameraPosition(c.to, [&] { done = true; });
        EXPECT_EQ(done, c.log == nullptr);
        if (c.log) {
            EXPECT_TRUE(tw.log.Contains(c.log)) << tw.log.Dump();
        }
        // Holds for all three cases: not even the request that completes leaves a routine running.
        EXPECT_FALSE(p.panner->activeCameraLerp.IsRunning());
    }
}

namespace {
struct Follow {
    Ref<CameraFollow> follow;
    Ref<Camera> cam;
    Ref<Rigidbody2D> body;
};

// The camera, body and follower share one object, so the follower can find the other two there.
// The body is kinematic, so gravity does not move the view.
Follow MakeFollow() {
    Follow f;
    auto go = GameObject::Create("FollowCam");
    f.cam = go->AddComponent<Camera>();
    f.cam->SetOrthographic(true);
    f.body = go->AddComponent<Rigidbody2D>();
    f.body->SetBodyType(RigidbodyType2D::Kinematic);
    f.follow = go->AddComponent<CameraFollow>();
    return f;
}

Ref<Rigidbody2D> Target(Vector2 at) {
    auto go = GameObject::Create("Target");
    go->transform()->SetPosition(Vector3(at, 0));
    auto body = go->AddComponent<Rigidbody2D>();
    body->SetBodyType(RigidbodyType2D::Kinematic);
    return body;
}
} // namespace

TEST(CameraFollow, TakesItsTuningFromTheSettings) {
    testing_support::TestWorld tw(kStep);
    auto f = MakeFollow();
    EXPECT_EQ(f.follow->orthoLimits, Vector2(15, 15));
    EXPECT_FLOAT_EQ(f.follow->followDampX, 0.5f);
    EXPECT_FLOAT_EQ(f.follow->orthoDamp, 0.5f);
    EXPECT_EQ(f.follow->rb2d.Get(), f.body.Get());
}

TEST(CameraFollow, KeepsTheViewsLeftEdgeAtZero) {
    testing_support::TestWorld tw(kStep);
    Screen::SetResolution(200, 100);
    auto f = MakeFollow();
    f.cam->SetOrthographicSize(5);
    f.follow->orthoDamp = 1; // the lens stays as it is
    f.follow->orthoLimits = Vector2(1, 100);
    f.follow->targetRadius = 0.5f; // a framing centred well left of x = 10
    f.follow->target = Target(Vector2(1, 0));
    tw.Step(3);
    // The screen is twice as wide as high and the lens size is 5, so the view reaches 10 units to
    // each side. Centred on the target at x = 1 its left edge would be at -9; held at zero, the
    // centre has to be x = 10.
    EXPECT_NEAR(f.body->position().x, 10.0f, 1e-3f);
}

TEST(CameraFollow, AViewAreaAboveTheCeilingIsMovedDown) {
    testing_support::TestWorld tw(kStep);
    Screen::SetResolution(200, 100);
    auto f = MakeFollow();
    f.follow->orthoLimits = Vector2(1, 100);
    f.follow->target = Target(Vector2(50, 414)); // framing reaches up to 420
    tw.Step(2);
    // The framing spans 408 to 420. It is shifted down by 20 to end at 400, and the height of 12
    // below shows that it was moved, not cropped.
    EXPECT_NEAR(f.follow->currentScreenArea.yMax(), 400.0f, 1e-3f);
    EXPECT_NEAR(f.follow->currentScreenArea.height, 12.0f, 1e-3f);
}

TEST(CameraFollow, ALockFadesInHoldsFadesOutAndIsPruned) {
    testing_support::TestWorld tw(kStep);
    auto f = MakeFollow();
    // The view size is 8, the hold 2 s, the fade-in 0.5 s, the fade-out 1 s and the priority 0.
    f.follow->LockViewAtPosition(Vector2(20, 20), 8, 2, 0.5f, 1, 0);
    auto lock = f.follow->lockedViews.front();
    // Twelve steps are 0.24 s, and 0.24 / 0.5 gives the weight of 0.48. Fourteen more pass the end
    // of the fade-in, where the hold starts counting.
    tw.Step(12);
    EXPECT_NEAR(lock->weight, 0.48f, 0.03f);
    tw.Step(14);
    EXPECT_FLOAT_EQ(lock->weight, 1.0f);
    EXPECT_TRUE(lock->isLockedCounting);
    tw.Step(95); // the 2 s hold
    EXPECT_FLOAT_EQ(lock->weight, 1.0f);
    // Now 2.62 s have passed against 2.5 s of fade-in and hold, so the fade-out has begun. The
    // lock stays listed until that ends, which the 45 steps below cover.
    tw.Step(10);
    EXPECT_LT(lock->weight, 1.0f);
    EXPECT_FALSE(lock->isLocked);
    EXPECT_EQ(f.follow->lockedViews.size(), 1u);
    tw.Step(45);
    EXPECT_TRUE(f.follow->lockedViews.empty());
}

TEST(CameraFollow, ANegativeFadeOutEndsTheLockInTheStepItsHoldEnds) {
    testing_support::TestWorld tw(kStep);
    auto f = MakeFollow();
    // The negative fade-in works the same way at the other end: the weight is 1 before the first
    // step.
    f.follow->LockViewAtPosition(Vector2(3, 3), 8, 0.5f, -1, -1, 0);
    int steps = 0;
    // The limit of 100 stops the loop if the lock is not removed. The 0.5 s hold should take about
    // 25 steps.
    while (!f.follow->lockedViews.empty() && steps < 100) {
        EXPECT_FLOAT_EQ(f.follow->lockedViews.front()->weight, 1.0f);
        tw.Step(1);
        ++steps;
    }
    EXPECT_NEAR(steps, 25, 1);
}

TEST(CameraFollow, TargetLocksSortByPrioritySoTheHigherBlendsLast) {
    testing_support::TestWorld tw(kStep);
    auto f = MakeFollow();
    f.follow->target = Target(Vector2(50, 50));
    // Added with the higher priority first, so the order checked below can only come from sorting.
    f.follow->LockViewOnTarget(7, 0, 0.1f, 0.1f, 2);
    f.follow->LockViewOnTarget(3, 0, 0.1f, 0.1f, 1);
    ASSERT_EQ(f.follow->lockedViews.size(), 2u);
    EXPECT_EQ(f.follow->lockedViews[0]->priority, 1);
    EXPECT_EQ(f.follow->lockedViews[1]->priority, 2);
    // After 0.4 s both fades are long over, yet the locks still rule with a hold of 0, so zero
    // does not end them here. The next part shows them leaving with the target.
    tw.Step(20);
    EXPECT_NEAR(f.cam->orthographicSize(), 7.0f, 1e-3f) << "the priority-2 lens wins";
    f.follow->target = {};
    tw.Step(1);
    EXPECT_TRUE(f.follow->lockedViews.empty()) << "without a target its locks go";
}
