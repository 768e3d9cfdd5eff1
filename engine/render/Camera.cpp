/*
 * Turns a camera's settings and its owner's transform into matrices, point conversions and rays,
 * and keeps the camera registered with the render system from construction to destruction. Points
 * go from world to viewport (0..1) to screen pixels and back, with z carried along as the distance
 * in front of the camera. Matrices and pixel rectangles are computed at each call, so a changed
 * setting counts at once.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix.h"
#include "engine/math/Quat.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/serial/Field.h"

namespace engine {

Camera::Camera() {
    RenderSystem::Get().RegisterCamera(this);
}

Camera::~Camera() {
    RenderSystem::Get().UnregisterCamera(this);
}

Ref<Camera> Camera::main() {
    for (Camera* c : RenderSystem::Get().cameras())
        if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return Ref<Camera>(c);
    return {};
}

std::vector<Ref<Camera>> Camera::allCameras() {
    std::vector<Ref<Camera>> out;
    for (Camera* c : RenderSystem::Get().cameras())
        if (c->isActiveAndEnabled()) out.emplace_back(c);
    return out;
}

int Camera::allCamerasCount() {
    return static_cast<int>(allCameras().size());
}

Ref<Camera> Camera::current() {
    return Ref<Camera>(RenderSystem::Get().currentCamera());
}

Vector2 Camera::targetSize() const {
    if (target) return {static_cast<float>(target->width()), static_cast<float>(target->height())};
    Vector2Int s = RenderSystem::Get().screenSize();
    return {static_cast<float>(s.x), static_cast<float>(s.y)};
}

Rect Camera::pixelRect() const {
    Vector2 size = targetSize();
    float x0 = std::clamp(viewportRect.x, 0.0f, 1.0f), y0 = std::clamp(viewportRect.y, 0.0f, 1.0f);
    // Both edges are clamped, not the width, so a rectangle hanging over the border loses its
    // outer part: x -0.25 and width 0.5 on a 1000 pixel target give 0 to 250, not 0 to 500.
    float x1 = std::clamp(viewportRect.x + viewportRect.width, 0.0f, 1.0f);
    float y1 = std::clamp(viewportRect.y + viewportRect.height, 0.0f, 1.0f);
    return {x0 * size.x, y0 * size.y, std::max(0.0f, x1 - x0) * size.x, std::max(0.0f, y1 - y0) * size.y};
}

void Camera::SetPixelRect(const Rect& pixels) {
    Vector2 size = targetSize();
    // An empty target would mean dividing by zero, so the old rectangle stays.
    if (size.x <= 0 || size.y <= 0) return;
    // Stored as fractions, so the viewport scales when the target changes size. Clamping is left
    // to pixelRect.
    viewportRect = {pixels.x / size.x, pixels.y / size.y, pixels.width / size.x, pixels.height / size.y};
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    // Zero or less counts as not set, which is how ResetAspect returns to the viewport's ratio.
    if (aspectOverride > 0.0f) return aspectOverride;
    Rect r = pixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    if (!owner()) return Matrix4x4(1.0f);
    const Transform* t = owner()->transformPtr();
    // The owner's scale is left out, so distances in camera space stay in world units.
    return TRS(t->position(), t->rotation(), Vector3(1.0f));
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return glm::inverse(cameraToWorldMatrix());
}

Matrix4x4 Camera::projectionMatrix() const {
    float a = aspect();
    // orthoSize is half the visible height: size 5 with aspect 2 covers -10 to 10 across and -5 to
    // 5 up.
    if (ortho) return Ortho(-orthoSize * a, orthoSize * a, -orthoSize, orthoSize, nearClip, farClip);
    return Perspective(fov, a, nearClip, farClip);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
    Vector4 clip = projectionMatrix() * view;
    // Keeps the division finite when w is almost zero. Other negative values keep their sign.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    // Maps -1..1 to 0..1. The z comes from camera space rather than clip space, because
    // ViewportToWorldPoint expects a distance there; it is negative behind the camera.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    float a = aspect();
    float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
    Vector3 local;
    if (ortho) {
        local = Vector3(nx * orthoSize * a, ny * orthoSize, v.z);
    } else {
        // Half the visible height at distance 1. With fov 90, h is 1, so viewport point (1, 0.5,
        // 10) at aspect 2 becomes local (20, 0, 10). At z 0 every point falls on the camera's
        // position.
        float h = std::tan(fov * kDeg2Rad * 0.5f);
        local = Vector3(nx * v.z * h * a, ny * v.z * h, v.z);
    }
    return MultiplyPoint3x4(cameraToWorldMatrix(), local);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    Rect r = pixelRect();
    // An empty viewport gives 0 on that axis instead of dividing by zero.
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& v) const {
    Vector3 onNear = ViewportToWorldPoint(Vector3(v.x, v.y, nearClip));
    // Orthographic rays are parallel, so they share the forward axis and differ only in origin.
    // Without an owner there is no transform to read, and +z is used.
    if (ortho || !owner()) {
        Vector3 fwd = owner() ? owner()->transformPtr()->forward() : Vector3(0, 0, 1);
        return Ray(onNear, fwd);
    }
    // Perspective rays spread from the camera's position through the near-plane point; a near
    // distance of 0 would leave no direction.
    return Ray(onNear, onNear - owner()->transformPtr()->position());
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::Render() {
    RenderSystem::Get().RenderCamera(*this);
}

// aspectOverride is not visited, so an aspect set by code is not passed on here.
void Camera::VisitFields(FieldVisitor& v) {
    v("orthographic", ortho);
    v("orthographicSize", orthoSize);
    v("fieldOfView", fov);
    v("nearClipPlane", nearClip);
    v("farClipPlane", farClip);
    v("clearFlags", clear);
    v("backgroundColor", background);
    v("depth", drawDepth);
    v("cullingMask", mask);
    v("targetTexture", target);
    v("depthTextureMode", depthMode);
    v("rect", viewportRect);
    v("allowHDR", hdr);
    v("allowMSAA", msaa);
    v("useOcclusionCulling", occlusion);
}

} // namespace engine
