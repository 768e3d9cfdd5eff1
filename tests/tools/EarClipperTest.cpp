/*
 * Checks that polygons are cut into triangles correctly, mostly through properties that hold for
 * any valid cut: the number of triangles, the way they face, their total area and which sample
 * points they cover. The earlier tests call EarClipper and its small record types directly. The
 * last one sends outlines through MeshUtil, many of them made by two random generators. One seeded
 * random engine is handed by reference through the generators and the sampling, so adding or
 * moving a draw changes every outline after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "tools/EarClipTriangle.h"
#include "tools/EarClipper.h"
#include "tools/MeshUtil.h"
#include "tools/Vector2z.h"

namespace {

// Shoelace sum over the sides, the modulo closing the outline. The sum is negative for clockwise
// points, hence the fabs. The unit square's sides add 0, 1, 1 and 0, and half of that is 1.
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
        // The listed indices pin the order in which corners are cut, so a different but equally
        // valid cut fails here and passes the checks below.
        if (!c.expected.empty()) {
            EXPECT_EQ(tris, c.expected);
        }
        // Stops the test before the loop reads indices in threes. The L has 6 points, so 4
        // triangles and 12 indices.
        ASSERT_EQ(tris.size(), 3 * (c.points.size() - 2));
        float area = 0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            // Twice the signed area, above zero for counter-clockwise corners, so the check below
            // asks for clockwise ones and lets a flat triangle through.
            const float twice = EarClipper::Sign(c.points[size_t(tris[i])], c.points[size_t(tris[i + 1])],
                                                 c.points[size_t(tris[i + 2])]);
            // Every triangle faces the same way, whichever way the polygon ran.
            EXPECT_LE(twice, 0.0f);
            area += std::fabs(twice) * 0.5f;
        }
        // An overlap or a spill outside the outline would add area and a gap would take some away.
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
    // A point inside, one on a side, one on a corner and one outside: only the two on the border
    // tell the strict test from the loose one.
    for (const Case& c : {Case{{0.5f, 0.5f}, true, true}, Case{{1, 0}, false, true},
                          Case{{0, 0}, false, true}, Case{{3, 3}, false, false}}) {
        EXPECT_EQ(EarClipper::IntersectsTriangle2(A, B, C, c.p), c.strict) << c.p.x << "," << c.p.z;
        EXPECT_EQ(EarClipper::IntersectsTriangle(A, B, C, c.p), c.loose) << c.p.x << "," << c.p.z;
    }
    // On the line of a zero-area triangle counts as inside.
    EXPECT_TRUE(EarClipper::IntersectsTriangle2({0, 0}, {1, 0}, {2, 0}, {3, 0}));
    // With three points Sign gives an area with its sign; with one number it gives just -1, 0 or
    // 1.
    EXPECT_GT(EarClipper::Sign(A, B, C), 0.0f);
    EXPECT_EQ(EarClipper::Sign(2.5f), 1);
    EXPECT_EQ(EarClipper::Sign(-0.1f), -1);
    EXPECT_EQ(EarClipper::Sign(0.0f), 0);

    // A corner that repeats its neighbour still triangulates.
    const std::vector<Vector2z> repeated = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The repeated point still counts: 5 points make 3 triangles, so 9 indices.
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
    // Lerp holds t to the range up to 1, so 1.5 ends at b rather than beyond it.
    EXPECT_EQ(Vector2z::Lerp(a, b, 1.5f), b);
    EXPECT_EQ(Vector2z::Lerp(a, b, 0.5f), Vector2z(2, 3.5f));
    // The height 9 is dropped on the way in and comes back as 0.
    EXPECT_EQ(Vector2z(engine::Vector3(4, 9, 6)).vector3(), engine::Vector3(4, 0, 6));
    EXPECT_EQ(Vector2z(engine::Vector2(4, 6)).y(), 6);
    Vector2z p;
    p.SetVector2({7, 8});
    EXPECT_EQ(p.vector2(), engine::Vector2(7, 8));
    EXPECT_EQ(Vector2z::zero(), Vector2z(0, 0));
}

namespace {

using engine::Vector2;

// Positive when a, b, c run counter-clockwise and zero when they lie on one line. The work is done
// in double because callers go by the sign, which float rounding could flip for thin triangles.
double TwiceArea(Vector2 a, Vector2 b, Vector2 c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Counts the sides crossed by a ray from s towards larger x; an odd count means inside. j trails i
// and starts at the last point, so the closing side is included.
bool InsideOutline(const std::vector<Vector2>& poly, Vector2 s) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vector2 &u = poly[i], &v = poly[j];
        // Comparing both ends with the same strict test counts a corner at the ray's height once
        // where the outline passes through it. It also rules out level sides before the division,
        // so v.y - u.y is not zero.
        if ((u.y > s.y) != (v.y > s.y) && s.x < (v.x - u.x) * (s.y - u.y) / (v.y - u.y) + u.x) in = !in;
    }
    return in;
}

// Fills the outline through the 2D shapes' mesh path and checks what a player
// would see: n - 2 triangles, their areas adding up to the outline's, and every
// sample point covered once inside the outline and never outside it.
void ExpectFillCoversExactly(const std::vector<Vector2>& poly, std::mt19937& rng) {
    engine::Mesh mesh;
    MeshUtil::GetDelauneyTriangulatedMesh(mesh, poly);
    const std::vector<int>& tris = mesh.GetTriangles(0);
    // A failed ASSERT leaves only this function, which is why the calling test looks at
    // HasFatalFailure itself.
    ASSERT_EQ(tris.size(), 3 * (poly.size() - 2));
    const auto& v = mesh.vertices();
    auto corner = [&](size_t k) { return Vector2(v[size_t(tris[k])].x, v[size_t(tris[k])].y); };

    // Both sums are twice the area, so the factor cancels. The outline's terms are measured from
    // the origin with their signs, so parts outside the polygon cancel wherever it lies; the
    // triangles' terms are made positive one by one, so an overlap cannot hide.
    double outline = 0, covered = 0;
    for (size_t i = 0; i < poly.size(); ++i)
        outline += TwiceArea({0, 0}, poly[i], poly[(i + 1) % poly.size()]);
    for (size_t k = 0; k < tris.size(); k += 3)
        covered += std::fabs(TwiceArea(corner(k), corner(k + 1), corner(k + 2)));
    EXPECT_NEAR(covered, std::fabs(outline), 1e-4 * std::fabs(outline));

    Vector2 lo = poly[0], hi = poly[0];
    for (const Vector2& p : poly) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Samples come from the bounding box, so for outlines that do not fill it some fall outside
    // and test for spill.
    std::uniform_real_distribution<float> ux(lo.x, hi.x), uy(lo.y, hi.y);
    for (int s = 0; s < 400; ++s) {
        const Vector2 at(ux(rng), uy(rng));
        int count = 0;
        for (size_t k = 0; k < tris.size(); k += 3) {
            const double d1 = TwiceArea(corner(k), corner(k + 1), at), d2 = TwiceArea(corner(k + 1), corner(k + 2), at),
                         d3 = TwiceArea(corner(k + 2), corner(k), at);
            // Accepts triangles of either facing. A sample exactly on an edge gives a zero and
            // counts for neither neighbour.
            if ((d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0)) ++count;
        }
        ASSERT_EQ(count, InsideOutline(poly, at) ? 1 : 0) << "sample " << at.x << "," << at.y;
    }
}

// The outline of a random hole-free polyomino on an 8 x 8 grid, with every grid
// point along its sides (long straight runs), some of them dropped at random.
std::vector<Vector2> RandomRectilinear(std::mt19937& rng) {
    constexpr int N = 8;
    for (;;) {
        // Cells use 1 to N; the empty ring around them lets the neighbour reads below go one step
        // out without bounds checks.
        bool cell[N + 2][N + 2] = {};
        std::uniform_int_distribution<int> pick(1, N);
        cell[pick(rng)][pick(rng)] = true;
        const int want = std::uniform_int_distribution<int>(3, 30)(rng);
        // Only a pick that joins the shape counts, so the cells stay connected. At most 30 of the
        // 64 are wanted, so there is always a free neighbour left to find.
        for (int grown = 1; grown < want;) {
            const int x = pick(rng), y = pick(rng);
            if (!cell[x][y] && (cell[x - 1][y] || cell[x + 1][y] || cell[x][y - 1] || cell[x][y + 1])) {
                cell[x][y] = true;
                ++grown;
            }
        }
        // No corner where two cells touch only diagonally (the outline would touch itself).
        bool pinched = false;
        // Looks at each 2 x 2 block, ring included, for equal diagonals that differ from each
        // other. Such a corner would start two sides, and `next` can hold only one for each point.
        for (int x = 0; x <= N; ++x)
            for (int y = 0; y <= N; ++y)
                if (cell[x][y] == cell[x + 1][y + 1] && cell[x + 1][y] == cell[x][y + 1] &&
                    cell[x][y] != cell[x + 1][y])
                    pinched = true;
        // No hole: every empty cell reaches the border.
        bool outside[N + 2][N + 2] = {};
        // The flood starts in the ring, which is never filled, and moves through empty cells only;
        // an empty cell it misses is enclosed.
        std::vector<std::pair<int, int>> stack = {{0, 0}};
        outside[0][0] = true;
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx > N + 1 || ny > N + 1 || cell[nx][ny] || outside[nx][ny]) continue;
                outside[nx][ny] = true;
                stack.push_back({nx, ny});
            }
        }
        bool holed = false;
        for (int x = 0; x < N + 2; ++x)
            for (int y = 0; y < N + 2; ++y)
                if (!cell[x][y] && !outside[x][y]) holed = true;
        if (pinched || holed) continue;

        // Each cell's sides counter-clockwise; a side shared by two cells is inside.
        std::map<std::pair<int, int>, std::pair<int, int>> next;
        for (int x = 1; x <= N; ++x)
            for (int y = 1; y <= N; ++y) {
                if (!cell[x][y]) continue;
                // Maps each side's start to its end. A lone cell at (1, 1) gives (1, 1) to (2, 1)
                // to (2, 2) to (1, 2) and back.
                if (!cell[x][y - 1]) next[{x, y}] = {x + 1, y};
                if (!cell[x + 1][y]) next[{x + 1, y}] = {x + 1, y + 1};
                if (!cell[x][y + 1]) next[{x + 1, y + 1}] = {x, y + 1};
                if (!cell[x - 1][y]) next[{x, y + 1}] = {x, y};
            }
        // Connected cells without holes or pinched corners have a single border, so following the
        // links from any start visits every side and returns.
        std::vector<std::pair<int, int>> loop = {next.begin()->first};
        while (next[loop.back()] != loop.front())
            loop.push_back(next[loop.back()]);
        std::vector<Vector2> out;
        std::bernoulli_distribution drop(0.3);
        for (size_t i = 0; i < loop.size(); ++i) {
            const auto &p = loop[(i + loop.size() - 1) % loop.size()], &q = loop[i], &r = loop[(i + 1) % loop.size()];
            // Compares the two steps by cross product, exact in integers. (1, 1), (2, 1), (3, 1)
            // gives 0 == 0 and may be dropped; a turn gives 1 against 0 or the like and is kept,
            // so the outline's shape does not change.
            const bool straight = (q.first - p.first) * (r.second - q.second) == (q.second - p.second) * (r.first - q.first);
            if (straight && drop(rng)) continue;
            // Off the integers, so the straight runs are straight in floats only by being equal.
            out.emplace_back(0.37f * float(q.first) - 1.3f, 0.37f * float(q.second) + 0.7f);
        }
        return out;
    }
}

// A random star-shaped outline whose sides carry extra points along them.
std::vector<Vector2> RandomStarWithPointsOnSides(std::mt19937& rng) {
    // The radius stays above zero and the angles only grow, by 120 degrees at most, so the sides
    // cannot cross.
    std::uniform_real_distribution<float> radius(0.3f, 2.0f);
    std::uniform_int_distribution<int> corners(3, 9), extra(0, 3);
    const int n = corners(rng);
    std::vector<Vector2> rim;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        rim.push_back(radius(rng) * Vector2(std::cos(a), std::sin(a)));
    }
    std::vector<Vector2> out;
    for (int i = 0; i < n; ++i) {
        const Vector2 a = rim[size_t(i)], b = rim[size_t((i + 1) % n)];
        out.push_back(a);
        const int k = extra(rng);
        // Dividing by k + 1 leaves out both ends, so no point is repeated: k = 3 places points at
        // 1/4, 1/2 and 3/4 of the side.
        for (int j = 1; j <= k; ++j)
            out.push_back(a + (b - a) * (float(j) / float(k + 1)));
    }
    return out;
}

} // namespace

TEST(EarClipper, FillOfOutlinesWithStraightRunsCoversExactlyTheOutline) {
    std::mt19937 rng(4517);
    // A bar with an arm: the arm's foot lies on the bar's long straight side.
    const std::vector<Vector2> barWithArm = {{0, 0}, {4, 0}, {4, 1}, {3, 1}, {2, 1}, {2, 3},
                                             {1, 3}, {1, 1}, {0, 1}};
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        // Takes its outline by value, so barWithArm itself keeps its order for the second pass.
        auto flip = [&](std::vector<Vector2> p) {
            if (clockwise) std::reverse(p.begin(), p.end());
            return p;
        };
        ExpectFillCoversExactly(flip(barWithArm), rng);
        for (int round = 0; round < 150; ++round) {
            SCOPED_TRACE(round);
            ExpectFillCoversExactly(flip(RandomRectilinear(rng)), rng);
            ExpectFillCoversExactly(flip(RandomStarWithPointsOnSides(rng)), rng);
            // Without this the remaining rounds would go on after a fatal failure; the traces name
            // the winding and round that met it.
            if (HasFatalFailure()) return;
        }
    }
}
