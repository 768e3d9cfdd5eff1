/*
 * Answers pointer questions in two ways. Awake and Update follow the pointer from frame to frame
 * on the singleton instance, and the mouseDelta functions read the result. The other functions
 * keep no drag state: PointerRay or a given screen position is turned into a ray, which is then
 * cast against colliders or intersected with a plane by PlaneRaycast.
 */
#include "framework/RayCastUtil.h"

#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"

using engine::Input;
using engine::Vector2;
using engine::Vector3;

const engine::Plane RayCastUtil::yZeroPlane(Vector3(0, 1, 0), Vector3(0));
const engine::Plane RayCastUtil::zZeroPlane(Vector3(0, 0, 1), Vector3(0));
engine::Plane RayCastUtil::yPlane(Vector3(0, 1, 0), Vector3(0));

bool RayCastUtil::IsMouseDown() { return Input::GetMouseButtonDown(0) && !IsOverUI(); }

bool RayCastUtil::IsMouseHold() { return Input::GetMouseButton(0); }

// Both the default pointer and pointer 0 are asked; either one over the UI is enough.
bool RayCastUtil::IsOverUI() {
    return engine::EventSystem::IsPointerOverGameObject() || engine::EventSystem::IsPointerOverGameObject(0);
}

Vector2 RayCastUtil::mouseDelta() {
    auto self = Instance();
    // With no instance there is no tracked movement, so callers get zero.
    return self ? self->_mouseDelta : Vector2(0);
}

Vector2 RayCastUtil::mouseDeltaViewport() {
    Vector2 d = mouseDelta();
    // Each axis is divided by its own screen size. On a 1000 by 500 screen a move of (100, 50)
    // gives (0.1, 0.1) here and (0.2, 0.1) in the uniform version, which keeps the direction of
    // the move.
    return {d.x / static_cast<float>(engine::Screen::width()), d.y / static_cast<float>(engine::Screen::height())};
}

Vector2 RayCastUtil::mouseDeltaViewportUniform() {
    return mouseDelta() / static_cast<float>(engine::Screen::height());
}

bool RayCastUtil::PlaneRaycast(const engine::Ray& r, const engine::Plane& plane, Vector3& hit) {
    // Cleared first, so a miss leaves zero and not the caller's old value.
    hit = Vector3(0);
    const Vector3 n = plane.normal;
    const float denom = glm::dot(r.direction, n);
    // A ray parallel to the plane has no single meeting point, and the division below would blow
    // up.
    if (engine::Approximately(denom, 0.0f)) return false;
    const Vector3 point = plane.ClosestPointOnPlane(Vector3(0));
    // The distance along the ray, in lengths of its direction. From (0, 10, 0) straight down to
    // the plane y = 4: (4 - 10) / -1 = 6, so the hit is (0, 4, 0).
    const float e = (glm::dot(n, point) - glm::dot(n, r.origin)) / denom;
    // Rejects planes behind the origin or through it, and also a NaN, which fails every
    // comparison.
    if (!(e > 0)) return false;
    hit = r.origin + r.direction * e;
    return true;
}

bool RayCastUtil::YPlaneRaycast(const engine::Ray& r, Vector3& hit) { return PlaneRaycast(r, yZeroPlane, hit); }

bool RayCastUtil::YPlaneRaycast(const engine::Ray& r, float y, Vector3& hit) {
    // Overwrites the shared yPlane, which keeps this height until the next call.
    yPlane = engine::Plane(Vector3(0, 1, 0), Vector3(0, y, 0));
    return PlaneRaycast(r, yPlane, hit);
}

bool RayCastUtil::ZPlaneRaycast(const engine::Ray& r, Vector3& hit) { return PlaneRaycast(r, zZeroPlane, hit); }

bool RayCastUtil::PointerRay(engine::Camera* cam, engine::Ray& ray) {
    // Declared outside the block so that the Ref lasts as long as the raw pointer taken from it is
    // used.
    engine::Ref<engine::Camera> main;
    if (!cam) {
        main = engine::Camera::main();
        cam = main.Get();
    }
    if (!cam) return false;
    ray = cam->ScreenPointToRay(Input::mousePosition());
    return true;
}

bool RayCastUtil::GetScreenToWorldPosition(const Vector3& screenPosition, Vector3& hit, engine::Camera* cam,
                                           const engine::Plane& p) {
    // Needed here as well, because a missing camera returns before PlaneRaycast can clear it.
    hit = Vector3(0);
    engine::Ref<engine::Camera> main;
    if (!cam) {
        main = engine::Camera::main();
        cam = main.Get();
    }
    if (!cam) return false;
    return PlaneRaycast(cam->ScreenPointToRay(screenPosition), p, hit);
}

bool RayCastUtil::RaycastFromPointer(engine::RaycastHit& hit, int lm, engine::Camera* cam) {
    engine::Ray ray;
    if (!PointerRay(cam, ray)) return false;
    return engine::Physics::Raycast(ray, hit, kRayLength, lm);
}

engine::Ref<engine::GameObject> RayCastUtil::GetClickedOnObject(int lm, engine::Camera* cam) {
    engine::RaycastHit hit;
    if (!RaycastFromPointer(hit, lm, cam) || !hit.collider) return {};
    return hit.collider->gameObject();
}

engine::Ref<engine::GameObject> RayCastUtil::ClickedTag(const std::string& tag, int lm, engine::Camera* cam) {
    auto go = GetClickedOnObject(lm, cam);
    // Tests just the one object the cast reported; with another tag on it the result is empty,
    // even if a tagged object lies further along the ray.
    return go && go->CompareTag(tag) ? go : engine::Ref<engine::GameObject>();
}

engine::Ref<engine::GameObject> RayCastUtil::ClickedAnyTag(const std::string& tag, int lm, engine::Camera* cam) {
    engine::Ray ray;
    if (!PointerRay(cam, ray)) return {};
    // Goes through all the hits and returns the first match in the order RaycastAll gives them.
    for (auto& hit : engine::Physics::RaycastAll(ray, kRayLength, lm))
        if (hit.collider && hit.collider->gameObject()->CompareTag(tag)) return hit.collider->gameObject();
    return {};
}

void RayCastUtil::Awake() {
    SingletonCreate::Awake();
    if (isDuplicate()) return;
    // A button already held when this object wakes may have no press event left to come, so the
    // drag is picked up here.
    if (Input::GetMouseButton(0) && !IsOverUI()) {
        lastMouse = Input::mousePosition();
        isPressing = true;
    }
}

void RayCastUtil::Update() {
    if (IsMouseDown()) {
        // The press frame only records where the drag begins. Pressed at (100, 100) and next seen
        // at (108, 95), the pointer has a delta of (8, -5).
        lastMouse = Input::mousePosition();
        isPressing = true;
    } else if (isPressing && Input::GetMouseButton(0)) {
        const Vector3 now = Input::mousePosition();
        _mouseDelta = Vector2(now.x - lastMouse.x, now.y - lastMouse.y);
        lastMouse = now;
    } else {
        // Without this the last movement would still be reported after release.
        _mouseDelta = Vector2(0);
    }
}
