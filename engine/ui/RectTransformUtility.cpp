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
    Canvas* found = nullptr;
    for (Transform* t = rect->owner()->transformPtr(); t; t = t->parentPtr())
        if (auto c = t->owner()->GetComponent<Canvas>()) found = c.Get();
    if (found && found->renderMode != RenderMode::WorldSpace && !found->eventCamera()) return nullptr;
    return cam;
}

bool ScreenRay(const Camera* cam, Vector2 screen, Vector3& origin, Vector3& dir) {
    CameraProjection proj;
    if (!ProjectCamera(cam, proj)) {
        origin = Vector3(screen, -1e6f);
        dir = Vector3(0, 0, 1);
        return true;
    }
    Matrix4x4 inv = glm::inverse(proj.viewProjection);
    Rect pr = proj.pixelRect;
    if (pr.width <= 0 || pr.height <= 0) return false;
    Vector2 ndc = (screen - pr.min()) / pr.size() * 2.0f - Vector2(1.0f);
    Vector4 n = inv * Vector4(ndc, -1.0f, 1.0f), f = inv * Vector4(ndc, 1.0f, 1.0f);
    if (std::abs(n.w) < 1e-12f || std::abs(f.w) < 1e-12f) return false;
    Vector3 a = Vector3(n) / n.w, b = Vector3(f) / f.w;
    origin = a;
    dir = glm::normalize(b - a);
    return true;
}

} // namespace

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector3& worldPoint) {
    worldPoint = Vector3(0.0f);
    if (!rect) return false;
    cam = EffectiveCamera(rect, cam);
    Vector3 o, d;
    if (!ScreenRay(cam, screenPoint, o, d)) return false;
    Vector3 normal = rect->rotation() * Vector3(0, 0, 1);
    Vector3 p = rect->position();
    float denom = glm::dot(normal, d);
    if (std::abs(denom) < 1e-6f) return false;
    float t = glm::dot(normal, p - o) / denom;
    if (t < 0) return false;
    worldPoint = o + d * t;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector2& localPoint) {
    localPoint = Vector2(0.0f);
    Vector3 w;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, w)) return false;
    localPoint = Vector2(rect->InverseTransformPoint(w));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        const Camera* cam) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local)) return false;
    Rect r = rect->rect();
    // Both edges count: a point on the border of a button still presses it.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, const Vector3& p) {
    CameraProjection proj;
    if (!ProjectCamera(cam, proj)) return Vector2(p);
    Vector4 c = proj.viewProjection * Vector4(p, 1.0f);
    if (std::abs(c.w) < 1e-12f) return Vector2(0.0f);
    Vector2 ndc = Vector2(c) / c.w;
    return proj.pixelRect.min() + (ndc * 0.5f + Vector2(0.5f)) * proj.pixelRect.size();
}

Rect RectTransformUtility::ScreenRect(const RectTransform* rect, const Camera* cam) {
    if (!rect) return {};
    cam = EffectiveCamera(rect, cam);
    auto corners = rect->GetWorldCorners();
    Vector2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (auto& c : corners) {
        Vector2 s = WorldToScreenPoint(cam, c);
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

} // namespace engine
