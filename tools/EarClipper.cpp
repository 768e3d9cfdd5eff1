#include "tools/EarClipper.h"

#include <algorithm>
#include <cmath>

namespace {

float Cross(const Vector2z& u, const Vector2z& v) {
    return u.x * v.z - u.z * v.x;
}

// Twice the signed area of a, b, c, positive for a counter-clockwise turn. The
// differences of floats and their products are exact in double, so the sign is
// exact: a corner on a line reads as on it, never a hair to either side.
double Orient(const Vector2z& a, const Vector2z& b, const Vector2z& c) {
    const double abx = double(b.x) - double(a.x), abz = double(b.z) - double(a.z);
    const double acx = double(c.x) - double(a.x), acz = double(c.z) - double(a.z);
    return abx * acz - abz * acx;
}

// p inside the counter-clockwise triangle A, B, C or on one of its edges.
bool InsideOrOnEdge(const Vector2z& A, const Vector2z& B, const Vector2z& C, const Vector2z& p) {
    return Orient(A, B, p) >= 0.0 && Orient(B, C, p) >= 0.0 && Orient(C, A, p) >= 0.0;
}

// Twice the polygon's signed area, as a fan of triangles from its first point.
double TwiceSignedArea(const std::vector<Vector2z>& points) {
    double twice = 0.0;
    for (size_t i = 1; i + 1 < points.size(); ++i)
        twice += Orient(points[0], points[i], points[i + 1]);
    return twice;
}

} // namespace

float EarClipper::Sign(const Vector2z& p1, const Vector2z& p2, const Vector2z& p3) {
    return (p1.x - p3.x) * (p2.z - p3.z) - (p2.x - p3.x) * (p1.z - p3.z);
}

int EarClipper::Sign(float n) {
    return n > 0.0f ? 1 : n < 0.0f ? -1 : 0;
}

bool EarClipper::IntersectsTriangle2(const Vector2z& A, const Vector2z& B, const Vector2z& C,
                                     const Vector2z& P) {
    const int d1 = Sign(Cross(A - P, B - P));
    const int d2 = Sign(Cross(B - P, C - P));
    const int d3 = Sign(Cross(C - P, A - P));
    return d1 == d2 && d2 == d3;
}

bool EarClipper::IntersectsTriangle(const Vector2z& A, const Vector2z& B, const Vector2z& C,
                                    const Vector2z& P) {
    const float s1 = Sign(P, A, B), s2 = Sign(P, B, C), s3 = Sign(P, C, A);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 < 0 && s2 < 0 && s3 < 0);
}

std::vector<int> EarClipper::Triangulate(const std::vector<Vector2z>& points) {
    const int n = static_cast<int>(points.size());
    std::vector<int> result;
    if (n < 3) return result;
    // The ear test only accepts counter-clockwise corners, so a clockwise
    // polygon is walked backwards; its triangles then face like any other's.
    std::vector<int> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        list[static_cast<size_t>(i)] = i;
    if (TwiceSignedArea(points) < 0.0) std::reverse(list.begin(), list.end());

    int budget = 100;
    while (list.size() >= 4) {
        const size_t m = list.size();
        for (size_t i = 0; i < m; ++i) {
            const int a = list[i], b = list[(i + 1) % m], c = list[(i + 2) % m];
            const Vector2z &A = points[static_cast<size_t>(a)], &B = points[static_cast<size_t>(b)],
                           &C = points[static_cast<size_t>(c)];
            const double turn = Orient(A, B, C);
            if (turn < 0.0) continue;
            // A corner on a straight run (or repeating its neighbour) is cut away as a
            // zero-area triangle: the outline keeps its shape without it. A real ear
            // must hold no other corner, not even on its edges: a corner on the
            // diagonal would leave the rest of the outline touching itself there, and
            // the ears clipped after it would reach outside.
            bool blocked = false;
            if (turn > 0.0)
                for (int p : list)
                    if (p != a && p != b && p != c && InsideOrOnEdge(A, B, C, points[static_cast<size_t>(p)])) {
                        blocked = true;
                        break;
                    }
            if (blocked) continue;
            result.insert(result.end(), {a, b, c});
            list.erase(list.begin() + static_cast<std::ptrdiff_t>((i + 1) % m));
            budget = 100;
            break;
        }
        if (--budget < 0) break;
    }
    result.insert(result.end(), {list[0], list[1], list[2]});
    std::reverse(result.begin(), result.end());
    return result;
}
