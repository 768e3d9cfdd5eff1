/*
 * Declares two pairs of overloads that draw an arrow, one pair through gizmos and one through
 * debug lines, each with or without a colour.
 */
#pragma once
// Arrows for the designer's overlay and for debug lines.
#include "engine/math/MathTypes.h"

class DrawArrow {
public:
    // direction also sets the shaft's length, while arrowHeadLength is absolute and does not grow
    // with it.
    static void ForGizmo(const engine::Vector3& pos, const engine::Vector3& direction,
                         float arrowHeadLength = 0.25f, float arrowHeadAngle = 20.0f);
    static void ForGizmo(const engine::Vector3& pos, const engine::Vector3& direction,
                         const engine::Color& color, float arrowHeadLength = 0.25f,
                         float arrowHeadAngle = 20.0f);
    static void ForDebug(const engine::Vector3& pos, const engine::Vector3& direction,
                         float arrowHeadLength = 0.25f, float arrowHeadAngle = 20.0f);
    static void ForDebug(const engine::Vector3& pos, const engine::Vector3& direction,
                         const engine::Color& color, float arrowHeadLength = 0.25f,
                         float arrowHeadAngle = 20.0f);
};
