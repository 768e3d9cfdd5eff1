/*
 * Checks how a control point samples the curve to its successor and how those samples are then
 * queried. The sampling cases build two points, call SetPathPoints on the first with the address
 * of the second, and read pathPoints from the first. Queries by distance or normalized time answer
 * from those stored samples, so they fall back to defaults before that call. Distance and bank
 * angle enter SetPathPoints as arguments, which is how one segment carries on from the one before.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"
#include "tests/support/TestWorld.h"
#include "tests/tools/PathTestKit.h"
#include "level/CurveManager.h"

using namespace engine;
using path_test::Point;

namespace {

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// With a second argument of 1 the length itself is rounded, ties going to the even number, and the
// result is raised to at least 2: 2.5 gives 2, 3.5 gives 4, and 0.1 would round to 0 but gives 2.
TEST(ShapePoint, SampleCountRoundsHalvesToEven) {
    struct Row {
        float length;
        int count;
    };
    for (Row r : {Row{0.1f, 2}, Row{2.4f, 2}, Row{2.5f, 2}, Row{3.5f, 4}, Row{3.6f, 4}, Row{10.0f, 10}})
        EXPECT_EQ(ShapePoint::SampleCount(r.length, 1.0f), r.count) << r.length;
}

TEST(ShapePoint, ShortSegmentGetsItsTwoEnds) {
    ShapePoint a = Point(Vector3(0)), b = Point(Vector3(0, 0, 2));
    a.NormalizeHandles();
    b.NormalizeHandles();
    a.SetPathPoints(&b, 0, 0);
    ASSERT_EQ(a.pathPoints.size(), 2u);
    EXPECT_EQ(a.pathPoints.front().point, Vector3(0));
    EXPECT_NEAR(a.pathPoints.back().point.z, 2.0f, 1e-5f);
    EXPECT_EQ(a.rawPathPoints.size(), 2u);
}

TEST(ShapePoint, PastTheEndOfAShortSegmentAnswersItsEnd) {
    // A 0.4-unit segment: the query at its end must not jump back to the start.
    ShapePoint a = Point(Vector3(0)), b = Point(Vector3(0, 0, 0.4f));
    // Half a unit is the shortest handle NormalizeHandles allows, so here each handle is longer
    // than the segment it shapes.
    a.handleDistances() = {0.5f, 0.5f};
    b.handleDistances() = {0.5f, 0.5f};
    a.SetPathPoints(&b, 0, 0);
    float end = a.shapeTotalDistance();
    EXPECT_NEAR(a.GetPointAtDistance(end).z, 0.4f, 1e-4f);
    EXPECT_NEAR(a.GetPointAtDistance(end + 0.01f).z, 0.4f, 1e-4f);
    EXPECT_EQ(a.GetPointAtDistance(-1.0f), Vector3(0));
}

TEST(ShapePoint, WithoutSamplesQueriesAnswerDefaults) {
    ShapePoint p;
    // Nonzero, so the angle query below proves that it falls back to startingAngle and not to a
    // plain zero.
    p.startingAngle = 12;
    EXPECT_EQ(p.GetPointAtDistance(1), Vector3(0));
    EXPECT_EQ(p.GetRotationAtDistance(1), Quaternion(1, 0, 0, 0));
    EXPECT_EQ(p.GetAngleAtDistance(1), 12.0f);
    EXPECT_EQ(p.GetPointFromNormalizedTime(0.5f), Vector3(0));
    EXPECT_EQ(p.GetNormalFromNormalizedTime(0.5f), Vector3(0));
    EXPECT_EQ(p.shapeTotalDistance(), 0.0f);
}

TEST(ShapePoint, TwistsTurnTheNormalsByTheEasedParameter) {
    for (int twists : {0, 1}) {
        ShapePoint a = Point(Vector3(0)), b = Point(Vector3(0, 0, 10));
        a.twists = twists;
        a.SetPathPoints(&b, 0, 0);
        ASSERT_EQ(a.pathPoints.size(), 10u);
        for (size_t k = 1; k < a.pathPoints.size(); ++k) {
            float v = a.reparameterizationCurve.Evaluate(static_cast<float>(k) / 9.0f);
            float expected = Repeat(twists * 360.0f * CurveManager::GetCurve("EaseInOut").Evaluate(v), 360.0f);
            // The normal stored at k - 1 belongs to the step that ends at sample k, so it is
            // compared with the parameter of k. With 10 samples k runs to 9, where k / 9 reaches
            // 1.
            float actual =
                Repeat(SignedAngle(Vector3(0, 1, 0), a.pathPoints[k - 1].normal, Vector3(0, 0, 1)), 360.0f);
            // DeltaAngle takes the short way round: 359.99 against 0 differs by 0.01, where plain
            // subtraction would give nearly 360 and fail.
            float diff = std::abs(DeltaAngle(expected, actual));
            EXPECT_LT(diff, 0.1f) << "twists " << twists << " sample " << k;
        }
        // No step starts at the last sample, so it repeats the normal of index 8.
        EXPECT_EQ(a.pathPoints.back().normal, a.pathPoints[8].normal);
    }
}

TEST(ShapePoint, FramesFollowTheInterpolatedControlRotations) {
    // No twist: the up axis leans from the first control point's roll to the second's.
    ShapePoint a = Point(Vector3(0)), b = Point(Vector3(0, 0, 10), AngleAxis(90, Vector3(0, 0, 1)));
    a.SetPathPoints(&b, 0, 0);
    Vector3 firstUp = Rotate(a.pathPoints.front().rotation, Vector3(0, 1, 0));
    Vector3 lastUp = Rotate(a.pathPoints.back().rotation, Vector3(0, 1, 0));
    EXPECT_NEAR(firstUp.y, 1.0f, 1e-4f);
    // Turning (0, 1, 0) by 90 degrees about z gives (-1, 0, 0).
    EXPECT_NEAR(lastUp.x, -1.0f, 1e-3f);
}

TEST(ShapePoint, AStepAlongTheUpAxisGivesFiniteFrames) {
    // Identity rotations: each control point's up axis runs along the step itself.
    ShapePoint a = Point(Vector3(0)), b = Point(Vector3(0, 10, 0));
    a.handleDistances() = {0.5f, 0.5f};
    b.handleDistances() = {0.5f, 0.5f};
    a.SetPathPoints(&b, 0, 0);
    ASSERT_GE(a.pathPoints.size(), 2u);
    for (const auto& pp : a.pathPoints) {
        EXPECT_TRUE(Finite(pp.point));
        EXPECT_TRUE(Finite(pp.rotation));
        EXPECT_TRUE(Finite(pp.normal));
        EXPECT_TRUE(std::isfinite(pp.angle));
        // The cross product of parallel vectors is zero. A zero normal would pass the finite
        // checks above, so its length is tested too.
        EXPECT_NEAR(Magnitude(pp.normal), 1.0f, 1e-3f);
    }
}

TEST(ShapePoint, IterationsBelowTwoAreTakenAsTwo) {
    testing_support::LogCapture log;
    ShapePoint a = Point(Vector3(0)), b = Point(Vector3(0, 0, 6));
    a.SetPathPoints(&b, 0, 0, 1);
    EXPECT_TRUE(log.Contains("iterations 1 is below 2"));
    EXPECT_GE(a.pathPoints.size(), 2u);
    for (const auto& pp : a.pathPoints)
        EXPECT_TRUE(Finite(pp.point));
}

TEST(ShapePoint, TheLastControlPointKeepsNoSamples) {
    ShapePoint a = Point(Vector3(0)), b = Point(Vector3(0, 0, 6));
    a.SetPathPoints(&b, 0, 0);
    // A null successor ends the path: samples from the earlier call are dropped, but the distance
    // and starting angle are still taken over.
    a.SetPathPoints(nullptr, 7, 30);
    EXPECT_TRUE(a.pathPoints.empty());
    EXPECT_TRUE(a.rawPathPoints.empty());
    EXPECT_FALSE(a.rawPathNormals.empty());
    EXPECT_EQ(a.distance, 7.0f);
    EXPECT_EQ(a.startingAngle, 30.0f);
}

TEST(ShapePoint, HandleLengthsClampAndMirror) {
    ShapePoint p;
    EXPECT_EQ(p.handleDistances(), (std::vector<float>{1, 1}));
    // Writing the field directly skips the accessor, so out-of-range values reach
    // NormalizeHandles, which clamps each to 0.5 through 1000.
    p._handleDistances = {0.2f, 5000};
    p.NormalizeHandles();
    EXPECT_EQ(p._handleDistances, (std::vector<float>{0.5f, 1000}));
    p._handleDistances = {3, 7};
    // The index names the handle whose length wins: 0 copies the 3 over the 7, and index 1 further
    // down copies the 7 over the 3.
    p.MirrorHandleValidate(0);
    EXPECT_EQ(p._handleDistances, (std::vector<float>{3, 3}));
    p._handleDistances = {3, 7};
    p.pointType = ShapePoint::PointType::LinearBezier;
    p.HandleValidate(1);
    EXPECT_EQ(p._handleDistances, (std::vector<float>{3, 7}));
    p.pointType = ShapePoint::PointType::MirrorBezier;
    p.HandleValidate(1);
    EXPECT_EQ(p._handleDistances, (std::vector<float>{7, 7}));
    p._handleDistances = {1, 2, 3};
    EXPECT_EQ(p.handleDistances(), (std::vector<float>{1, 1}));

    EXPECT_EQ(ShapePoint::NormalizeHandle(Vector3(0, 3, 0)), Vector3(0, 3, 0));
    EXPECT_NEAR(ShapePoint::NormalizeHandle(Vector3(0, 0.1f, 0)).y, 0.5f, 1e-6f);
    // A zero vector has no direction to stretch, so a fallback direction with equal x and z is
    // used at the minimum length.
    Vector3 fromZero = ShapePoint::NormalizeHandle(Vector3(0));
    EXPECT_NEAR(Magnitude(fromZero), 0.5f, 1e-5f);
    EXPECT_NEAR(fromZero.x, fromZero.z, 1e-6f);
}

TEST(ShapePoint, TheBankAngleContinuesAcrossSegments) {
    testing_support::TestWorld tw;
    // A path that climbs and turns, so the frames bank along the way.
    auto tool = path_test::MakePath({Vector3(0), Vector3(10, 4, 10), Vector3(0, 8, 20)});
    const auto& sp = tool->shapePoints;
    const auto& first = sp[0].pathPoints;
    // Guards the two checks below, which would pass on a zero angle even if nothing were handed
    // on.
    EXPECT_NE(first.back().angle, 0.0f);
    EXPECT_EQ(sp[1].startingAngle, first.back().angle);
    EXPECT_EQ(sp[1].pathPoints.front().angle, first.back().angle);
}

} // namespace
