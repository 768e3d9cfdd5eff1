/*
 * Draws an arrow as a shaft ray from pos along direction, plus short head rays starting at its
 * tip, pos + direction. Gizmo arrows get four head rays, debug arrows two. Head supplies each
 * ray's unit direction, which the callers scale by arrowHeadLength.
 */
#include "tools/DrawArrow.h"

#include "engine/core/Gizmos.h"
#include "engine/math/Quat.h"

using engine::Quaternion;
using engine::Vector3;

namespace {
const Vector3 kForward(0, 0, 1);

// The head's direction: the arrow's own frame, turned back by the head angle.
Vector3 Head(const Quaternion& look, const Vector3& euler) {
    // The right-hand rotation acts first, so euler turns within the arrow's own frame before look
    // aims it.
    return engine::Rotate(look * engine::Euler(euler), kForward);
}
} // namespace

void DrawArrow::ForGizmo(const Vector3& pos, const Vector3& direction, float arrowHeadLength,
                         float arrowHeadAngle) {
    engine::Gizmos::DrawRay(pos, direction);
    Quaternion look = engine::LookRotation(direction);
    const float a = arrowHeadAngle;
    for (const Vector3& euler :
         {Vector3(0, 180 + a, 0), Vector3(0, 180 - a, 0), Vector3(270 + a, 0, 0), Vector3(270 - a, 0, 0)})
        engine::Gizmos::DrawRay(pos + direction, Head(look, euler) * arrowHeadLength);
}

void DrawArrow::ForGizmo(const Vector3& pos, const Vector3& direction, const engine::Color& color,
                         float arrowHeadLength, float arrowHeadAngle) {
    // The colour is not set back afterwards, so gizmo drawing that follows has to choose its own.
    engine::Gizmos::SetColor(color);
    ForGizmo(pos, direction, arrowHeadLength, arrowHeadAngle);
}

void DrawArrow::ForDebug(const Vector3& pos, const Vector3& direction, float arrowHeadLength,
                         float arrowHeadAngle) {
    ForDebug(pos, direction, engine::Color::white(), arrowHeadLength, arrowHeadAngle);
}

void DrawArrow::ForDebug(const Vector3& pos, const Vector3& direction, const engine::Color& color,
                         float arrowHeadLength, float arrowHeadAngle) {
    engine::DebugLines::DrawRay(pos, direction, color);
    Quaternion look = engine::LookRotation(direction);
    const float a = arrowHeadAngle;
    // Turning by 180 plus or minus the angle points both strokes back beside the shaft. For
    // direction (0, 0, 2) and angle 20, the first runs along about (-0.34, 0, -0.94).
    for (const Vector3& euler : {Vector3(0, 180 + a, 0), Vector3(0, 180 - a, 0)})
        engine::DebugLines::DrawRay(pos + direction, Head(look, euler) * arrowHeadLength, color);
}
