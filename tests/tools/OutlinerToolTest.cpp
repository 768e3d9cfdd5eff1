/*
 * Checks the builders that turn a list of points into a flat outline mesh: a mitred strip, a strip
 * with extra vertices at sharp corners, and a chain of separate quads. They differ in vertex
 * layout, so the counts are part of what is tested: the mitred strip repeats its first pair at the
 * end, the bevelled one closes through its indices, and the split one keeps four vertices for each
 * edge. The remaining tests cover index wrapping, degenerate corners and input that is refused.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/TestWorld.h"
#include "tools/OutlinerTool.h"

using engine::Color;
using engine::Mesh;
using engine::Vector2;
using engine::Vector3;

namespace {

// Clockwise, with sides of length 2 and so a perimeter of 8, which the texture coordinates below
// rely on.
const std::vector<Vector2> kSquare = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

// The cross product with a unit direction gives the distance to the endless line through a and b,
// not to the segment. For p (-0.9, -0.9) and the edge from (-1, -1) to (-1, 1) it is 0.1. The two
// points must differ, as a zero vector cannot be normalised.
float DistanceToLine(const Vector3& p, const Vector2& a, const Vector2& b) {
    Vector2 d = glm::normalize(b - a);
    Vector2 q = Vector2(p) - a;
    return std::fabs(q.x * d.y - q.y * d.x);
}

// Also requires z to be exactly 0, which rejects NaN there too because NaN compares unequal to 0.
// A mesh with no vertices passes.
bool AllFinite(const Mesh& m) {
    for (const auto& v : m.vertices())
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || v.z != 0.0f) return false;
    return true;
}

} // namespace

// The % operator keeps the sign of its left side, so -6 % 5 is -1 and has to be lifted to 4. A
// count of zero or less returns the index unchanged and avoids a division by zero.
TEST(OutlinerTool, LoopIdxWrapsBothWays) {
    struct Row {
        int i, count, expected;
    };
    for (Row r : {Row{-1, 5, 4}, Row{7, 5, 2}, Row{3, 0, 3}, Row{5, 5, 0}, Row{-6, 5, 4}, Row{2, -1, 2}})
        EXPECT_EQ(OutlinerTool::LoopIdx(r.i, r.count), r.expected) << r.i << " of " << r.count;
}

// At a right angle the corner offset is 0.1 / sin(45 degrees) = 0.141, which leaves it 0.1 from
// both edges that meet there.
TEST(OutlinerTool, MitredSquareKeepsItsCornersAtHalfWidthFromBothEdges) {
    testing_support::TestWorld tw;
    auto mesh = OutlinerTool::GetOutlineMesh(kSquare, 0.2f, nullptr, Color::red(), true, true);
    // Four corners and the seam copy make five pairs. The four sides take six indices each.
    ASSERT_EQ(mesh->vertexCount(), 10);
    EXPECT_EQ(mesh->triangles().size(), 24u);
    EXPECT_TRUE(mesh->normals().empty());
    const auto& v = mesh->vertices();
    for (int c = 0; c < 4; ++c) {
        const Vector2& p = kSquare[static_cast<size_t>(c)];
        const Vector2& prev = kSquare[static_cast<size_t>(OutlinerTool::LoopIdx(c - 1, 4))];
        const Vector2& next = kSquare[static_cast<size_t>(OutlinerTool::LoopIdx(c + 1, 4))];
        for (int side = 0; side < 2; ++side) {
            const Vector3& q = v[static_cast<size_t>(2 * c + side)];
            EXPECT_NEAR(glm::length(Vector2(q) - p), 0.1f * std::sqrt(2.0f), 1e-5f);
            EXPECT_NEAR(DistanceToLine(q, prev, p), 0.1f, 1e-5f) << "corner " << c;
            EXPECT_NEAR(DistanceToLine(q, p, next), 0.1f, 1e-5f) << "corner " << c;
        }
    }
    // One vertex outside, its partner inside.
    EXPECT_NEAR(std::min(std::fabs(v[0].x), std::fabs(v[1].x)), 0.9f, 1e-5f);
    EXPECT_NEAR(std::max(std::fabs(v[0].x), std::fabs(v[1].x)), 1.1f, 1e-5f);
    // The seam pair repeats the first position because the texture coordinate there has to be 8 at
    // the end and 0 at the start, which one vertex cannot hold.
    EXPECT_EQ(v[8], v[0]);
    EXPECT_EQ(v[9], v[1]);
    // Perimeter 8: the texture runs round eight times, the seam copy at the end.
    ASSERT_EQ(mesh->uv().size(), 10u);
    // Vertex 2 is the first of corner 1, one side of length 2 along the outline.
    EXPECT_FLOAT_EQ(mesh->uv()[2].x, 2.0f);
    EXPECT_EQ(mesh->uv()[8], Vector2(8, 1));
    EXPECT_EQ(mesh->uv()[9], Vector2(8, 0));
    ASSERT_EQ(mesh->colors().size(), 10u);
    EXPECT_EQ(mesh->colors()[9], Color::red());
    EXPECT_NEAR(mesh->bounds().max().x, 1.1f, 1e-5f);

    // Without uvs none are set; an open strip of two points is one quad.
    auto open = OutlinerTool::GetOutlineMesh({{0, 0}, {2, 0}}, 0.2f, nullptr, false, false);
    EXPECT_TRUE(open->uv().empty());
    // Three pairs are stored for two points, the same one-more-than-the-points count as in the
    // square, while the six indices draw a single quad.
    EXPECT_EQ(open->vertexCount(), 6);
    EXPECT_EQ(open->triangles().size(), 6u);
    EXPECT_NEAR(std::fabs(open->vertices()[0].y), 0.1f, 1e-6f);
    EXPECT_NEAR(std::fabs(open->vertices()[3].y), 0.1f, 1e-6f);
}

TEST(OutlinerTool, BevelledStripAddsPairsOnlyAtSharpCorners) {
    testing_support::TestWorld tw;
    Mesh square;
    OutlinerTool::NewOulineMeshAlgo(kSquare, 0.2f, square, Color::black());
    // There is no seam pair here: 24 indices over 8 vertices mean that the last side leads back to
    // the first pair.
    EXPECT_EQ(square.vertexCount(), 8) << "a 90 degree mitre of 0.141 stays within 0.2";
    EXPECT_EQ(square.triangles().size(), 24u);
    EXPECT_EQ(square.colors().size(), 8u);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(glm::length(Vector2(square.vertices()[static_cast<size_t>(2 * c)]) -
                                kSquare[static_cast<size_t>(c)]),
                    0.1f * std::sqrt(2.0f), 1e-5f);

    // A triangle with a 30 degree corner at the origin: that corner gets three
    // pairs, the two 75 degree corners one each.
    float a = glm::radians(15.0f);
    // The tip's half angle is 15 degrees, so its mitre would be 0.1 / sin(15) = 0.386, beyond the
    // thickness of 0.2. At the 75 degree corners it is 0.1 / sin(37.5) = 0.164, which stays within
    // it.
    std::vector<Vector2> sharp = {
        {0, 0}, {4 * std::cos(a), 4 * std::sin(a)}, {4 * std::cos(a), -4 * std::sin(a)}};
    Mesh tri;
    OutlinerTool::NewOulineMeshAlgo(sharp, 0.2f, tri, Color::black());
    EXPECT_EQ(tri.vertexCount(), 2 * (3 + 1 + 1));
    // Five pairs in a closed strip make five quads, two of them around the tip.
    EXPECT_EQ(tri.triangles().size(), static_cast<size_t>(6 * 5));
    // The tip pair reaches the full thickness along the bisector.
    EXPECT_NEAR(std::fabs(tri.vertices()[2].x), 0.2f, 1e-5f);
    // The quad that closes the strip has to wrap to the first pair and not point past the last
    // vertex.
    for (int i : tri.triangles())
        EXPECT_LT(i, tri.vertexCount());
}

TEST(OutlinerTool, StraightAndFoldedPointsStayFinite) {
    testing_support::TestWorld tw;
    // (1, 0) lies between its neighbours: the outline keeps its full width there.
    const std::vector<Vector2> withCollinear = {{0, 0}, {1, 0}, {2, 0}, {1, 2}};
    // At a straight point the directions to both neighbours cancel out, so their sum gives no
    // bisector and the offset has to come from the edge's normal.
    auto mitred = OutlinerTool::GetOutlineMesh(withCollinear, 0.2f, nullptr);
    EXPECT_NEAR(glm::length(Vector2(mitred->vertices()[2]) - Vector2(1, 0)), 0.1f, 1e-5f);
    EXPECT_NEAR(glm::length(Vector2(mitred->vertices()[3]) - Vector2(1, 0)), 0.1f, 1e-5f);
    EXPECT_NEAR(mitred->vertices()[2].x, 1.0f, 1e-5f) << "offset along the edge's normal";
    Mesh bevelled;
    OutlinerTool::NewOulineMeshAlgo(withCollinear, 0.2f, bevelled, Color::black());
    EXPECT_NEAR(glm::length(Vector2(bevelled.vertices()[2]) - Vector2(1, 0)), 0.1f, 1e-5f);
    EXPECT_NEAR(bevelled.vertices()[2].x, 1.0f, 1e-5f);
    // The straight point's sides match the next corner's, so the strip does not twist.
    EXPECT_GT(mitred->vertices()[2].y * mitred->vertices()[4].y, 0.0f);
    // A positive product means that the first vertex of both pairs lies on the same side of the
    // line. Opposite signs would cross the quad between them.
    EXPECT_GT(bevelled.vertices()[2].y * bevelled.vertices()[4].y, 0.0f);

    // A spike that folds back on itself ends at the thickness, not at infinity.
    const std::vector<Vector2> spike = {{0, 0}, {3, 0}, {0, 0.0f}, {0, 3}};
    // At (3, 0) the path turns straight back, where the sine in the mitre formula is zero.
    auto folded = OutlinerTool::GetOutlineMesh(spike, 0.2f, nullptr);
    EXPECT_TRUE(AllFinite(*folded));
    Mesh foldedBevel;
    OutlinerTool::NewOulineMeshAlgo({{0, 0}, {3, 0}, {0, 0.001f}}, 0.2f, foldedBevel, Color::black());
    EXPECT_TRUE(AllFinite(foldedBevel));
}

// The number of repeats is the edge length cut to whole units, but at least one, so 3.7 gives 3
// and 0.4 gives 1.
TEST(OutlinerTool, SplitQuadsRepeatTheTexturePerWholeUnitOfEdge) {
    testing_support::TestWorld tw;
    Mesh m;
    OutlinerTool::GetSplitOutlineMesh({{0, 0}, {3.7f, 0}, {3.7f, 0.4f}}, 0.2f, m, Color::green());
    // Three edges with four vertices each make 12, and one spare quad brings it to 16. The 24
    // indices count that quad as well.
    ASSERT_EQ(m.vertexCount(), 16);
    EXPECT_EQ(m.triangles().size(), 24u);
    const auto& uv = m.uv();
    EXPECT_EQ(uv[0], Vector2(0, 1));
    EXPECT_EQ(uv[2], Vector2(3, 1)) << "3.7 units: three repeats";
    // Vertices 4 to 7 belong to the second edge, so index 6 is at its far end, as index 2 is for
    // the first.
    EXPECT_EQ(uv[6], Vector2(1, 1)) << "0.4 units: still one";
    EXPECT_EQ(m.vertices()[12], Vector3(0.0f)) << "the spare vertices stay at the origin";
    EXPECT_NEAR(m.vertices()[0].y, 0.1f, 1e-6f);
    EXPECT_NEAR(m.vertices()[1].y, -0.1f, 1e-6f);
    EXPECT_EQ(m.colors().size(), 16u);
}

TEST(OutlinerTool, TooFewPointsLeaveTheMeshAsItWas) {
    testing_support::TestWorld tw;
    auto mesh = OutlinerTool::GetOutlineMesh(kSquare, 0.2f, nullptr, Color::white());
    ASSERT_EQ(mesh->vertexCount(), 10);
    // Two points were enough for the open strip, but not for the closed outline asked for here.
    OutlinerTool::GetOutlineMesh({{0, 0}, {1, 0}}, 0.2f, mesh, Color::white());
    EXPECT_EQ(mesh->vertexCount(), 10);
    Mesh bevel;
    OutlinerTool::NewOulineMeshAlgo(kSquare, 0.2f, bevel, Color::white());
    OutlinerTool::NewOulineMeshAlgo({{0, 0}}, 0.2f, bevel, Color::white());
    OutlinerTool::GetSplitOutlineMesh({}, 0.2f, bevel, Color::white());
    EXPECT_EQ(bevel.vertexCount(), 8);
    OutlinerTool::GetSplitOutlineMesh({{0, 0}, {NAN, 1}}, 0.2f, bevel, Color::white());
    EXPECT_EQ(bevel.vertexCount(), 8);
    // One message for each refused call: two points, one point, none, and a pair with a coordinate
    // that is not a number.
    EXPECT_EQ(tw.log.CountContaining("the mesh is left as it was"), 4);
}
