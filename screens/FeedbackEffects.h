#pragma once
// One feedback effect per component, played on the object that carries it:
// a material flash, a scale punch, a camera-rig shake and a rising reward text.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Field.h"
#include "engine/ui/Text.h"

class FlashEffect : public engine::Behaviour {
public:
    inline static bool verboseLogs = false;

    bool flashMatAdded = false;
    std::shared_ptr<engine::Material> tempFlashMat;

    void StartFlashEffect(const engine::AnimationCurve& flashAnimation, std::shared_ptr<engine::Material> flashMaterial,
                          engine::Color flashColor, float duration, bool applyToChildren);
    void AddMaterials(engine::Renderer& renderer, const std::shared_ptr<engine::Material>& flashMat);
    void RemoveLastMaterials(engine::Renderer& renderer);
    engine::Routine DoFlashOneshot(engine::Ref<engine::Renderer> renderer, engine::AnimationCurve curve,
                                   engine::Color color, float duration);

    // A flash cut short (the object switched off, a pooled object returned)
    // must not leave the flash material drawn over the object.
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Renderer> flashedRenderer;
    engine::RoutineHandle routine;
};

class ScaleEffect : public engine::Behaviour {
public:
    engine::Vector3 baseScale{1.0f};

    void Awake() override;
    void StartScaleEffect(const engine::AnimationCurve& scaleAnim, float duration, float multiplier);
    engine::Routine ScaleOneShot(engine::AnimationCurve scaleAnim, float duration, float multiplier);
    void ResetScale();
    // A punch cut short puts the object back at its resting scale.
    void OnDisable() override;

private:
    engine::RoutineHandle routine;
    bool punching = false;
};

class CameraShaker : public engine::Behaviour {
public:
    engine::Vector3 cameraStartPosition{0.0f};
    engine::Quaternion cameraStartRotation{1, 0, 0, 0};
    engine::Vector3 baseCameraStartPosition{0.0f};
    engine::Quaternion baseCameraStartRotation{1, 0, 0, 0};

    void Awake() override;
    void ShakeCamera3D(float shakeDuration, float shakeAmplitude, float shakeFrequency, bool useUnscaledTime);
    void ShakeCamera2D(float shakeDuration, float shakeAmplitude, float shakeFrequency, bool useUnscaledTime);
    engine::Routine DoCameraShake3D(float shakeDuration, float shakeAmplitude, float shakeFrequency,
                                    bool useUnscaledTime);
    engine::Routine DoCameraShake2D(float shakeDuration, float shakeAmplitude, float shakeFrequency,
                                    bool useUnscaledTime);

private:
    engine::Routine Settle(engine::Vector3 lastEuler, bool rotate, bool useUnscaledTime);
    engine::RoutineHandle routine;
};

class FloatingText : public engine::Behaviour {
public:
    engine::Ref<engine::Text> text;
    engine::RoutineHandle r;

    void VisitFields(engine::FieldVisitor& v) override { v("text", text); }
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void SetText(const std::string& value, bool scaleUp);

private:
    // How far it has risen, put in place on the frame's update: whatever lays
    // the text out later in the frame (the garden's panels) then sees it
    // where it is drawn, not one rise step behind.
    engine::Vector3 riseFrom{0.0f}, riseTo{0.0f};
    float risen = 0.0f;
    bool rising = false;
};
