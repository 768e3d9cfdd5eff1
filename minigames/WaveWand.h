#pragma once
// The wand-tapping step, the last of a level: the player holds a finger down
// and waves; the wand swings over the cauldron and its wave animation
// ("WaveProgress", 0 to 1) advances while the finger is held, coasting down
// after release. At a third, two thirds and the end of it the wand strikes
// the pot; after the third strike the level goes on to brew the Brewling.
// The level adds this component to its wand when the step begins, so the
// defaults below are the tuning values.
#include <deque>
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/Rigidbody.h"

class UI_Ingame;

class WaveWand : public engine::Behaviour {
public:
    static constexpr const char* kWaveProgress = "WaveProgress";

    // Finger travel in screen heights times this is wand travel in world units.
    float sensitivity = 45;
    engine::Vector3 startPos{0.0f};
    engine::Ref<engine::Rigidbody> rb;
    bool isPressing = false;
    // Pointer position in pixels at the previous physics step.
    engine::Vector3 lastPress{0.0f};
    engine::Vector3 wantedPos{0.0f};
    engine::Quaternion wantedRot{1, 0, 0, 0};
    float maxRadiusX = 2;
    float maxRadiusY = 5;
    // Strikes done.
    int progress = 0;
    float currentProgressSpeed = 0;
    float currentProgressWanted = 0;
    float currentProgressActual = 0;
    std::function<void()> onComplete;
    engine::Ref<engine::ParticleSystem> wandSparks;
    engine::Ref<UI_Ingame> ingame;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::ParticleSystem> magicFX;
    float lastSparkTime = 0;
    // The last five finger deltas, oldest first.
    std::deque<engine::Vector3> deltas;

    void VisitFields(engine::FieldVisitor& v) override;
    void FixedUpdate() override;
    void Update() override;

    void StartWave(std::function<void()> onComplete);
    void SetPSColorsToMatchCauldron(engine::GameObject& g);
    void PlayWandSparks();
    void SetCauldronFX();
    void TapCauldron();

private:
    bool started = false;
    // The wave's position when the animator cannot hold it.
    float waveProgress = 0;
    bool animatorHoldsProgress = false;

    float ReadWaveProgress() const;
    void WriteWaveProgress(float value);
    void SetMagicEmission(bool on);
};
