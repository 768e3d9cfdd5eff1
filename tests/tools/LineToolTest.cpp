/*
 * Rebuilds paths and checks the queries that run on the result: OnValueChanged samples the
 * segments between control points and sums their distances, and lookups by distance, normalized
 * distance or segment read that data. Other tests attach ends to parent paths, limit points to a
 * plane, and follow the start marker, nested paths and the overlay. Moved control points show in
 * the samples after a rebuild, while the gap queries read the flags directly. Straight paths put
 * control points 10 apart along z, so expected values follow by arithmetic.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Gizmos.h"
#include "engine/math/Mathf.h"
#include "tests/support/TestWorld.h"
#include "tests/tools/PathTestKit.h"

using namespace engine;
using path_test::MakePath;

namespace {
// Gives the shared helper a default tolerance of 1e-3; points looked up by distance pass a looser
// 0.05.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    path_test::ExpectNear(a, b, eps);
}
} // namespace

using path_test::Straight;

namespace {

class LineToolTest : public ::testing::Test {
protected:
    void SetUp() override { path_test::UseShippedProfiles(); }
    testing_support::TestWorld tw;
};

TEST_F(LineToolTest, RebuildSamplesEverySegmentAndSumsDistances) {
    auto tool = MakePath(Straight(3));
    const auto& sp = tool->shapePoints;
    ASSERT_EQ(sp.size(), 3u);
    EXPECT_NEAR(sp[1].distance, 10.0f, 1e-3f);
    EXPECT_NEAR(tool->totalShapeDistance(), 20.0f, 1e-3f);
    EXPECT_EQ(sp[0].pathPoints.size(), 10u);
    // A segment's samples are stored on the control point where it starts, so the last point owns
    // none.
    EXPECT_TRUE(sp[2].pathPoints.empty());
    EXPECT_NEAR(sp[1].normalizedTime, 0.5f, 1e-4f);
    // The path's rebuild brings both makers along.
    EXPECT_TRUE(tool->GetComponent<RoadMeshMaker>());
    EXPECT_TRUE(tool->GetComponent<ColliderMeshMaker>());
}

TEST_F(LineToolTest, DistanceQueriesByTheSegmentSearchRule) {
    auto tool = MakePath(Straight(3));
    // Read back instead of written as 10, because the row at d1 tests exact equality and a summed
    // distance may differ from 10 in its last bits.
    const float d1 = tool->shapePoints[1].distance;
    struct Row {
        float d;
        Vector3 point;
        int segment; // GetShapePointIdxAtDistance
    };
    const Row rows[] = {
        {-5.0f, Vector3(0, 0, 0), 0}, // before the start: the first path point
        {5.0f, Vector3(0, 0, 5), 0},
        {d1, Vector3(0, 0, 10), 1}, // at a control point: the segment ending there (<=); the index uses <
        {15.0f, Vector3(0, 0, 15), 1},
        {100.0f, Vector3(0, 0, 20), 1}, // past the end: the end of the path
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.d);
        ExpectNear(tool->GetPointAtDistance(r.d), r.point, 0.05f);
        EXPECT_EQ(tool->GetShapePointIdxAtDistance(r.d), r.segment);
        ExpectNear(tool->GetTangentFromDistance(r.d), Vector3(0, 0, 1));
        ExpectNear(tool->GetNormalAtDistance(r.d), Vector3(0, 1, 0));
        EXPECT_NEAR(tool->GetAngleAtDistance(r.d), 0.0f, 1e-3f);
    }
    // 0.75 of 20 is 15. With an index the lookup stays in that segment, yet the distance 15 still
    // counts from the start of the path.
    ExpectNear(tool->GetPointAtNormalizedDistance(0.75f), Vector3(0, 0, 15), 0.05f);
    ExpectNear(tool->GetPointAtDistance(1, 15.0f), Vector3(0, 0, 15), 0.05f);
    ExpectNear(tool->GetPointAtDistance(9, 15.0f), Vector3(0, 0, 15),
               0.05f); // index clamped to the last segment
    // Normalized values are relative to the segment when an index is given: 1.0 in segment 0 is z
    // = 10, and 15 in segment 1 gives (15 - 10) / 10 = 0.5, where the whole path would give 0.75.
    ExpectNear(tool->GetPointAtNormalizedDistance(0, 1.0f), Vector3(0, 0, 10), 0.05f);
    EXPECT_NEAR(tool->GetNormalizedTime(5.0f), 0.25f, 1e-3f);
    EXPECT_NEAR(tool->GetNormalizedTime(1, 15.0f), 0.5f, 1e-3f);
}

TEST_F(LineToolTest, GapsAndTheNextDistanceOutsideThem) {
    auto tool = MakePath(Straight(4));
    // The segments span 0 to 10, 10 to 20 and 20 to 30, and the middle one becomes the gap. No
    // rebuild follows, so the queries must read the flag as it stands.
    tool->shapePoints[1].isGap = true;
    const float d1 = tool->shapePoints[1].distance, d2 = tool->shapePoints[2].distance;
    const float d3 = tool->shapePoints[3].distance;
    EXPECT_FALSE(tool->IsOverGap(d1)); // the segment ending there
    EXPECT_TRUE(tool->IsOverGap(d1 + 0.01f));
    EXPECT_TRUE(tool->IsOverGapNormalized(0.5f));
    EXPECT_FALSE(tool->IsOverGap(1000.0f));
    // Never the first control point's distance; skips candidates over a gap.
    EXPECT_NEAR(tool->GetNextDistanceNotInGap(0, 0), d1, 1e-5f);
    // The second argument is added to a control point's distance before the gap check: 10 + 0.5
    // lies in the gap, so the answer is 20 + 0.5.
    EXPECT_NEAR(tool->GetNextDistanceNotInGap(0, 0.5f), d2 + 0.5f, 1e-5f);
    // d2 itself belongs to the gap segment that ends there.
    EXPECT_NEAR(tool->GetNextDistanceNotInGap(d1 + 1, 0), d3, 1e-5f);
    for (auto& p : tool->shapePoints)
        p.isGap = true;
    // With no candidate outside a gap, the search falls back to the total length, 30.
    EXPECT_NEAR(tool->GetNextDistanceNotInGap(0, -0.5f), tool->totalShapeDistance(), 1e-5f);
}

TEST_F(LineToolTest, ParentsCarryTheEndPointsAndTheirDistancesClamp) {
    auto parent = MakePath({Vector3(0), Vector3(20, 0, 0)}, "Parent");
    parent->shapePoints[0].rot = LookRotation(Vector3(1, 0, 0));
    parent->shapePoints[1].rot = LookRotation(Vector3(1, 0, 0));
    parent->OnValueChanged();
    auto child = GameObject::Create("Child")->AddComponent<LineTool>();
    child->shapePoints = {path_test::Point(Vector3(0, 0, 30)), path_test::Point(Vector3(0, 0, 40))};
    child->startParentLineTool = parent;
    child->startingDistance = 5;
    child->startingHeight = 1;
    child->endParentLineTool = parent;
    child->endingDistance = 1000;
    // The rebuild replaces the child's own end points with places on the parent: the start lies 5
    // along and 1 up, and the end at 20, because 1000 is clamped to the parent's length. The
    // clamped distance is written back to the field.
    child->OnValueChanged();
    EXPECT_NEAR(child->endingDistance, parent->totalShapeDistance(), 1e-5f);
    ExpectNear(child->shapePoints.front().position, Vector3(5, 1, 0), 0.05f);
    ExpectNear(child->shapePoints.back().position, Vector3(20, 0, 0), 0.05f);
    ExpectNear(Rotate(child->shapePoints.front().rot, Vector3(0, 0, 1)), Vector3(1, 0, 0));
    child->startingDistance = -3;
    child->OnValueChanged();
    EXPECT_EQ(child->startingDistance, 0.0f);
    EXPECT_NEAR(child->GetTotalStartingDistance(), 0.0f, 1e-6f);
}

TEST_F(LineToolTest, ShortListsAreFilledAndEmptyPathsAnswerZero) {
    auto empty = GameObject::Create("Empty")->AddComponent<LineTool>();
    // With no control points and no rebuild so far, the queries answer zero instead of indexing or
    // dividing.
    EXPECT_EQ(empty->GetPointAtDistance(3), Vector3(0));
    EXPECT_EQ(empty->totalShapeDistance(), 0.0f);
    EXPECT_EQ(empty->StartPointNormalized(), 0.0f);
    EXPECT_EQ(empty->GetNormalizedTime(3.0f), 0.0f);
    EXPECT_EQ(empty->GetNormalizedTime(0, 3.0f), 0.0f);

    auto one = MakePath({Vector3(0, 0, 5)});
    // The list is topped up to two points, the missing one at the origin, so that there is a
    // segment to sample.
    ASSERT_EQ(one->shapePoints.size(), 2u);
    EXPECT_EQ(one->shapePoints[1].position, Vector3(0));
    EXPECT_FALSE(one->shapePoints[0].pathPoints.empty());
    // Two control points in one spot make a path of no length; nothing divides by it.
    auto still = MakePath({Vector3(0), Vector3(0)});
    EXPECT_TRUE(std::isfinite(still->StartPointNormalized()));
    EXPECT_TRUE(std::isfinite(still->GetNormalizedTime(1.0f)));
}

TEST_F(LineToolTest, LimitPointOnAxisByMode) {
    auto tool = GameObject::Create("Path")->AddComponent<LineTool>();
    struct Row {
        LineTool::LineMode mode;
        Vector3 out;
    };
    const Row rows[] = {{LineTool::LineMode::_3D, {1, 2, 3}},
                        {LineTool::LineMode::_2DXY, {1, 2, 0}},
                        {LineTool::LineMode::_2DXZ, {1, 0, 3}},
                        {LineTool::LineMode::_2DYZ, {0, 2, 3}}};
    for (const Row& r : rows) {
        tool->lineMode = r.mode;
        EXPECT_EQ(tool->LimitPointOnAxis(Vector3(1, 2, 3)), r.out);
    }
    // Moving the tool shows limiting and translation together: (1, 2, 3) loses its z and gains 10
    // in x, and the way back drops z as well.
    tool->transform()->SetPosition(Vector3(10, 0, 0));
    tool->lineMode = LineTool::LineMode::_2DXY;
    EXPECT_EQ(tool->TransformPoint(Vector3(1, 2, 3)), Vector3(11, 2, 0));
    EXPECT_EQ(tool->InverseTransformPoint(Vector3(11, 2, 3)), Vector3(1, 2, 0));
}

TEST_F(LineToolTest, HandlesCountTwiceInTheBezier) {
    // A handle is an offset from its end point, applied at double length. At t = 0.5 the cubic
    // weights are 1/8, 3/8, 3/8 and 1/8, so the height is 3/8 * 2 + 3/8 * 2 = 1.5.
    Vector3 p =
        LineTool::GetBezierPoint(Vector3(0), Vector3(0, 1, 0), Vector3(4, 0, 0), Vector3(0, 1, 0), 0.5f);
    // Control polygon (0,0), (0,2), (4,2), (4,0): the middle sits at height 1.5.
    ExpectNear(p, Vector3(2, 1.5f, 0));
    // t is clamped to 1, so 3 gives the end point.
    ExpectNear(LineTool::GetBezierPoint(Vector3(0), Vector3(0, 1, 0), Vector3(4, 0, 0), Vector3(0, 1, 0), 3),
               Vector3(4, 0, 0));
}

TEST_F(LineToolTest, DesignTimeStartMarkerStandsInWorldSpaceAndIsHiddenWhilePlaying) {
    Application::SetPlaying(false);
    auto tool = GameObject::Create("Path")->AddComponent<LineTool>();
    tool->transform()->SetPosition(Vector3(100, 0, 0));
    tool->shapePoints = {path_test::Point(Vector3(0)), path_test::Point(Vector3(0, 0, 10))};
    tool->startPoint = 5;
    tool->OnValueChanged(); // the marker uses the path as it was before this rebuild
    tool->OnValueChanged();
    auto marker = tool->transform()->Find("StartPoint");
    ASSERT_TRUE(marker);
    ExpectNear(marker->position(), Vector3(100, 0, 5), 0.05f);
    EXPECT_TRUE(marker->owner()->HasHideFlag(HideFlags::NotSaved));
    tool->OnValueChanged();
    // Children are counted by name, since Find hands back a single match and would not reveal a
    // second marker added by the extra rebuild.
    int markers = 0;
    for (int i = 0; i < tool->transform()->childCount(); ++i)
        markers += tool->transform()->GetChild(i)->owner()->name() == "StartPoint";
    EXPECT_EQ(markers, 1);

    Application::SetPlaying(true);
    // Switching the component off and on runs its enable step again, which hides the marker now
    // that the application is playing.
    tool->SetEnabled(false);
    tool->SetEnabled(true);
    EXPECT_FALSE(marker->owner()->activeSelf());
}

TEST_F(LineToolTest, NestedPathsRebuildWithTheirParent) {
    auto outer = MakePath(Straight(2), "Outer");
    auto inner = GameObject::Create("Inner")->AddComponent<LineTool>();
    // The rebuild of outer reaches inner through the transform hierarchy, so the parent must be
    // set first. The same pass brings inner's speedMultiplier back to 1.
    inner->transform()->SetParent(outer->transform());
    inner->shapePoints = {path_test::Point(Vector3(0)), path_test::Point(Vector3(0, 0, 4))};
    inner->speedMultiplier = 0.2f;
    outer->OnValueChanged();
    EXPECT_FALSE(inner->shapePoints[0].pathPoints.empty());
    EXPECT_EQ(inner->speedMultiplier, 1.0f);
}

TEST_F(LineToolTest, OverlayDrawsSegmentsNormalsPointsAndParentArrows) {
    auto parent = MakePath(Straight(2), "Parent");
    auto tool = MakePath({Vector3(5, 0, 0), Vector3(5, 0, 4)});
    tool->startParentLineTool = parent;
    tool->OnValueChanged();
    OverlayRecorder::Clear();
    tool->OnDrawGizmos();
    int lines = 0, spheres = 0, green = 0;
    for (const auto& item : OverlayRecorder::Items()) {
        lines += item.shape == OverlayShape::Line;
        spheres += item.shape == OverlayShape::Sphere;
        green += item.color == Color::green();
    }
    // The overlay draws the raw samples: n of them make n - 1 pairs with two lines each. The one
    // parent link adds a green arrow of a shaft and four heads, and each control point gets a
    // sphere.
    const size_t samples = tool->shapePoints[0].rawPathPoints.size();
    EXPECT_EQ(spheres, 2);
    EXPECT_EQ(lines, static_cast<int>(2 * (samples - 1)) + 5); // a line and a normal per pair, and the arrow
    EXPECT_EQ(green, 5);
}

} // namespace
