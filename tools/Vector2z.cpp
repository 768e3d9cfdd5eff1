/*
 * Blends two points; a val of 1.5 counts as 1.
 */
#include "tools/Vector2z.h"

#include <algorithm>

Vector2z Vector2z::Lerp(const Vector2z& a, const Vector2z& b, float val) {
    const float t = std::clamp(val, 0.0f, 1.0f);
    return {a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t};
}
