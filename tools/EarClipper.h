#pragma once
// Triangulates a simple polygon on the horizontal x-z plane by ear clipping.
#include <vector>

#include "tools/Vector2z.h"

class EarClipper {
public:
    // Three indices into points per triangle; n - 2 triangles for a simple
    // polygon of n points given in either winding, all facing the same way.
    // Fewer than three points give none.
    static std::vector<int> Triangulate(const std::vector<Vector2z>& points);

    // Twice the signed area of p1, p2, p3: positive when they turn
    // counter-clockwise (x to the right, z upward).
    static float Sign(const Vector2z& p1, const Vector2z& p2, const Vector2z& p3);
    // 1, -1 or 0.
    static int Sign(float n);
    // Strictly inside: a point on an edge or a corner is outside (but a point on
    // the line of a zero-area triangle is inside).
    static bool IntersectsTriangle2(const Vector2z& A, const Vector2z& B, const Vector2z& C,
                                    const Vector2z& P);
    // Inside or on an edge.
    static bool IntersectsTriangle(const Vector2z& A, const Vector2z& B, const Vector2z& C,
                                   const Vector2z& P);
};
