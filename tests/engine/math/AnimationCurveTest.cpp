/*
 * Pins down how a curve is evaluated between, on and outside its keys, and how edits keep the key
 * list in order. Evaluation runs a cubic between two neighbouring keys, using the slope that
 * leaves the left one and the slope that enters the right one, and holds the end values elsewhere.
 * Tests of tangents measure the slope numerically with Slope, while the tests of edits check
 * returned indices and the keys left behind.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/math/AnimationCurve.h"

using namespace engine;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Takes a central difference from samples h before and h after t. Keep t at least h away from a
// key, or one sample falls in the next segment or the held end value and the result mixes two
// slopes.
float Slope(const AnimationCurve& c, float t, float h = 1e-3f) { return (c.Evaluate(t + h) - c.Evaluate(t - h)) / (2 * h); }

TEST(AnimationCurve, EmptyIsZeroAndOneKeyIsConstant) {
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
    AnimationCurve one{Keyframe(2, 7)};
    for (float t : {-100.0f, 2.0f, 5.0f}) EXPECT_EQ(one.Evaluate(t), 7.0f);
}

TEST(AnimationCurve, HoldsTheEndValuesOutsideTheKeys) {
    AnimationCurve c{Keyframe(1, 2, 0, 5), Keyframe(3, 8, 5, 0)};
    EXPECT_EQ(c.Evaluate(1), 2.0f);
    EXPECT_EQ(c.Evaluate(3), 8.0f);
    EXPECT_EQ(c.Evaluate(0), 2.0f);
    EXPECT_EQ(c.Evaluate(-50), 2.0f);
    EXPECT_EQ(c.Evaluate(3.5f), 8.0f);
    EXPECT_EQ(c.Evaluate(1e9f), 8.0f);
}

TEST(AnimationCurve, EaseInOutFollowsTheHermiteBasis) {
    AnimationCurve c = AnimationCurve::DefaultEaseInOut();
    EXPECT_EQ(c, AnimationCurve::EaseInOut(0, 0, 1, 1));
    struct Case {
        float t, v;
    };
    // With flat tangents the curve is 3t^2 - 2t^3.
    for (Case k : {Case{0, 0}, Case{0.25f, 0.15625f}, Case{0.5f, 0.5f}, Case{0.75f, 0.84375f}, Case{1, 1}}) {
        EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-6f) << "t = " << k.t;
    }
    EXPECT_NEAR(Slope(c, 0.001f), 0.0f, 0.01f);
    EXPECT_NEAR(Slope(c, 0.999f), 0.0f, 0.01f);

    AnimationCurve stretched = AnimationCurve::EaseInOut(2, 10, 6, 30);
    // Time 3 is a quarter of the way from 2 to 6, so the 0.15625 from the table above applies to
    // the rise of 20, giving 13.125.
    EXPECT_NEAR(stretched.Evaluate(3), 10 + 20 * 0.15625f, 1e-4f);
}

TEST(AnimationCurve, TangentsAreSlopesPerUnitTime) {
    // Linear over a 10 second span only stays linear if tangents are scaled by the span.
    AnimationCurve line = AnimationCurve::Linear(0, 0, 10, 20);
    for (float t : {1.0f, 3.0f, 5.0f, 9.5f}) EXPECT_NEAR(line.Evaluate(t), 2 * t, 1e-4f) << "t = " << t;

    // The keys have equal values, so only the out slope of 3 lifts the curve. At time 1 it reaches
    // about 1.69, while the same keys with zero tangents stay at 0.
    AnimationCurve kicked{Keyframe(0, 0, 0, 3), Keyframe(4, 0, 0, 0)};
    EXPECT_NEAR(Slope(kicked, 0.002f), 3.0f, 0.02f);
    EXPECT_GT(kicked.Evaluate(1), 0.0f);
    AnimationCurve flat{Keyframe(0, 0), Keyframe(4, 0)};
    EXPECT_EQ(flat.Evaluate(1), 0.0f);
}

TEST(AnimationCurve, UsesLeftKeysOutTangentAndRightKeysInTangent) {
    // The middle key has a sharp corner: arriving at slope 5, leaving at slope -7.
    AnimationCurve c{Keyframe(0, 0, 99, 0), Keyframe(1, 1, 5, -7), Keyframe(2, 0, 0, 99)};
    EXPECT_NEAR(Slope(c, 0.999f, 1e-3f), 5.0f, 0.05f);
    EXPECT_NEAR(Slope(c, 1.001f, 1e-3f), -7.0f, 0.05f);
    // The 99s sit on the outer sides of the end keys, where no segment uses them. If the first one
    // leaked in, the slope here would not be near 0.
    EXPECT_NEAR(Slope(c, 0.001f, 1e-3f), 0.0f, 0.05f);
    EXPECT_EQ(c.Evaluate(1), 1.0f);
}

TEST(AnimationCurve, InfiniteTangentMakesAStep) {
    // An infinite tangent on either side of a segment, whatever its sign, holds the left key's
    // value until the right key's time is reached.
    AnimationCurve c{Keyframe(0, 1, 0, kInf), Keyframe(1, 5, 0, 0), Keyframe(2, 9, -kInf, 0)};
    EXPECT_EQ(c.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(c.Evaluate(0.999f), 1.0f);
    EXPECT_EQ(c.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(c.Evaluate(1.7f), 5.0f); // the right key's infinite in-tangent steps too
    EXPECT_EQ(c.Evaluate(2.0f), 9.0f);
}

TEST(AnimationCurve, KeepsKeysSortedAndUniqueInTime) {
    AnimationCurve c;
    // AddKey returns the index where the key landed, or -1 if it was refused. A taken time is
    // refused and the old value 10 stays; NaN is refused too, as it compares false with every time
    // and cannot be sorted.
    EXPECT_EQ(c.AddKey(2, 20), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(1, 10), 1);
    EXPECT_EQ(c.AddKey(1, 99), -1);
    EXPECT_EQ(c.AddKey(Keyframe(std::numeric_limits<float>::quiet_NaN(), 1)), -1);
    ASSERT_EQ(c.length(), 3u);
    EXPECT_EQ(c[0].time, 0.0f);
    EXPECT_EQ(c[1].value, 10.0f);
    EXPECT_EQ(c[2].time, 2.0f);

    // The move reorders the keys from times 0, 1, 2 to 1, 2, 5, so the moved key is now at index
    // 2. A refused move, as below, leaves the key where it was.
    EXPECT_EQ(c.MoveKey(0, Keyframe(5, 50)), 2);
    EXPECT_EQ(c.keys().back(), Keyframe(5, 50));
    EXPECT_EQ(c.MoveKey(0, Keyframe(2, 0)), -1); // collides with the key at 2
    EXPECT_EQ(c[0], Keyframe(1, 10));
    c.RemoveKey(0);
    EXPECT_EQ(c.length(), 2u);
    EXPECT_EQ(c.Evaluate(0), 20.0f);

    AnimationCurve fromList{Keyframe(3, 3), Keyframe(1, 1), Keyframe(2, 2), Keyframe(1, 5)};
    // The list may come unsorted. Two entries share time 1, and the earlier one in the list wins,
    // so Keyframe(1, 5) is dropped.
    ASSERT_EQ(fromList.length(), 3u);
    EXPECT_EQ(fromList[0], Keyframe(1, 1));
    EXPECT_EQ(fromList[2], Keyframe(3, 3));
}

TEST(AnimationCurve, ConstantAndDegenerateConstructors) {
    AnimationCurve flat = AnimationCurve::Constant(0, 5, 4);
    for (float t : {-1.0f, 0.0f, 2.5f, 9.0f}) EXPECT_EQ(flat.Evaluate(t), 4.0f);
    // Equal start and end times leave no span to divide by for a slope, so a single key with the
    // first value remains.
    AnimationCurve point = AnimationCurve::Linear(1, 3, 1, 8);
    EXPECT_EQ(point.length(), 1u);
    EXPECT_EQ(point.Evaluate(1), 3.0f);
}

} // namespace

TEST(AnimationCurve, SmoothTangentsGiveEachKeyOneSlopeThroughItsNeighbours) {
    AnimationCurve c{Keyframe(0, 0), Keyframe(1, 2), Keyframe(3, 3)};
    c.SmoothTangents(1, 1.0f);
    EXPECT_FLOAT_EQ(c[1].inTangent, 1.0f); // (3 - 0) / (3 - 0)
    EXPECT_FLOAT_EQ(c[1].outTangent, 1.0f);
    c.SmoothTangents(0, 1.0f); // an end key takes the slope to its one neighbour
    EXPECT_FLOAT_EQ(c[0].outTangent, 2.0f);
    // The weight scales the slope: (3 - 2) / (3 - 1) is 0.5, and half of that is 0.25. A weight of
    // 0 flattens the key.
    c.SmoothTangents(2, 0.5f);
    EXPECT_FLOAT_EQ(c[2].inTangent, 0.25f);
    c.SmoothTangents(1, 0.0f);
    EXPECT_FLOAT_EQ(c[1].outTangent, 0.0f);
    c.SmoothTangents(7, 1.0f); // out of range: nothing changes
    // Whatever the tangents, the curve still runs through its keys.
    for (std::size_t i = 0; i < c.length(); ++i) EXPECT_FLOAT_EQ(c.Evaluate(c[i].time), c[i].value);
    AnimationCurve one{Keyframe(0, 5)};
    // A lone key has no neighbour to take a slope from, so its tangents stay 0.
    one.SmoothTangents(0, 1.0f);
    EXPECT_EQ(one[0].inTangent, 0.0f);
}
