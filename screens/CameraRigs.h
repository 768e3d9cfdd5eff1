/*
 * Declares the state and calls of both rigs. The panner selects a CameraData record by its A, B or
 * C position, either at once or by a transition that a single routine handle tracks; its Start
 * goes through OnValueChanged, so first setup and later changes share one path. The follow rig
 * owns a list of LockedView objects, each with its own weight, duration and fades, that can return
 * a blend of a given position and ortho size.
 */
#pragma once
// Two camera rigs a scene may use beside the named shots: a panner between up
// to three marker cameras, and a 2D side-view follow camera with weighted view locks.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/serial/Field.h"
#include "framework/Singletons.h"

class CameraPanner : public CustomBehaviour {
public:
    // The explicit numbers tie each position to a fixed value, so reordering the list cannot make
    // a stored number select another camera.
    enum class CameraPosition : int { A = 0, B = 1, C = 2 };
    struct CameraData {
        CameraPosition cameraPosition = CameraPosition::A;
        engine::Ref<engine::Camera> cam;
        float transitionDuration = 2;
        void VisitFields(engine::FieldVisitor& v) {
            v("cameraPosition", cameraPosition);
            v("cam", cam);
            v("transitionDuration", transitionDuration);
        }
    };

    std::vector<CameraData> cameraPositions;
    engine::AnimationCurve curve = engine::AnimationCurve::DefaultEaseInOut();
    CameraPosition currentCameraPosition = CameraPosition::A;
    engine::Ref<engine::Camera> cam;
    engine::RoutineHandle activeCameraLerp;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override { OnValueChanged(); }
    void OnValueChanged() override;
    void SnapToCameraPosition(CameraPosition newPosition);
    // Left out, onComplete is an empty std::function, and calling an empty one throws, so it must
    // be tested before it is run.
    void LerpToCameraPosition(CameraPosition newPosition, std::function<void()> onComplete = nullptr);

private:
    const CameraData* Find(CameraPosition p) const;
};

class LockedView {
public:
    bool isFixedTime = true;
    int priority = 0;
    float weight = 0;
    bool isLockedToTarget = false;
    engine::Ref<engine::Rigidbody2D> lockedTarget;
    engine::Vector2 lockedPosition{0.0f};
    float lockedOrtho = 5;
    bool isLocked = false;
    bool isLockedCounting = false;
    float lockedStartTime = 0;
    float lockedDuration = 0;
    float lockedFadeInDuration = -1;
    float lockedFadeOutDuration = -1;
    engine::AnimationCurve curve = engine::AnimationCurve::DefaultEaseInOut();

    // Subclasses may replace the locking, weight and countdown steps; the virtual destructor lets
    // them be destroyed through a LockedView pointer.
    virtual ~LockedView() = default;

    // A lock still counts while it fades: with isLocked false, a weight of 0.3 keeps it in force,
    // and one of 0.00005 is treated as gone.
    bool isViewLocked() const { return isLocked || weight > 0.0001f; }
    float deltaTime() const;
    float time() const;

    void LockViewOnTarget(engine::Ref<engine::Rigidbody2D> target, float ortho, float duration, float fadeIn,
                          float fadeOut);
    void LockViewAtPos(engine::Vector2 position, float ortho, float duration, float fadeIn, float fadeOut);
    virtual void LockView(float duration, float fadeIn, float fadeOut);
    virtual void UpdateWeight();
    virtual void StartLockedCountdown();
    // Const, so asking for the blend does not advance the weight; UpdateWeight is a separate call.
    void GetBlendedPosAndOrtho(engine::Vector2 pos, float ortho, engine::Vector2& outPos, float& outOrtho) const;
};

class CameraFollow : public engine::Behaviour {
public:
    engine::Ref<engine::Rigidbody2D> target;
    std::vector<engine::Ref<engine::Rigidbody2D>> altTargets;
    float targetRadius = 3;
    engine::Vector2 center{0.0f};
    engine::Vector2 targetArea{0.5f, 0.5f};
    bool showGUI = true;
    float orthoDamp = 0.2f;
    float followDampX = 0.2f;
    float followDampY = 0.2f;
    float ceilingHeight = 400;
    std::vector<std::shared_ptr<LockedView>> lockedViews;
    engine::Vector2 orthoLimits{15, 15};
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::Rigidbody2D> rb2d;
    engine::Rect currentScreenArea;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void FixedUpdate() override;

    void LockViewOnTarget(float ortho, float duration, float fadeInDuration, float fadeOutDuration, int priority);
    void LockViewAtPosition(engine::Vector2 position, float ortho, float duration, float fadeInDuration,
                            float fadeOutDuration, int priority);
    // Drops the locks at once, with no fade out. A lock that is also held through another
    // shared_ptr stays alive but no longer belongs to this rig.
    void ClearAllViewLocks() { lockedViews.clear(); }

    engine::Rect GetFocusAreaRect() const;
    engine::Rect ShapeFocusAreaToFitTargetArea(engine::Rect focus) const;
    // Static, so the result cannot depend on one rig's fields; the caller passes the area, focus
    // and centre.
    static engine::Rect GetFullScreenRectFromTargetArea(engine::Vector2 targetArea, engine::Rect focus,
                                                        engine::Vector2 center);
    engine::Rect GetTargetOnlyRect() const;
    // Debug lines are an editor aid; the running game draws nothing.
    void DrawRect(const engine::Rect&, const engine::Color&) const {}

private:
    void JumpTo(engine::Vector2 pos, float ortho);
    static float Aspect();
};
