#pragma once
// A free-stirring spoon that a scene can bind: while stirring is allowed, a
// drag moves the spoon within a square over the pot and tilts it, with a
// looping stirring sound while the finger is down. It is independent of the
// level's stirring step and its registry.
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/math/MathTypes.h"

class AudioSourceCtrl;

class FreeStir : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> oldStirTool;
    engine::Ref<engine::GameObject> spoon;
    engine::Ref<engine::GameObject> spoonRotationOffset;
    bool audioIsPlaying = false;
    bool canStir = false;
    // Euler angles in degrees.
    engine::Vector3 lRot{0.0f};
    engine::Ref<AudioSourceCtrl> a;
    bool isPressing = false;
    // Pointer position in pixels.
    engine::Vector3 lastInput{0.0f};
    engine::RoutineHandle stirHapticRoutine;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void Init();
    void RemoveSpoon();
    void StartedStirring();
    void StopStirring();
    void StartStirHaptic() {}
    void StopStirHaptic() {}

private:
    void StopLoop();
};
