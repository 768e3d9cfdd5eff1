#pragma once
#include "engine/math/Geometry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;

// Conversions between screen pixels and rectangles. For rectangles on
// screen-space canvases the camera does not matter (pass none); for
// world-space canvases it is the camera that sees them.
class RectTransformUtility {
public:
    // False when the screen ray misses the rectangle's plane (or runs parallel to it).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   const Camera* cam, Vector2& localPoint);
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   const Camera* cam, Vector3& worldPoint);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                             const Camera* cam = nullptr);
    // World point to screen pixels through the camera (identity without one).
    static Vector2 WorldToScreenPoint(const Camera* cam, const Vector3& worldPoint);
    // The screen-pixel bounds of the rectangle's corners.
    static Rect ScreenRect(const RectTransform* rect, const Camera* cam);
};

} // namespace engine
