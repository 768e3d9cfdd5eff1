/*
 * Fixes the edge rules and distance conventions of the rectangle, box, ray and plane types. The
 * cases sit on or just beside a boundary, because that is where the types differ: a Rect leaves
 * out its max edges, a Bounds counts its faces as inside, and a point on a Plane belongs to the
 * negative side. Ray directions are normalised, so the box and plane ray tests report true
 * distances along the ray.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Geometry.h"
#include "tests/engine/math/Near.h"

using namespace engine;
using math_test::VecNear;

namespace {

TEST(Rect, DerivedEdgesAndCentre) {
    Rect r(1, 2, 4, 6);
    EXPECT_EQ(r.xMax(), 5.0f);
    EXPECT_EQ(r.yMax(), 8.0f);
    EXPECT_EQ(r.center(), Vector2(3, 5));
    EXPECT_EQ(r.size(), Vector2(4, 6));
    EXPECT_EQ(r.position(), Vector2(1, 2));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 5, 8), r);
}

TEST(Rect, ContainsIncludesMinEdgesAndExcludesMaxEdges) {
    const Rect r(0, 0, 10, 5);
    struct Case {
        Vector2 p;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true},      {{5, 2}, true},     {{9.999f, 4.999f}, true}, {{10, 2}, false},  {{5, 5}, false},
        {{10, 5}, false},    {{0, 4.9f}, true},  {{-0.001f, 2}, false},    {{5, -0.001f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.p), c.inside) << "(" << c.p.x << ", " << c.p.y << ")";
    }
    // Neighbouring tiles never both claim the shared edge.
    const Rect right(10, 0, 10, 5);
    EXPECT_NE(r.Contains({10, 1}), right.Contains({10, 1}));
}

TEST(Rect, OverlapsNeedsSharedArea) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Overlaps(Rect(5, 5, 10, 10)));
    EXPECT_TRUE(r.Overlaps(Rect(2, 2, 1, 1)));  // inside
    EXPECT_TRUE(Rect(2, 2, 1, 1).Overlaps(r));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5))); // touching edge
    // This one spans y from -5 to 0, so it shares only the line y = 0 with r, which has no area.
    EXPECT_FALSE(r.Overlaps(Rect(0, -5, 10, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(20, 20, 1, 1)));
}

TEST(Bounds, MinMaxAndSize) {
    // The constructor takes the centre and the full size, and stores half the size as extents.
    Bounds b({1, 2, 3}, {2, 4, 6});
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));
    EXPECT_EQ(b.min(), Vector3(0, 0, 0));
    EXPECT_EQ(b.max(), Vector3(2, 4, 6));
    EXPECT_EQ(b.size(), Vector3(2, 4, 6));
    EXPECT_EQ(Bounds::FromMinMax({0, 0, 0}, {2, 4, 6}), b);
    // Expand adds to the full size, so each face moves out by 1, not 2, and the centre stays put.
    b.Expand(2);
    EXPECT_EQ(b.size(), Vector3(4, 6, 8));
    EXPECT_EQ(b.center, Vector3(1, 2, 3));
}

TEST(Bounds, EncapsulateGrowsOnlyAsFarAsNeeded) {
    Bounds b = Bounds::FromMinMax({0, 0, 0}, {1, 1, 1});
    b.Encapsulate(Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(b.max(), Vector3(1, 1, 1));
    b.Encapsulate(Vector3(3, -2, 0.5f));
    EXPECT_EQ(b.min(), Vector3(0, -2, 0));
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    // This box runs from (-1, -1, 4) to (1, 1, 6). Only min x and max z lie outside the current
    // bounds, so only those two change.
    b.Encapsulate(Bounds({0, 0, 5}, {2, 2, 2}));
    EXPECT_EQ(b.min(), Vector3(-1, -2, 0));
    EXPECT_EQ(b.max(), Vector3(3, 1, 6));
}

TEST(Bounds, ContainsAndIntersectsCountTheFaces) {
    Bounds b = Bounds::FromMinMax({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.Contains({0, 0, 0}));
    EXPECT_TRUE(b.Contains({2, 2, 2}));
    EXPECT_TRUE(b.Contains({1, 1, 1}));
    EXPECT_FALSE(b.Contains({2.01f, 1, 1}));
    EXPECT_FALSE(b.Contains({1, 1, -0.01f}));

    // Sharing just the face x = 2 counts as a hit, unlike Rect::Overlaps, which needs shared area.
    EXPECT_TRUE(b.Intersects(Bounds::FromMinMax({2, 0, 0}, {3, 1, 1})));
    EXPECT_TRUE(b.Intersects(Bounds::FromMinMax({-1, -1, -1}, {3, 3, 3})));
    EXPECT_FALSE(b.Intersects(Bounds::FromMinMax({2.1f, 0, 0}, {3, 1, 1})));
    EXPECT_FALSE(b.Intersects(Bounds::FromMinMax({0, 0, 3}, {1, 1, 4})));
}

TEST(Bounds, ClosestPointClampsOntoTheBox) {
    Bounds b = Bounds::FromMinMax({0, 0, 0}, {2, 2, 2});
    EXPECT_EQ(b.ClosestPoint({1, 1, 1}), Vector3(1, 1, 1));
    EXPECT_EQ(b.ClosestPoint({5, 1, -3}), Vector3(2, 1, 0));
    // The nearest point is (2, 1, 0), which is 3 away in x and 3 in z, so the square is 9 + 9 =
    // 18.
    EXPECT_FLOAT_EQ(b.SqrDistance({5, 1, -3}), 18.0f);
    EXPECT_EQ(b.SqrDistance({1, 1, 1}), 0.0f);
}

TEST(Bounds, IntersectRayFindsTheEntryDistance) {
    Bounds b = Bounds::FromMinMax({-1, -1, 4}, {1, 1, 6});
    float d = -1;
    EXPECT_TRUE(b.IntersectRay(Ray({0, 0, 0}, {0, 0, 1}), d));
    EXPECT_NEAR(d, 4.0f, 1e-5f);
    EXPECT_TRUE(b.IntersectRay(Ray({0, 0, 5}, {1, 0, 0}), d)); // starting inside
    EXPECT_EQ(d, 0.0f);
    EXPECT_FALSE(b.IntersectRay(Ray({0, 0, 0}, {0, 0, -1}), d)); // pointing away
    // The direction has no x or y part, so the ray can never come back to the box from y = 3; that
    // axis must be rejected without dividing by zero.
    EXPECT_FALSE(b.IntersectRay(Ray({0, 3, 0}, {0, 0, 1}), d));  // parallel, off to the side
    // Going left from x = 3, the ray meets the face x = 1 after 2 units.
    EXPECT_TRUE(b.IntersectRay(Ray({3, 0, 5}, {-1, 0, 0}), d));
    EXPECT_NEAR(d, 2.0f, 1e-5f);
}

TEST(Ray, NormalisesItsDirection) {
    // The direction shrinks from length 10 to 1, so GetPoint takes a distance: 3 leads to z = 3,
    // not 30.
    Ray r({1, 0, 0}, {0, 0, 10});
    EXPECT_EQ(r.direction, Vector3(0, 0, 1));
    EXPECT_TRUE(VecNear(r.GetPoint(3), {1, 0, 3}));
}

TEST(Plane, SignedDistanceAndSide) {
    Plane ground({0, 2, 0}, Vector3(0, 1, 0)); // the plane y = 1, normal up
    EXPECT_EQ(ground.normal, Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({5, 4, -2}), 3.0f);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({0, -1, 0}), -2.0f);
    EXPECT_TRUE(ground.GetSide({0, 1.001f, 0}));
    EXPECT_FALSE(ground.GetSide({0, 0.999f, 0}));
    // Exactly on the plane counts as the negative side.
    EXPECT_FALSE(ground.GetSide({7, 1, -3}));
    // The first point lies on the plane and so counts as negative, the same side as the point
    // below it.
    EXPECT_TRUE(ground.SameSide({0, 1, 0}, {0, -5, 0}));
    EXPECT_FALSE(ground.SameSide({0, 2, 0}, {0, 0, 0}));
    EXPECT_TRUE(VecNear(ground.ClosestPointOnPlane({3, 9, 4}), {3, 1, 4}));
    EXPECT_TRUE(ground.Flipped().GetSide({0, 0, 0}));
}

TEST(Plane, ThreePointsFaceTheSideTheyRunClockwiseFrom) {
    // Seen from above (+y), origin -> forward -> right is clockwise.
    Plane p({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    EXPECT_TRUE(VecNear(p.normal, {0, 1, 0}));
    Plane reversed({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    EXPECT_TRUE(VecNear(reversed.normal, {0, -1, 0}));
    Plane raised({0, 2, 0}, {0, 2, 1}, {1, 2, 0});
    // The distance field is minus the dot product of the normal and a point on the plane, here -(1
    // * 2). Adding it to the dot product of the normal and any point gives the signed distance.
    EXPECT_NEAR(raised.distance, -2.0f, 1e-6f);
}

TEST(Plane, RaycastReportsDistanceAndRejectsParallelAndBehind) {
    Plane wall({0, 0, -1}, Vector3(0, 0, 10));
    float enter = -1;
    EXPECT_TRUE(wall.Raycast(Ray({0, 0, 0}, {0, 0, 1}), enter));
    EXPECT_NEAR(enter, 10.0f, 1e-5f);
    // The ray climbs at 45 degrees, so reaching z = 10 takes 10 times the square root of 2 along
    // it.
    EXPECT_TRUE(wall.Raycast(Ray({0, 0, 0}, {0, 1, 1}), enter));
    EXPECT_NEAR(enter, 10.0f * std::sqrt(2.0f), 1e-4f);

    // Both kinds of miss return false but leave different values in enter: 0 for a parallel ray,
    // and the negative distance for a plane behind the origin. Callers must test the return value
    // before using enter.
    EXPECT_FALSE(wall.Raycast(Ray({0, 0, 0}, {1, 0, 0}), enter));
    EXPECT_EQ(enter, 0.0f);
    EXPECT_FALSE(wall.Raycast(Ray({0, 0, 0}, {0, 0, -1}), enter));
    EXPECT_NEAR(enter, -10.0f, 1e-5f);
}

} // namespace
