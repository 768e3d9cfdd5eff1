/*
 * Covers the scalar, angle, smoothing, vector and colour helpers, mostly with small tables of
 * inputs and expected results. Many cases are ones where a plain formula breaks: empty ranges,
 * zero vectors, exact halves, values too large for int, and angles that cross 360. The SmoothDamp
 * tests run it in loops, since it keeps its state in the velocity that the caller passes by
 * reference and hands back on the next call. Exact comparison is used where a result must land on
 * a value, and a tolerance where rounding is expected.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "tests/engine/math/Near.h"

using namespace engine;
using math_test::VecNear;

namespace {

TEST(Mathf, ClampPicksTheIntegerVersionOnlyForIntegers) {
    // The integer version would cut 0.5 down to 0 before clamping.
    EXPECT_EQ(Clamp(0.5f, 0, 1), 0.5f); // mixed arguments still mean float
    EXPECT_EQ(Clamp(7, 0, 5), 5);
    EXPECT_EQ(Clamp(-3, 0, 5), 0);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);
}

TEST(Mathf, LerpClampsTAndUnclampedDoesNot) {
    EXPECT_EQ(Lerp(2, 4, 0.5f), 3.0f);
    EXPECT_EQ(Lerp(2, 4, 1.5f), 4.0f);
    EXPECT_EQ(Lerp(2, 4, -1.0f), 2.0f);
    EXPECT_EQ(LerpUnclamped(2, 4, 1.5f), 5.0f);
    EXPECT_EQ(LerpUnclamped(2, 4, -1.0f), 0.0f);
}

TEST(Mathf, InverseLerpClampsAndIsZeroForAnEmptyRange) {
    EXPECT_EQ(InverseLerp(10, 20, 15), 0.5f);
    // A range may run downwards: (12 - 20) / (10 - 20) is 0.8.
    EXPECT_EQ(InverseLerp(20, 10, 12), 0.8f);
    EXPECT_EQ(InverseLerp(10, 20, 30), 1.0f);
    EXPECT_EQ(InverseLerp(10, 20, 0), 0.0f);
    // A range of no width would divide by zero, so the answer is 0 wherever the value lies.
    EXPECT_EQ(InverseLerp(5, 5, 5), 0.0f);
    EXPECT_EQ(InverseLerp(5, 5, 100), 0.0f);
}

TEST(Mathf, MoveTowardsStopsExactlyOnTarget) {
    EXPECT_EQ(MoveTowards(0, 10, 3), 3.0f);
    EXPECT_EQ(MoveTowards(0, -10, 3), -3.0f);
    EXPECT_EQ(MoveTowards(9, 10, 3), 10.0f);
    EXPECT_EQ(MoveTowards(10, 10, 3), 10.0f);

    // The target is 5 away, so a step of 1 covers a fifth of each component. A step of 5 must give
    // the target itself, with no rounding left over.
    EXPECT_TRUE(VecNear(MoveTowards(Vector3(0.0f), Vector3(3, 4, 0), 1), {0.6f, 0.8f, 0}));
    EXPECT_EQ(MoveTowards(Vector3(0.0f), Vector3(3, 4, 0), 5), Vector3(3, 4, 0));
    // With no distance left there is no direction to normalise; dividing by the length would give
    // NaN.
    EXPECT_EQ(MoveTowards(Vector3(1.0f), Vector3(1.0f), 0), Vector3(1.0f));
}

TEST(Mathf, RoundsHalvesToEven) {
    struct Case {
        float in;
        float out;
    };
    // Exact halves go to the even neighbour, so 1.5 and 2.5 both give 2. The inputs -0.5 and -0.2
    // may come out as negative zero, which compares equal to 0.
    const Case cases[] = {{0.5f, 0},  {1.5f, 2},  {2.5f, 2},  {3.5f, 4},   {-0.5f, 0}, {-1.5f, -2},
                          {-2.5f, -2}, {2.49f, 2}, {2.51f, 3}, {-2.51f, -3}, {7, 7},     {-0.2f, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Round(c.in), c.out) << "Round(" << c.in << ")";
        EXPECT_EQ(RoundToInt(c.in), static_cast<int>(c.out)) << "RoundToInt(" << c.in << ")";
    }
}

TEST(Mathf, FloorAndCeilToIntSaturate) {
    EXPECT_EQ(FloorToInt(-1.5f), -2);
    EXPECT_EQ(FloorToInt(1.5f), 1);
    EXPECT_EQ(CeilToInt(-1.5f), -1);
    EXPECT_EQ(CeilToInt(1.2f), 2);
    // Converting a float that does not fit in an int is undefined in C++, so the helpers must pin
    // such values to the int limits and turn NaN into 0 before the cast.
    EXPECT_EQ(FloorToInt(1e20f), INT_MAX);
    EXPECT_EQ(CeilToInt(-1e20f), INT_MIN);
    EXPECT_EQ(RoundToInt(NAN), 0);
}

TEST(Mathf, SignCountsZeroAsPositive) {
    EXPECT_EQ(Sign(0.0f), 1.0f);
    EXPECT_EQ(Sign(3.0f), 1.0f);
    EXPECT_EQ(Sign(-0.001f), -1.0f);
}

TEST(Mathf, ApproximatelyScalesItsToleranceWithMagnitude) {
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.00001f));
    // A tolerance that only scaled with the inputs would shrink to almost nothing beside 0, so
    // there has to be a fixed floor as well. At 1e6 the allowance has grown enough to accept 0.5
    // but not 2.
    EXPECT_TRUE(Approximately(0.0f, 5e-7f));
    EXPECT_FALSE(Approximately(0.0f, 2e-6f));
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Approximately(1e6f, 1e6f + 2.0f));
}

TEST(Mathf, RepeatWrapsIntoHalfOpenRange) {
    struct Case {
        float t, length, out;
    };
    // Negative input wraps upwards, so -1 with length 3 gives 2, where fmod would give -1. A
    // length of 0 gives 0 instead of NaN.
    const Case cases[] = {{5, 3, 2}, {-1, 3, 2}, {3, 3, 0}, {0, 3, 0}, {-3, 3, 0}, {7.5f, 2.5f, 0}, {1, 0, 0}};
    for (const Case& c : cases) EXPECT_NEAR(Repeat(c.t, c.length), c.out, 1e-5f) << c.t << " mod " << c.length;
    // A hair below zero must not come out as length.
    float r = Repeat(-1e-7f, 360.0f);
    // Floats near 360 are about 3e-5 apart, so -1e-7 + 360 rounds to exactly 360 and the upper
    // bound has to be enforced separately.
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 360.0f);
}

TEST(Mathf, PingPongBounces) {
    struct Case {
        float t, out;
    };
    // With length 2 the pattern repeats every 4: 3 is on the way back at 1, and 5 is on the way up
    // again at 1.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 0}, {5, 1}, {-1, 1}, {2.5f, 1.5f}};
    for (const Case& c : cases) EXPECT_NEAR(PingPong(c.t, 2), c.out, 1e-5f) << "t = " << c.t;
}

TEST(Mathf, DeltaAngleIsTheShortSignedWayRound) {
    struct Case {
        float current, target, out;
    };
    // Results lie above -180 and up to 180 inclusive, so an exact half turn is +180 in either
    // direction. From 0 to 181 the short way is -179.
    const Case cases[] = {
        {0, 90, 90},   {90, 0, -90},    {10, 350, -20}, {350, 10, 20},   {0, 180, 180},
        {180, 0, 180}, {0, -180, 180},  {0, 540, 180},  {720, 45, 45},   {-170, 170, -20},
        {0, 181, -179}, {0, -179, -179}, {30, 30, 0},   {0, 360, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DeltaAngle(c.current, c.target), c.out, 1e-4f) << c.current << " -> " << c.target;
    }
}

TEST(Mathf, AngleHelpersTurnTheShortWay) {
    // The result is not wrapped back into 0 to 360: from 350 the short way to 10 is +20, and half
    // of that gives 360, not 0.
    EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(LerpAngle(10, 350, 0.5f), 0.0f, 1e-4f);
    EXPECT_NEAR(LerpAngle(0, 90, 2.0f), 90.0f, 1e-4f);
    EXPECT_NEAR(MoveTowardsAngle(350, 20, 10), 360.0f, 1e-4f);
    // Only 30 degrees remain, less than the step of 40, so the target comes back as it was
    // written, 20 and not 380.
    EXPECT_EQ(MoveTowardsAngle(350, 20, 40), 20.0f);
    EXPECT_NEAR(MoveTowardsAngle(0, 270, 30), -30.0f, 1e-4f);
}

TEST(SmoothDamp, ConvergesWithoutOvershooting) {
    // The steps range from a sixtieth of a second to 2 seconds, far longer than the smooth time of
    // 0.3, because long steps are where a spring tends to overshoot. Velocity must not turn
    // negative either, as that would mean swinging back.
    for (float dt : {1.0f / 60.0f, 0.1f, 0.5f, 2.0f}) {
        float x = 0, velocity = 0;
        for (int i = 0; i < 2000 && x != 10.0f; ++i) {
            x = SmoothDamp(x, 10.0f, velocity, 0.3f, dt);
            ASSERT_LE(x, 10.0f) << "dt = " << dt << " step " << i;
            ASSERT_GE(velocity, 0.0f);
        }
        EXPECT_NEAR(x, 10.0f, 1e-3f) << "dt = " << dt;
    }
    // Approaching from above as well.
    float x = 5, velocity = 0;
    for (int i = 0; i < 600; ++i) {
        x = SmoothDamp(x, -5.0f, velocity, 0.2f, 1.0f / 60.0f);
        ASSERT_GE(x, -5.0f);
    }
    EXPECT_NEAR(x, -5.0f, 1e-3f);
}

TEST(SmoothDamp, LandsOnTheTargetInsteadOfFlyingPast) {
    // At 100 units a second, a step of 0.1 could cover 10 units when the target is 1 away. The
    // result is held at the target, and velocity is zeroed so that the next call does not shoot
    // past it.
    float velocity = 100;
    EXPECT_EQ(SmoothDamp(0.0f, 1.0f, velocity, 0.3f, 0.1f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);
    Vector3 v(0, 0, 100);
    EXPECT_EQ(SmoothDamp(Vector3(0.0f), Vector3(0, 0, 1), v, 0.3f, 0.1f), Vector3(0, 0, 1));
    EXPECT_EQ(v, Vector3(0.0f));
}

TEST(SmoothDamp, RoughlyArrivesWithinSmoothTime) {
    float x = 0, velocity = 0;
    for (int i = 0; i < 60; ++i) x = SmoothDamp(x, 1.0f, velocity, 0.25f, 1.0f / 60.0f);
    EXPECT_GT(x, 0.95f); // four smooth times later it is nearly there
    EXPECT_LT(x, 1.0f);
}

TEST(SmoothDamp, RespectsMaxSpeedAndKeepsMomentum) {
    float x = 0, velocity = 0;
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 30; ++i) {
        float before = x;
        x = SmoothDamp(x, 100.0f, velocity, 0.5f, dt, 2.0f);
        // The factor 1.001 leaves room for float rounding in the subtraction and division.
        ASSERT_LE((x - before) / dt, 2.0f * 1.001f);
    }
    EXPECT_GT(x, 0.0f);

    // A moving object does not stop dead when the target jumps behind it.
    x = 0;
    velocity = 5;
    float next = SmoothDamp(x, -1.0f, velocity, 1.0f, dt);
    EXPECT_GT(next, x);
}

TEST(SmoothDamp, IgnoresZeroTimeSteps) {
    float velocity = 3;
    // A step of no time must leave both position and velocity alone. Working out a speed by
    // dividing by this dt would give NaN or infinity and spoil every later call.
    EXPECT_EQ(SmoothDamp(1.0f, 5.0f, velocity, 0.3f, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 3.0f);
    Vector3 v(1, 0, 0);
    EXPECT_EQ(SmoothDamp(Vector3(1.0f), Vector3(5.0f), v, 0.3f, 0.0f), Vector3(1.0f));
    EXPECT_EQ(v, Vector3(1, 0, 0));
}

TEST(SmoothDamp, VectorVersionConvergesWithoutOvershooting) {
    const Vector3 start(0, 0, 0), goal(3, -4, 12);
    const Vector3 dir = glm::normalize(goal - start);
    for (float dt : {1.0f / 60.0f, 0.5f}) {
        Vector3 p = start, velocity(0.0f);
        for (int i = 0; i < 2000; ++i) {
            p = SmoothDamp(p, goal, velocity, 0.3f, dt);
            // The dot product with the unit direction measures progress along the line from start
            // to goal, which is 13 long, so overshoot shows up even if the path bends.
            ASSERT_LE(glm::dot(p - start, dir), glm::length(goal - start) + 1e-4f) << "dt = " << dt;
        }
        EXPECT_TRUE(VecNear(p, goal, 1e-3f)) << "dt = " << dt;
    }
    Vector3 p(0.0f), velocity(0.0f);
    const float dt = 1.0f / 60.0f;
    Vector3 next = SmoothDamp(p, Vector3(100, 0, 0), velocity, 0.5f, dt, 2.0f);
    // The limit applies to the length of the whole velocity vector, not to each component.
    EXPECT_LE(glm::length(next - p) / dt, 2.0f * 1.001f);
}

TEST(VectorHelpers, AngleIsUnsignedAndZeroForDegenerateVectors) {
    EXPECT_NEAR(Angle(Vector3(1, 0, 0), Vector3(0, 5, 0)), 90.0f, 1e-4f);
    EXPECT_NEAR(Angle(Vector3(1, 0, 0), Vector3(-2, 0, 0)), 180.0f, 1e-4f);
    EXPECT_NEAR(Angle(Vector3(1, 0, 0), Vector3(1, 1, 0)), 45.0f, 1e-4f);
    // An angle of 0.001 radians tells a good formula from a poor one: its cosine is so close to 1
    // that acos of a float dot product would miss this tolerance.
    EXPECT_NEAR(Angle(Vector3(1, 0, 0), Vector3(1, 0.001f, 0)), 0.0572958f, 1e-5f);
    EXPECT_EQ(Angle(Vector3(0.0f), Vector3(1, 0, 0)), 0.0f);
    // A vector this short is treated as having no direction, just like the zero vector.
    EXPECT_EQ(Angle(Vector3(1, 0, 0), Vector3(1e-9f, 0, 0)), 0.0f);
    EXPECT_NEAR(Angle(Vector2(0, 1), Vector2(1, 0)), 90.0f, 1e-4f);
    EXPECT_NEAR(Angle(Vector2(1, 0), Vector2(-1, -1)), 135.0f, 1e-4f);
}

TEST(VectorHelpers, SignedAngleAgreesWithAngleAxis) {
    const Vector3 up(0, 1, 0);
    EXPECT_NEAR(SignedAngle({0, 0, 1}, {1, 0, 0}, up), 90.0f, 1e-4f); // turning right is positive yaw
    EXPECT_NEAR(SignedAngle({1, 0, 0}, {0, 0, 1}, up), -90.0f, 1e-4f);
    // Each row holds a start vector, an end vector and the reference axis that decides the sign.
    const Vector3 pairs[][3] = {{{1, 2, 3}, {-3, 1, 0.5f}, {0, 1, 0}},
                                {{0, 0, 1}, {0, -1, 1}, {1, 0, 0}},
                                {{1, 0, 0}, {-1, 0.2f, 0}, {0, 0, -1}}};
    for (const auto& p : pairs) {
        Vector3 axis = glm::normalize(glm::cross(p[0], p[1]));
        // The true rotation axis is turned to the reference's side, as happens for the first and
        // third rows. The signed angle is then negative, and turning by it about the flipped axis
        // must still carry the start onto the end.
        if (glm::dot(axis, p[2]) < 0) axis = -axis;
        float angle = SignedAngle(p[0], p[1], p[2]);
        EXPECT_TRUE(VecNear(Rotate(AngleAxis(angle, axis), glm::normalize(p[0])), glm::normalize(p[1])));
    }
}

TEST(VectorHelpers, ProjectionsAndReflection) {
    // The length of the second vector must not matter: (0, 2, 0) gives the same projection as a
    // unit vector. A zero vector gives zero, not 0 / 0.
    EXPECT_TRUE(VecNear(Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}));
    EXPECT_EQ(Project({3, 4, 5}, Vector3(0.0f)), Vector3(0.0f));
    EXPECT_TRUE(VecNear(ProjectOnPlane({3, 4, 5}, {0, 2, 0}), {3, 0, 5}));
    EXPECT_TRUE(VecNear(Reflect(Vector3(1, -1, 0), Vector3(0, 1, 0)), {1, 1, 0}));
    EXPECT_TRUE(VecNear(Reflect(Vector2(-2, 3), Vector2(1, 0)), {2, 3}));
    EXPECT_TRUE(VecNear(ClampMagnitude(Vector3(3, 4, 0), 2.5f), {1.5f, 2, 0}));
    EXPECT_EQ(ClampMagnitude(Vector3(3, 4, 0), 6), Vector3(3, 4, 0));
    EXPECT_TRUE(VecNear(ClampMagnitude(Vector2(0, -10), 1), {0, -1}));
    EXPECT_EQ(Scale(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(4, 10, 18));
    EXPECT_FLOAT_EQ(Distance(Vector3(1, 1, 1), Vector3(4, 5, 1)), 5.0f);
    EXPECT_FLOAT_EQ(SqrMagnitude(Vector2(3, 4)), 25.0f);
}

TEST(VectorHelpers, LerpClampsAndSlerpSwingsRoundTheArc) {
    EXPECT_EQ(Lerp(Vector3(0.0f), Vector3(10, 0, 0), 2.0f), Vector3(10, 0, 0));
    EXPECT_EQ(LerpUnclamped(Vector3(0.0f), Vector3(10, 0, 0), 2.0f), Vector3(20, 0, 0));
    EXPECT_EQ(Lerp(Vector2(0.0f), Vector2(0, 4), 0.25f), Vector2(0, 1));

    Vector3 mid = Slerp({2, 0, 0}, {0, 0, 4}, 0.5f);
    // Length and direction are blended separately: the length goes from 2 to 4 and is 3 half way,
    // while the direction swings through 45 degrees.
    EXPECT_NEAR(glm::length(mid), 3.0f, 1e-4f);
    EXPECT_NEAR(Angle(mid, {1, 0, 0}), 45.0f, 1e-3f);
    EXPECT_NEAR(Angle(mid, {0, 0, 1}), 45.0f, 1e-3f);
    EXPECT_TRUE(VecNear(Slerp({2, 0, 0}, {0, 0, 4}, 7.0f), {0, 0, 4}));
    // Opposite vectors still pass through a perpendicular half way.
    Vector3 flip = Slerp({1, 0, 0}, {-1, 0, 0}, 0.5f);
    EXPECT_NEAR(glm::length(flip), 1.0f, 1e-4f);
    // Opposite vectors have a zero cross product and so no single plane to turn in. Only x is
    // checked, because any perpendicular direction will do.
    EXPECT_NEAR(flip.x, 0.0f, 1e-4f);
}

TEST(Colors, LerpClampsTButNotChannels) {
    Color hdr(4, 0, 0, 1);
    // Red is 2 half way, above 1, and must not be cut down.
    EXPECT_EQ(ColorLerp(Color::black(), hdr, 0.5f), Color(2, 0, 0, 1));
    EXPECT_EQ(ColorLerp(Color::black(), Color::white(), 3.0f), Color::white());
    EXPECT_EQ(ColorLerp(Color::clear(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST(Colors, Color32ConversionClampsAndRounds) {
    EXPECT_EQ(ToColor32(Color(2.0f, -1.0f, 0.5f, 1.0f)), (Color32{255, 0, 128, 255}));
    // These channels are 0.4 and 0.6 of one byte step, so they show rounding to nearest; plain
    // truncation would make both 0.
    EXPECT_EQ(ToColor32(Color(1.0f / 255.0f * 0.4f, 1.0f / 255.0f * 0.6f, 1, 0)), (Color32{0, 1, 255, 0}));
    for (int i = 0; i < 256; ++i) {
        auto b = static_cast<std::uint8_t>(i);
        Color32 c{b, b, b, b};
        ASSERT_EQ(ToColor32(ToColor(c)), c);
    }
    EXPECT_EQ(ToColor(Color32{255, 0, 51, 255}), Color(1, 0, 0.2f, 1));
}

TEST(Colors, HSVRoundTripsAndKnowsThePrimaries) {
    struct Case {
        Color rgb;
        Vector3 hsv;
    };
    // Hue is a fraction of a full turn, and greys get hue 0 because they have none. In the last
    // row the largest channel is 0.4 and the spread 0.2, so saturation is 0.5, and hue is (2 +
    // (0.3 - 0.2) / 0.2) / 6 = 5/12.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 1}},           {{0, 1, 0}, {1.0f / 3, 1, 1}}, {{0, 0, 1}, {2.0f / 3, 1, 1}},
        {{1, 1, 0}, {1.0f / 6, 1, 1}},    {{1, 0, 1}, {5.0f / 6, 1, 1}}, {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
        {{0, 0, 0}, {0, 0, 0}},           {{1, 0.5f, 0.5f}, {0, 0.5f, 1}}, {{0.2f, 0.4f, 0.3f}, {5.0f / 12, 0.5f, 0.4f}},
    };
    for (const Case& c : cases) {
        Vector3 hsv = RGBToHSV(c.rgb);
        EXPECT_TRUE(VecNear(hsv, c.hsv, 1e-5f)) << "rgb " << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
        Color back = HSVToRGB(hsv.x, hsv.y, hsv.z);
        EXPECT_NEAR(back.r, c.rgb.r, 1e-5f);
        EXPECT_NEAR(back.g, c.rgb.g, 1e-5f);
        EXPECT_NEAR(back.b, c.rgb.b, 1e-5f);
        EXPECT_EQ(back.a, 1.0f);
    }
    EXPECT_EQ(HSVToRGB(1.0f, 1, 1), Color(1, 0, 0)); // hue wraps
    EXPECT_EQ(HSVToRGB(0, 0, 3), Color(3, 3, 3));
    // By default a value above 1 passes through for bright colours; false clamps the result to 1.
    EXPECT_EQ(HSVToRGB(0, 0, 3, false), Color(1, 1, 1));
}

TEST(Colors, GrayscaleWeighsGreenMost) {
    EXPECT_NEAR(Grayscale(Color::white()), 1.0f, 1e-6f);
    // Only the order of the channels and the result for white are fixed here, so the exact weights
    // can change without failing this test.
    EXPECT_GT(Grayscale(Color::green()), Grayscale(Color::red()));
    EXPECT_GT(Grayscale(Color::red()), Grayscale(Color::blue()));
}

} // namespace
