/*
 * Casts a ray from a screen pixel onto a rectangle's plane, and projects world points back to
 * pixels. ScreenToRectangle gathers camera, plane and pose on construction; ToWorld intersects the
 * ray, ToLocal converts the hit, and Contains compares it with the rectangle. The static
 * conversions from screen points build one such object per call. Without a projection, world x and
 * y are themselves taken as pixels.
 */
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiDrawList.h"

namespace engine {
namespace {

// Rectangles on overlay canvases (and camera canvases without a camera) are
// laid out in screen pixels, so the camera a caller passes along changes
// nothing for them.
const Camera* EffectiveCamera(const RectTransform* rect, const Camera* cam) {
    if (!rect) return nullptr;
    // Overwritten at each canvas on the way up, so the outermost one decides, whatever nested
    // canvases are set to.
    Canvas* found = nullptr;
    for (Transform* t = rect->owner()->transformPtr(); t; t = t->parentPtr())
        if (auto c = t->owner()->GetComponent<Canvas>()) found = c.Get();
    if (found && found->renderMode != RenderMode::WorldSpace && !found->eventCamera()) return nullptr;
    return cam;
}

} // namespace

RectTransformUtility::ScreenToRectangle::ScreenToRectangle(const RectTransform* rect, const Camera* cam) {
    if (!rect) {
        usable = false;
        return;
    }
    cam = EffectiveCamera(rect, cam);
    CameraProjection proj;
    if (ProjectCamera(cam, proj)) {
        projected = true;
        inverseViewProjection = glm::inverse(proj.viewProjection);
        pixelRect = proj.pixelRect;
        // ToWorld divides by this size, so an empty viewport answers false for each point.
        if (pixelRect.width <= 0 || pixelRect.height <= 0) usable = false;
    }
    // The plane is the rectangle's local xy plane: its normal is the rotated z axis, and the
    // transform's position is a point on it.
    normal = rect->rotation() * Vector3(0, 0, 1);
    point = rect->position();
    worldToLocal = rect->worldToLocalMatrix();
    local = rect->rect();
}

bool RectTransformUtility::ScreenToRectangle::ToWorld(Vector2 screen, Vector3& worldPoint) const {
    worldPoint = Vector3(0.0f);
    if (!usable) return false;
    // The unprojected ray starts far down the z axis and runs towards positive z. A rectangle
    // facing along z at depth 0 is hit at t = 1e6, with x and y equal to the pixel.
    Vector3 o(screen, -1e6f), d(0, 0, 1);
    if (projected) {
        // Maps the viewport to -1..1: pixel 480 of a viewport 1920 wide starting at 0 gives -0.5.
        const Vector2 ndc = (screen - pixelRect.min()) / pixelRect.size() * 2.0f - Vector2(1.0f);
        // Unprojects the pixel at clip depths -1 and 1; the line through both points is the ray.
        const Vector4 n = inverseViewProjection * Vector4(ndc, -1.0f, 1.0f),
                      f = inverseViewProjection * Vector4(ndc, 1.0f, 1.0f);
        if (std::abs(n.w) < 1e-12f || std::abs(f.w) < 1e-12f) return false;
        const Vector3 a = Vector3(n) / n.w, b = Vector3(f) / f.w;
        o = a;
        d = glm::normalize(b - a);
    }
    const float denom = glm::dot(normal, d);
    // The plane is seen edge-on, so there is no single hit point and the division below would blow
    // up.
    if (std::abs(denom) < 1e-6f) return false;
    const float t = glm::dot(normal, point - o) / denom;
    // The plane lies behind the ray's start, which with a camera is the point at clip depth -1.
    if (t < 0) return false;
    worldPoint = o + d * t;
    return true;
}

bool RectTransformUtility::ScreenToRectangle::ToLocal(Vector2 screen, Vector2& localPoint) const {
    localPoint = Vector2(0.0f);
    Vector3 w;
    if (!ToWorld(screen, w)) return false;
    // Dropping z loses nothing of note: the hit lies on the plane, where local z is about zero.
    localPoint = Vector2(worldToLocal * Vector4(w, 1));
    return true;
}

bool RectTransformUtility::ScreenToRectangle::Contains(Vector2 screen) const {
    Vector2 l;
    if (!ToLocal(screen, l)) return false;
    // Both edges count: a point on the border of a button still presses it.
    return l.x >= local.xMin() && l.x <= local.xMax() && l.y >= local.yMin() && l.y <= local.yMax();
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector3& worldPoint) {
    return ScreenToRectangle(rect, cam).ToWorld(screenPoint, worldPoint);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector2& localPoint) {
    return ScreenToRectangle(rect, cam).ToLocal(screenPoint, localPoint);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        const Camera* cam) {
    return ScreenToRectangle(rect, cam).Contains(screenPoint);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, const Vector3& p) {
    CameraProjection proj;
    if (!ProjectCamera(cam, proj)) return Vector2(p);
    Vector4 c = proj.viewProjection * Vector4(p, 1.0f);
    // Such a point has no finite place on the screen, and the division is avoided by answering the
    // origin.
    if (std::abs(c.w) < 1e-12f) return Vector2(0.0f);
    Vector2 ndc = Vector2(c) / c.w;
    // Reverses the mapping in ToWorld: -0.5 becomes 0.25, which is pixel 480 of 1920.
    return proj.pixelRect.min() + (ndc * 0.5f + Vector2(0.5f)) * proj.pixelRect.size();
}

Rect RectTransformUtility::ScreenRect(const RectTransform* rect, const Camera* cam) {
    if (!rect) return {};
    cam = EffectiveCamera(rect, cam);
    auto corners = rect->GetWorldCorners();
    // Starting from the opposite extremes lets the first corner set both bounds. All four corners
    // count because a rotation can make a different one outermost: a square of side 100 turned by
    // 45 degrees has bounds about 141 wide.
    Vector2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (auto& c : corners) {
        Vector2 s = WorldToScreenPoint(cam, c);
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

} // namespace engine
