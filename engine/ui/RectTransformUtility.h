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

    // The conversions above for many points on one rectangle: its camera,
    // plane and pose are looked up once, for as long as none of them moves.
    class ScreenToRectangle {
    public:
        ScreenToRectangle(const RectTransform* rect, const Camera* cam);
        bool ToWorld(Vector2 screenPoint, Vector3& worldPoint) const;
        bool ToLocal(Vector2 screenPoint, Vector2& localPoint) const;
        bool Contains(Vector2 screenPoint) const;

    private:
        bool projected = false; // through a camera, else a straight ray along z
        bool usable = true;
        Matrix4x4 inverseViewProjection{1.0f};
        Rect pixelRect;
        Vector3 normal{0, 0, 1}, point{0.0f};
        Matrix4x4 worldToLocal{1.0f};
        Rect local;
    };
};

} // namespace engine
