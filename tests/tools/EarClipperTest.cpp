#include <gtest/gtest.h>

#include <cmath>

#include "tools/EarClipTriangle.h"
#include "tools/EarClipper.h"
#include "tools/Vector2z.h"

namespace {

float PolygonArea(const std::vector<Vector2z>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2z &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.x * v.z - v.x * u.z;
    }
    return std::fabs(a) * 0.5f;
}

std::vector<Vector2z> Reversed(std::vector<Vector2z> p) {
    return {p.rbegin(), p.rend()};
}

} // namespace

TEST(EarClipper, TriangulatesPolygonsOfEitherWinding) {
    const std::vector<Vector2z> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<Vector2z> lShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const std::vector<Vector2z> star = {{0, -2}, {0.5f, -0.5f}, {2, 0},  {0.5f, 0.5f},
                                        {0, 2},  {-0.5f, 0.5f}, {-2, 0}, {-0.5f, -0.5f}};
    struct Case {
        const char* label;
        std::vector<Vector2z> points;
        std::vector<int> expected; // empty: only the general checks
    };
    const Case cases[] = {
        {"convex square", square, {3, 2, 0, 2, 1, 0}},
        {"three points", {{0, 0}, {1, 0}, {0, 1}}, {2, 1, 0}},
        {"concave L", lShape, {}},
        {"concave star", star, {}},
        {"clockwise square", Reversed(square), {}},
        {"clockwise L", Reversed(lShape), {}},
        {"clockwise star", Reversed(star), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<int> tris = EarClipper::Triangulate(c.points);
        if (!c.expected.empty()) EXPECT_EQ(tris, c.expected);
        ASSERT_EQ(tris.size(), 3 * (c.points.size() - 2));
        float area = 0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            const float twice = EarClipper::Sign(c.points[size_t(tris[i])], c.points[size_t(tris[i + 1])],
                                                 c.points[size_t(tris[i + 2])]);
            // Every triangle faces the same way, whichever way the polygon ran.
            EXPECT_LE(twice, 0.0f);
            area += std::fabs(twice) * 0.5f;
        }
        EXPECT_NEAR(area, PolygonArea(c.points), 1e-5f);
    }
    EXPECT_TRUE(EarClipper::Triangulate({{0, 0}, {1, 0}}).empty());
    EXPECT_TRUE(EarClipper::Triangulate({}).empty());
}

TEST(EarClipper, InsideTestsAndSigns) {
    const Vector2z A(0, 0), B(2, 0), C(0, 2);
    struct Case {
        Vector2z p;
        bool strict, loose;
    };
    for (const Case& c : {Case{{0.5f, 0.5f}, true, true}, Case{{1, 0}, false, true},
                          Case{{0, 0}, false, true}, Case{{3, 3}, false, false}}) {
        EXPECT_EQ(EarClipper::IntersectsTriangle2(A, B, C, c.p), c.strict) << c.p.x << "," << c.p.z;
        EXPECT_EQ(EarClipper::IntersectsTriangle(A, B, C, c.p), c.loose) << c.p.x << "," << c.p.z;
    }
    // On the line of a zero-area triangle counts as inside.
    EXPECT_TRUE(EarClipper::IntersectsTriangle2({0, 0}, {1, 0}, {2, 0}, {3, 0}));
    EXPECT_GT(EarClipper::Sign(A, B, C), 0.0f);
    EXPECT_EQ(EarClipper::Sign(2.5f), 1);
    EXPECT_EQ(EarClipper::Sign(-0.1f), -1);
    EXPECT_EQ(EarClipper::Sign(0.0f), 0);

    // A corner that repeats its neighbour still triangulates.
    const std::vector<Vector2z> repeated = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(EarClipper::Triangulate(repeated).size(), 9u);
}

TEST(EarClipper, PointAndTriangleRecords) {
    const EarClipTriangle t({0, 0}, {2, -1}, {1, 3});
    EXPECT_EQ(t.bounds.xMin(), 0);
    EXPECT_EQ(t.bounds.yMin(), -1);
    EXPECT_EQ(t.bounds.xMax(), 2);
    EXPECT_EQ(t.bounds.yMax(), 3);

    const Vector2z a(1, 2), b(3, 5);
    EXPECT_EQ(a + b, Vector2z(4, 7));
    EXPECT_EQ(b - a, Vector2z(2, 3));
    EXPECT_EQ(a * b, Vector2z(3, 10));
    EXPECT_EQ(b / a, Vector2z(3, 2.5f));
    EXPECT_EQ(a, Vector2z(1, 2)); // operands unchanged
    EXPECT_EQ(Vector2z::Lerp(a, b, 1.5f), b);
    EXPECT_EQ(Vector2z::Lerp(a, b, 0.5f), Vector2z(2, 3.5f));
    EXPECT_EQ(Vector2z(engine::Vector3(4, 9, 6)).vector3(), engine::Vector3(4, 0, 6));
    EXPECT_EQ(Vector2z(engine::Vector2(4, 6)).y(), 6);
    Vector2z p;
    p.SetVector2({7, 8});
    EXPECT_EQ(p.vector2(), engine::Vector2(7, 8));
    EXPECT_EQ(Vector2z::zero(), Vector2z(0, 0));
}
