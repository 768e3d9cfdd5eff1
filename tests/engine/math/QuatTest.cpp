/*
 * Pins down the rotation conventions and the edge cases of the quaternion helpers. The first tests
 * fix what Euler means by rotating known axes; later ones use Euler and AngleAxis as the reference
 * for angle extraction, blending, look rotations and stepping. Results are mostly compared as
 * rotations, since q and -q, or different angle triples, can describe the same turn. Random
 * samples come from fixed seeds, so a failing sample number can be reproduced.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/math/Random.h"
#include "tests/engine/math/Near.h"

using namespace engine;
using math_test::SameRotation;
using math_test::VecNear;

namespace {

const Vector3 kRight(1, 0, 0), kUp(0, 1, 0), kForward(0, 0, 1);

struct RotationCase {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

// Left-handed, y up, z forward: a positive angle turns clockwise when looking
// along the axis from its positive end towards the origin. So +x pitches the nose
// down, +y turns right, +z rolls the right wing up.
TEST(EulerConvention, SingleAxisTurns) {
    const RotationCase cases[] = {
        {{90, 0, 0}, kForward, {0, -1, 0}}, // pitch: forward tips down
        {{90, 0, 0}, kUp, {0, 0, 1}},
        {{0, 90, 0}, kForward, {1, 0, 0}},  // yaw: forward turns right
        {{0, 90, 0}, kRight, {0, 0, -1}},
        {{0, 0, 90}, kRight, {0, 1, 0}},    // roll: right goes up
        {{0, 0, 90}, kUp, {-1, 0, 0}},
        {{-90, 0, 0}, kForward, {0, 1, 0}},
        {{0, 180, 0}, kForward, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(VecNear(Rotate(Euler(c.euler), c.input), c.expected))
            << "Euler" << math_test::Str(c.euler) << " applied to " << math_test::Str(c.input);
    }
}

// Each case is chosen so that any other order of application gives a different answer.
TEST(EulerConvention, AppliesZThenXThenY) {
    const RotationCase cases[] = {
        {{90, 90, 0}, kForward, {0, -1, 0}}, // x before y: tipped straight down, yaw then does nothing
        {{90, 0, 90}, kRight, {0, 0, 1}},    // z before x: right rolls up, then pitches forward
        {{0, 90, 90}, kRight, {0, 1, 0}},    // z before y: right rolls up, yaw leaves it
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(VecNear(Rotate(Euler(c.euler), c.input), c.expected))
            << "Euler" << math_test::Str(c.euler) << " applied to " << math_test::Str(c.input);
    }
    // In a quaternion product the rightmost factor acts first, so this is z, then x, then y, with
    // three different angles so that swapping two of them shows.
    Quaternion composed = AngleAxis(40, kUp) * AngleAxis(30, kRight) * AngleAxis(50, kForward);
    EXPECT_TRUE(SameRotation(Euler(30, 40, 50), composed));
}

TEST(EulerAngles, ReturnsTheSameAnglesWhenUnambiguous) {
    // Angles come back unchanged only if x lies outside the band from 90 to 270 degrees, and y and
    // z in [0, 360). Every x here, such as 89.5 or 271, keeps to that.
    const Vector3 cases[] = {{0, 0, 0},   {30, 40, 50},     {10, 350, 200}, {300, 0, 0},
                             {0, 270, 0}, {89.5f, 120, 33}, {271, 5, 359}};
    for (const Vector3& e : cases) {
        EXPECT_TRUE(VecNear(EulerAngles(Euler(e)), e, 2e-3f)) << "for " << math_test::Str(e);
    }
}

TEST(EulerAngles, IsTheInverseOfEulerIncludingGimbalLock) {
    const Vector3 cases[] = {
        {90, 0, 0},   {90, 30, 45},  {-90, 10, 80}, {270, 200, 10}, {89.99f, 10, 30},
        {89.999f, 0, 60}, {-89.99f, 45, 45}, {89.75f, 10, 90}, {-89.8f, 30, 60}, {180, 0, 0},
        {180, 90, 180}, {-30, -40, -50},
    };
    for (const Vector3& e : cases) {
        Vector3 back = EulerAngles(Euler(e));
        // Rotations are compared instead of angles because the triple is not unique: (180, 0, 0)
        // and (0, 180, 180) are the same turn, so either is a valid answer.
        EXPECT_TRUE(SameRotation(Euler(back), Euler(e), 0.02f)) << "for " << math_test::Str(e);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            // The upper end is excluded: a tiny negative angle that rounds up to 360 when wrapped
            // must come back as 0.
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST(EulerAngles, GimbalLockPutsTheSharedTurnIntoY) {
    // Looking straight down, roll and yaw turn about the same world axis.
    Vector3 back = EulerAngles(Euler(90, 30, 20));
    EXPECT_NEAR(back.z, 0.0f, 1e-3f);
    EXPECT_NEAR(back.x, 90.0f, 1e-2f);
    // With x at 90 only y - z still matters, so 30 and 20 collapse into y = 10 with z = 0.
    EXPECT_NEAR(back.y, 10.0f, 2e-2f);
}

TEST(EulerAngles, RoundTripsRandomRotations) {
    RandomStream rng(7);
    for (int i = 0; i < 2000; ++i) {
        Quaternion q = rng.rotation();
        ASSERT_TRUE(SameRotation(Euler(EulerAngles(q)), q, 0.02f)) << "sample " << i;
    }
}

TEST(Normalized, VectorsShorterThanTheThresholdBecomeZero) {
    // The cut-off lies between 9e-6, which becomes zero, and 2e-5 below, which still becomes a
    // full unit vector. Zero results are compared exactly, so a NaN from dividing by a zero length
    // fails.
    EXPECT_EQ(Normalized(Vector3(1e-6f, 0, 0)), Vector3(0.0f));
    EXPECT_EQ(Normalized(Vector3(0.0f)), Vector3(0.0f));
    EXPECT_EQ(Normalized(Vector2(0, 9e-6f)), Vector2(0.0f));
    EXPECT_TRUE(VecNear(Normalized(Vector3(0, 2e-5f, 0)), kUp));
    EXPECT_TRUE(VecNear(Normalized(Vector3(3, 0, 4)), {0.6f, 0, 0.8f}, 1e-6f));
}

TEST(NormalizeSafe, DegenerateQuaternionsActAsIdentity) {
    const Quaternion degenerate[] = {Quaternion(0, 0, 0, 0), Quaternion(1e-9f, 0, 0, 0),
                                     Quaternion(NAN, 0, 0, 0)};
    for (const Quaternion& q : degenerate) {
        // The comparison is exact, and NaN equals nothing, so a NaN that leaks through any
        // component fails here. The next check shows that Rotate guards itself and callers need
        // not normalize first.
        EXPECT_EQ(NormalizeSafe(q), Quaternion(1, 0, 0, 0)) << math_test::Str(q);
        EXPECT_EQ(Rotate(q, Vector3(1, 2, 3)), Vector3(1, 2, 3)) << math_test::Str(q);
    }
    // A scaled quaternion rotates like its unit version rather than also scaling.
    Quaternion q = AngleAxis(90, kUp);
    Quaternion scaled(q.w * 3, q.x * 3, q.y * 3, q.z * 3);
    EXPECT_TRUE(VecNear(Rotate(scaled, kForward), kRight));
}

TEST(AngleAxis, ZeroAxisGivesIdentity) { EXPECT_EQ(AngleAxis(45, Vector3(0.0f)), Quaternion(1, 0, 0, 0)); }

TEST(QuatLerp, StaysUnitLengthAndTakesTheShortArc) {
    Quaternion a(1, 0, 0, 0);
    Quaternion b = AngleAxis(90, kUp);
    Quaternion mid = QuatLerp(a, b, 0.5f);
    // Averaging the components alone gives (0.854, 0.354), whose length is 0.924, so the blend has
    // to be normalized again.
    EXPECT_NEAR(glm::length(mid), 1.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(mid, AngleAxis(45, kUp)));

    // -b is the same rotation as b; blending must not go the long way round to reach it.
    Quaternion negB(-b.w, -b.x, -b.y, -b.z);
    // Without flipping the sign first, the midpoint of a and -b would be a turn of 135 degrees the
    // other way instead of 45.
    EXPECT_TRUE(SameRotation(QuatLerp(a, negB, 0.5f), AngleAxis(45, kUp)));
    EXPECT_TRUE(SameRotation(QuatSlerp(a, negB, 0.5f), AngleAxis(45, kUp)));
}

TEST(QuatLerp, ClampsTButUnclampedExtrapolates) {
    Quaternion a(1, 0, 0, 0);
    Quaternion b = AngleAxis(60, kUp);
    EXPECT_TRUE(SameRotation(QuatLerp(a, b, 2.0f), b));
    EXPECT_TRUE(SameRotation(QuatLerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(QuatSlerp(a, b, 3.0f), b));
    // Continuing the component blend to t = 2 gives 2b - a = (0.732, 1.0), a turn of about 108
    // degrees and not the 120 a constant-speed blend would reach. The bound of 90 only asks that
    // it goes well past b.
    EXPECT_GT(QuatAngle(QuatLerpUnclamped(a, b, 2.0f), a), 90.0f);
}

TEST(QuatSlerp, MovesAtConstantAngularSpeed) {
    Quaternion a(1, 0, 0, 0);
    Quaternion b = AngleAxis(160, kRight);
    for (float t : {0.1f, 0.25f, 0.5f, 0.9f}) {
        // The angle must grow in proportion to t, for example 40 degrees at t = 0.25. A normalized
        // component blend drifts from that over an arc as wide as 160 degrees.
        EXPECT_NEAR(QuatAngle(a, QuatSlerp(a, b, t)), 160.0f * t, 0.01f) << "t = " << t;
    }
}

TEST(QuatAngle, MeasuresTheShortestTurnAccuratelyEvenWhenTiny) {
    Quaternion id(1, 0, 0, 0);
    EXPECT_NEAR(QuatAngle(id, AngleAxis(350, kUp)), 10.0f, 1e-3f);
    EXPECT_NEAR(QuatAngle(AngleAxis(30, kRight), AngleAxis(100, kRight)), 70.0f, 1e-3f);
    // The cosine of half this angle is about 1 - 9.5e-8, within two float steps of 1. Taking acos
    // of it would give roughly 0.056 degrees, outside the tolerance, so the angle has to be found
    // in a way that keeps its precision near zero.
    EXPECT_NEAR(QuatAngle(id, AngleAxis(0.05f, kForward)), 0.05f, 1e-3f);
    EXPECT_EQ(QuatAngle(AngleAxis(33, kUp), AngleAxis(33, kUp)), 0.0f);
}

TEST(LookRotation, TurnsForwardOntoTheGivenDirection) {
    // Straight up and straight down are included because the default up direction is then parallel
    // to forward and can't settle the roll; (0.001, 1, 0) comes close to that.
    const Vector3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {0, 1, 0}, {0, -5, 0}, {0.001f, 1, 0}};
    for (const Vector3& f : directions) {
        Quaternion q = LookRotation(f);
        EXPECT_TRUE(VecNear(Rotate(q, kForward), glm::normalize(f))) << "forward " << math_test::Str(f);
        EXPECT_NEAR(glm::length(Rotate(q, kUp)), 1.0f, 1e-5f);
        // For the vertical directions no particular roll is demanded, only that up stays a unit
        // vector at right angles to forward.
        EXPECT_NEAR(glm::dot(Rotate(q, kUp), Rotate(q, kForward)), 0.0f, 1e-5f);
    }
}

TEST(LookRotation, KeepsUpOnTheUpSideAndRightOnTheRight) {
    Quaternion q = LookRotation({1, 0, 1});
    EXPECT_TRUE(VecNear(Rotate(q, kUp), kUp));
    EXPECT_TRUE(VecNear(Rotate(q, kRight), glm::normalize(Vector3(1, 0, -1))));
    EXPECT_TRUE(SameRotation(q, Euler(0, 45, 0)));

    Quaternion tilted = LookRotation({0, 0, 1}, {1, 1, 0});
    // The requested up leans 45 degrees to the right. Positive z raises the right wing and tips up
    // to the left, so the roll is -45.
    EXPECT_TRUE(SameRotation(tilted, Euler(0, 0, -45)));
}

TEST(LookRotation, RebuildsAnyRotationFromItsAxes) {
    RandomStream rng(11);
    for (int i = 0; i < 200; ++i) {
        Quaternion q = rng.rotation();
        // Forward and up together fix the rotation, since the right axis follows from them.
        ASSERT_TRUE(SameRotation(LookRotation(Rotate(q, kForward), Rotate(q, kUp)), q)) << "sample " << i;
    }
}

TEST(LookRotation, ZeroForwardGivesIdentity) { EXPECT_EQ(LookRotation(Vector3(0.0f)), Quaternion(1, 0, 0, 0)); }

TEST(RotateTowards, StepsByAtMostTheLimitAndNeverPastTheTarget) {
    Quaternion from(1, 0, 0, 0);
    Quaternion to = AngleAxis(90, kUp);
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 30), AngleAxis(30, kUp)));
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 90), to));
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 500), to));
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 0), from));
    // A negative limit leaves the rotation where it is; it does not turn away from the target.
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, -10), from));

    Quaternion q = from;
    int steps = 0;
    // The cap ends the loop even if a step stops making progress. Twelve steps cover 84 degrees
    // and the thirteenth the last 6, so overshooting or stopping short would change the count.
    while (QuatAngle(q, to) > 1e-3f && steps < 100) {
        q = RotateTowards(q, to, 7);
        ++steps;
    }
    EXPECT_EQ(steps, 13); // ceil(90 / 7)
}

TEST(Inverse, UndoesTheRotation) {
    Quaternion q = Euler(20, -70, 130);
    Vector3 v(1, -2, 5);
    EXPECT_TRUE(VecNear(Rotate(Inverse(q), Rotate(q, v)), v));
    EXPECT_TRUE(SameRotation(q * Inverse(q), Quaternion(1, 0, 0, 0)));
}

} // namespace
