/*
 * Most of the interface is static and can be called without holding an object. The collider
 * queries share one path: PointerRay picks the camera and builds the ray, RaycastFromPointer casts
 * it, and the public overloads filter what was hit. The plane queries all end in PlaneRaycast,
 * while the drag functions depend on the state that Update refreshes each frame.
 */
#pragma once
// The pointer questions the level, the minigames and the garden ask: a press
// off the canvas, a hold, what lies under the pointer, and where the pointer's
// ray meets a plane.
#include <string>

#include "engine/math/Geometry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "framework/Singletons.h"

// The instance exists for the drag state alone. Code that reads the deltas needs one in the scene;
// the ray queries do not.
class RayCastUtil : public SingletonCreate<RayCastUtil> {
public:
    // Limits the collider casts, both single and multiple; the plane tests have no such limit.
    static constexpr float kRayLength = 999.0f;

    static const engine::Plane yZeroPlane;
    static const engine::Plane zZeroPlane;
    // Not const, unlike the two above: the YPlaneRaycast overload that takes a height rebuilds it
    // on each call.
    static engine::Plane yPlane;

    // The pointer's screen position when last sampled, from which the next delta is measured.
    engine::Vector3 lastMouse{0.0f};
    // Movement between two updates in screen units, not scaled by frame time.
    engine::Vector2 _mouseDelta{0.0f};
    bool isPressing = false;

    static bool IsMouseDown();
    // Unlike IsMouseDown, this does not ask whether the pointer is over the UI.
    static bool IsMouseHold();
    static bool IsOverUI();

    static engine::Vector2 mouseDelta();
    static engine::Vector2 mouseDeltaViewport();
    static engine::Vector2 mouseDeltaViewportUniform();

    // A null camera means the main one. Returns false with hit at zero when there is no camera or
    // the ray misses the plane.
    static bool GetScreenToWorldPosition(const engine::Vector3& screenPosition, engine::Vector3& hit,
                                         engine::Camera* cam, const engine::Plane& p);

    // lm is the layer mask handed to the physics cast. An empty result means no camera, no hit or
    // a hit without a collider.
    static engine::Ref<engine::GameObject> GetClickedOnObject(int lm, engine::Camera* cam = nullptr);
    static engine::Ref<engine::GameObject> GetClickedOnObject(engine::Camera* cam = nullptr) {
        return GetClickedOnObject(engine::Physics::AllLayers, cam);
    }
    // The T on the hit collider's own object; a parent's T does not count.
    template <typename T> static engine::Ref<T> GetClickedOnObject(int lm, engine::Camera* cam = nullptr) {
        engine::RaycastHit hit;
        if (!RaycastFromPointer(hit, lm, cam) || !hit.collider) return {};
        // Also empty when something was hit but that object has no T.
        return hit.collider->gameObject()->template GetComponent<T>();
    }
    template <typename T> static engine::Ref<T> GetClickedOnObject(engine::Camera* cam = nullptr) {
        return GetClickedOnObject<T>(engine::Physics::AllLayers, cam);
    }

    static engine::Ref<engine::GameObject> ClickedTag(const std::string& tag, int lm, engine::Camera* cam = nullptr);
    static engine::Ref<engine::GameObject> ClickedTag(const std::string& tag, engine::Camera* cam = nullptr) {
        return ClickedTag(tag, engine::Physics::AllLayers, cam);
    }
    static engine::Ref<engine::GameObject> ClickedAnyTag(const std::string& tag, int lm,
                                                         engine::Camera* cam = nullptr);
    static engine::Ref<engine::GameObject> ClickedAnyTag(const std::string& tag, engine::Camera* cam = nullptr) {
        return ClickedAnyTag(tag, engine::Physics::AllLayers, cam);
    }

    static bool YPlaneRaycast(const engine::Ray& r, engine::Vector3& hit);
    static bool YPlaneRaycast(const engine::Ray& r, float y, engine::Vector3& hit);
    static bool ZPlaneRaycast(const engine::Ray& r, engine::Vector3& hit);
    // hit is meaningful only when this returns true, since zero can be a real hit as well as the
    // value left by a miss.
    static bool PlaneRaycast(const engine::Ray& r, const engine::Plane& plane, engine::Vector3& hit);

    void Awake() override;
    void Update() override;

private:
    static bool RaycastFromPointer(engine::RaycastHit& hit, int lm, engine::Camera* cam);
    // Leaves ray untouched when it returns false.
    static bool PointerRay(engine::Camera* cam, engine::Ray& ray);
};
