#pragma once
// A triangle on the horizontal plane with its bounding rectangle (the
// rectangle's y is the points' z).
#include "engine/math/Geometry.h"
#include "tools/Vector2z.h"

class EarClipTriangle {
public:
    Vector2z a;
    Vector2z b;
    Vector2z c;
    engine::Rect bounds;

    EarClipTriangle(const Vector2z& a, const Vector2z& b, const Vector2z& c);
};
