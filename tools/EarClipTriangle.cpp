/*
 * Stores the three corners and grows a rectangle from the first over the other two, so corners in
 * either winding give the same bounds.
 */
#include "tools/EarClipTriangle.h"

#include <initializer_list>

EarClipTriangle::EarClipTriangle(const Vector2z& a_, const Vector2z& b_, const Vector2z& c_)
    : a(a_), b(b_), c(c_) {
    float xMin = a.x, xMax = a.x, yMin = a.z, yMax = a.z;
    for (const Vector2z* p : {&b, &c}) {
        if (p->x < xMin) xMin = p->x;
        if (p->x > xMax) xMax = p->x;
        if (p->z < yMin) yMin = p->z;
        if (p->z > yMax) yMax = p->z;
    }
    bounds = engine::Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}
