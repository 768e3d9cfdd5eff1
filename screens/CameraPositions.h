#pragma once
// The named shots of the main camera: snaps it to a marker camera's pose or
// moves it there along a curve. Only the pose is taken from a marker; the main
// camera keeps its lens and every other setting.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/math/AnimationCurve.h"
#include "engine/render/Camera.h"
#include "engine/serial/Field.h"
#include "framework/Singletons.h"

class CameraPositions : public SingletonScene<CameraPositions> {
public:
    enum class CameraPosition : int32_t {
        Start = 0,
        End = 1,
        CauldronSmoke = 2,
        Table = 3,
        Melt = 4,
        Grating = 5,
        Mixing = 6,
        Garden = 7,
        Merge = 8,
    };

    struct CamData {
        CameraPosition position = CameraPosition::Start;
        // Only its world position and rotation are read.
        engine::Ref<engine::Camera> cam;
        void VisitFields(engine::FieldVisitor& v) {
            v("position", position);
            v("cam", cam);
        }
    };

    std::vector<CamData> cams;
    // The last move started; left as it is when that move ends or is stopped.
    engine::RoutineHandle cameraLerp;
    bool testPosition = false;
    CameraPosition currentPosition = CameraPosition::Start;
    engine::AnimationCurve defaultLerpCurve = engine::AnimationCurve::DefaultEaseInOut();
    engine::Ref<engine::Camera> cam;

    static void ForcePosition(CameraPosition position);
    static void LerpPosition(CameraPosition position, float duration);
    static void LerpPosition(CameraPosition position, float duration, const engine::AnimationCurve& curve);

    void Force(CameraPosition position);
    void LerpTo(CameraPosition position, float duration, const engine::AnimationCurve& c);
    void SetPosition(CameraPosition position);

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnValueChanged() override;

private:
    // The first entry for the shot if its marker is set; otherwise logs and gives nullptr.
    const CamData* FindMarker(CameraPosition position) const;
};
