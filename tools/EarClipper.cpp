#include "tools/EarClipper.h"

#include <algorithm>
#include <cmath>

namespace {

float Cross(const Vector2z& u, const Vector2z& v) {
    return u.x * v.z - u.z * v.x;
}

// Twice the polygon's signed area, as a fan of triangles from its first point.
float TwiceSignedArea(const std::vector<Vector2z>& points) {
    float twice = 0.0f;
    for (size_t i = 1; i + 1 < points.size(); ++i)
        twice += EarClipper::Sign(points[0], points[i], points[i + 1]);
    return twice;
}

// The exterior angle at b in degrees, signed by the turn a, b, c: negative only
// for a clockwise turn. Zero-length sides give 0 (the corner passes).
float CornerAngle(const Vector2z& a, const Vector2z& b, const Vector2z& c) {
    const float ab = std::hypot(b.x - a.x, b.z - a.z);
    const float bc = std::hypot(c.x - b.x, c.z - b.z);
    if (ab == 0.0f || bc == 0.0f) return 0.0f;
    const float ac2 = (c.x - a.x) * (c.x - a.x) + (c.z - a.z) * (c.z - a.z);
    const float angle = std::acos((ac2 - ab * ab - bc * bc) / (2.0f * ab * bc)) * 57.29578f;
    return angle * (EarClipper::Sign(a, b, c) >= 0.0f ? 1.0f : -1.0f);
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
    if (TwiceSignedArea(points) < 0.0f) std::reverse(list.begin(), list.end());

    int budget = 100;
    while (list.size() >= 4) {
        const size_t m = list.size();
        for (size_t i = 0; i < m; ++i) {
            const int a = list[i], b = list[(i + 1) % m], c = list[(i + 2) % m];
            const Vector2z &A = points[static_cast<size_t>(a)], &B = points[static_cast<size_t>(b)],
                           &C = points[static_cast<size_t>(c)];
            if (CornerAngle(A, B, C) < 0.0f) continue;
            bool blocked = false;
            for (int p : list)
                if (p != a && p != b && p != c &&
                    IntersectsTriangle2(A, B, C, points[static_cast<size_t>(p)])) {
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
