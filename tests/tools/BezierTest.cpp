/*
 * Checks how curves are sampled from Bezier points and how a point's two handles affect each
 * other. Most curves run along the x axis with handles at zero or control points on the ends, so
 * the expected samples can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"
#include "tests/tools/PathTestKit.h"
#include "tools/BezierPoint.h"
#include "tools/BezierUtil.h"

using engine::Vector3;
using path_test::ExpectNear;

namespace {

BezierPoint At(float x) {
    BezierPoint p;
    p.position = Vector3(x, 0, 0);
    return p;
}

TEST(Bezier, ZeroHandlesGiveStraightSegmentsSpacedBySmoothstep) {
    // A new point's handles are zero, so the inner control points sit on the ends:
    // the samples ease out of the start and into the end rather than being even.
    auto curve = BezierPoint::GetCurve({At(0), At(4)}, false, 5);
    ASSERT_EQ(curve.size(), 5u);
    // With the control points on the ends, x is 4(3t² - 2t³): t = 0.25 gives 4 × 0.15625 = 0.625,
    // and t = 0.75 gives 3.375.
    const float expected[] = {0, 0.625f, 2, 3.375f, 4};
    for (size_t i = 0; i < 5; ++i)
        ExpectNear(curve[i], Vector3(expected[i], 0, 0));
}

TEST(Bezier, SampleCountsOpenLoopedAndSinglePoint) {
    std::vector<BezierPoint> three = {At(0), At(1), At(2)};
    // Two segments of 5 samples share the joint between them, so 9 and not 10. Looping adds a
    // third segment: 15 less two joints is 13, and the last sample repeats the first point.
    EXPECT_EQ(BezierPoint::GetCurve(three, false, 5).size(), 9u);
    auto looped = BezierPoint::GetCurve(three, true, 5);
    ASSERT_EQ(looped.size(), 13u);
    ExpectNear(looped.back(), three[0].position);

    // One point has no segment when open; looped, it has one that runs from the point to itself.
    EXPECT_TRUE(BezierPoint::GetCurve({At(3)}, false, 5).empty());
    auto self = BezierPoint::GetCurve({At(3)}, true, 5);
    ASSERT_EQ(self.size(), 5u);
    for (const auto& p : self)
        ExpectNear(p, Vector3(3, 0, 0));
    EXPECT_TRUE(BezierPoint::GetCurve({}, true, 5).empty());
}

TEST(Bezier, ResolutionBelowTwoIsTakenAsTwo) {
    testing_support::LogCapture log;
    auto curve = BezierPoint::GetCurve({At(0), At(4)}, false, 1);
    ASSERT_EQ(curve.size(), 2u);
    ExpectNear(curve[1], Vector3(4, 0, 0));
    EXPECT_TRUE(log.Contains("below 2"));
    EXPECT_EQ(BezierUtil::GetBezier(Vector3(0), Vector3(1), Vector3(0), Vector3(1), 0).size(), 2u);
}

TEST(Bezier, EvaluateClampsT) {
    Vector3 p1(0, 0, 0), p2(3, 0, 0), h1(1, 2, 0), h2(2, 2, 0);
    ExpectNear(BezierUtil::EvaluateBezier(p1, p2, h1, h2, -1), p1);
    ExpectNear(BezierUtil::EvaluateBezier(p1, p2, h1, h2, 2), p2);
    // The handles here are control points in space, not offsets from the ends. At t = 0.5 the
    // weights are 1/8, 3/8, 3/8 and 1/8, so y is 3/8 × 2 + 3/8 × 2 = 1.5.
    ExpectNear(BezierUtil::EvaluateBezier(p1, p2, h1, h2, 0.5f), Vector3(1.5f, 1.5f, 0));
}

TEST(Bezier, DrawBezierCallsOncePerStepFromTheStart) {
    std::vector<std::pair<Vector3, Vector3>> lines;
    auto record = [&](const Vector3& a, const Vector3& b) { lines.emplace_back(a, b); };
    BezierUtil::DrawBezier(Vector3(0), Vector3(4, 0, 0), Vector3(0), Vector3(4, 0, 0), 5, record);
    ASSERT_EQ(lines.size(), 4u);
    ExpectNear(lines[0].first, Vector3(0));
    ExpectNear(lines[3].second, Vector3(4, 0, 0));
    ExpectNear(lines[1].first, lines[0].second);
    lines.clear();
    // A resolution of 1 draws nothing here, whereas GetCurve raises it to 2. A null callback is
    // accepted and ignored.
    BezierUtil::DrawBezier(Vector3(0), Vector3(1), Vector3(0), Vector3(1), 1, record);
    BezierUtil::DrawBezier(Vector3(0), Vector3(1), Vector3(0), Vector3(1), 5, nullptr);
    EXPECT_TRUE(lines.empty());
}

TEST(Bezier, HandleCouplingByType) {
    using Type = BezierPoint::BezierHandleType;
    const Vector3 in(0, 0, 2), out(3, 0, 0);
    struct Row {
        Type type;
        Vector3 expectedIn; // after writing `in` then `out`
        Vector3 expectedOut;
    };
    const Row rows[] = {
        {Type::Mirror, Vector3(-3, 0, 0), Vector3(3, 0, 0)}, // one length, opposite directions
        {Type::Linear, Vector3(-2, 0, 0), Vector3(3, 0, 0)}, // opposite, own lengths
        {Type::Broken, Vector3(0, 0, 2), Vector3(3, 0, 0)},  // independent
    };
    for (const Row& r : rows) {
        BezierPoint p;
        p.handleType = r.type;
        EXPECT_EQ(p.handleIn(), Vector3(0));
        EXPECT_EQ(p.handleOut(), Vector3(0));
        // The order matters: the first write is read back unchanged for each type, and the write
        // to the other handle is what turns it. Linear keeps the length 2 of `in` and points it
        // away from `out`, giving (-2, 0, 0); Mirror takes over the length 3 as well.
        p.SetHandleIn(in);
        ExpectNear(p.handleIn(), in);
        p.SetHandleOut(out);
        SCOPED_TRACE(static_cast<int>(r.type));
        ExpectNear(p.handleIn(), r.expectedIn);
        ExpectNear(p.handleOut(), r.expectedOut);
    }
}

} // namespace
