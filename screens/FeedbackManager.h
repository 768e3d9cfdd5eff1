/*
 * Callers use static functions and need no instance: the shared manager is made from a template
 * when first needed. It holds the presets, the camera rig and the time routines, while flashes,
 * scale punches and shakes are played by components on the objects concerned. Object effects can
 * therefore run side by side on different targets, but there is one time effect at a time, and
 * starting another ends it.
 */
#pragma once
// The one entry point for visual feedback on scene objects: flash, scale
// punch, camera shake, hit-stop and slow motion, with the designer's presets.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/serial/Field.h"

class FeedbackManager : public engine::Behaviour {
public:
    // A value added to one of these enums also needs a case in its getter; without one the getter
    // logs an error and returns the preset numbered 0.
    enum class FlashAnimation : int { Quick = 0, Even = 1, FastIn = 2, FastOut = 3, Blinking = 4 };
    enum class FlashMaterial : int { Additive = 0, AlphaBlend = 1, AdditiveRim = 2, AlphaBlenRim = 3 };
    enum class ScaleAnimations : int {
        ScaleIn = 0,
        ScaleInBounce = 1,
        ScaleInBounceHard = 2,
        ScaleInBounceSoft = 3,
        ScaleInWobbly = 4,
        Bounce = 5,
        BounceHard = 6,
        BounceSoft = 7,
        BounceWobbly = 8,
        ScaleOut = 9
    };

    // A named flash with its own curve, tint and length. Names need not be unique.
    struct CustomFlash {
        std::string name;
        engine::AnimationCurve flashAnimation;
        // Materials are made in code; an empty one flashes with the additive preset.
        std::shared_ptr<engine::Material> flashMaterial;
        engine::Color flashColor{1, 1, 1, 1};
        float duration = 0;
        bool applyToChildren = false;
        // The material is not visited, so a setup filled this way has none until code assigns one.
        void VisitFields(engine::FieldVisitor& v) {
            v("name", name);
            v("flashAnimation", flashAnimation);
            v("flashColor", flashColor);
            v("duration", duration);
            v("applyToChildren", applyToChildren);
        }
    };

    // Awake fills those still empty, each with a separate material, so changing one preset does
    // not alter the others.
    std::shared_ptr<engine::Material> additiveFlashMaterial, alphaBlendedFlashMaterial, additiveRimFlashMaterial,
        alphaBlendedRimFlashMaterial;
    engine::AnimationCurve quickCurve, evenCurve, fastInCurve, fastOutCurve, blinking;
    std::vector<CustomFlash> customFlashSetups;
    engine::AnimationCurve scaleIn, scaleInBounce, scaleInBounceHard, scaleInBounceSoft, scaleInWobbly, bounce,
        bounceHard, bounceSoft, bounceWobbly, scaleOut;
    // Both curves are read from 0 to 1 as progress along their ramp: 0 is the ramp's start and 1
    // its end. The ease-out curve therefore rises too, even though it leads back to normal speed.
    engine::AnimationCurve slowmotionEaseIn, slowmotionEaseOut;
    // Empty until the first shake; if the rig is destroyed, the next shake builds a new one.
    engine::Ref<engine::GameObject> cameraShakeParent;
    // At most one of the two runs at a time.
    engine::RoutineHandle hitStopRoutine, slowmotionRoutine;

    // May be empty: unlike the static effect calls, this does not create the manager.
    static engine::Ref<FeedbackManager> Instace() { return _instance; }

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Flash(const engine::Ref<engine::GameObject>& targetObject);
    static void Flash(const engine::Ref<engine::GameObject>& targetObject, bool applyToChildren);
    static void Flash(const engine::Ref<engine::GameObject>& targetObject, float duration, bool applyToChildren);
    static void Flash(const engine::Ref<engine::GameObject>& targetObject, FlashMaterial flashMat, float duration,
                      bool applyToChildren);
    static void Flash(const engine::Ref<engine::GameObject>& targetObject, FlashAnimation flashAnim, float duration,
                      bool applyToChildren);
    // The full form of a preset flash; the shorter preset overloads lead here.
    static void Flash(const engine::Ref<engine::GameObject>& targetObject, FlashAnimation flashAnim,
                      FlashMaterial flashMat, engine::Color flashColor, float duration, bool applyToChildren);
    // Pass the name as a std::string. A bare string literal converts to bool more readily and
    // would select the applyToChildren overload.
    static void Flash(const engine::Ref<engine::GameObject>& targetObject, const std::string& customFlashName);
    // The setup is only read during the call; a null pointer logs an error and plays nothing.
    static void Flash(const engine::Ref<engine::GameObject>& targetObject, const CustomFlash* customFlash);

    static void Scale(const engine::Ref<engine::GameObject>& targetObject, float duration, float scaleMultiplier);
    static void Scale(const engine::Ref<engine::GameObject>& targetObject, ScaleAnimations scaleAnim, float duration,
                      float scaleMultiplier);

    static void CameraShake3D();
    static void CameraShake3D(bool useUnscaledTime);
    static void CameraShake3D(float duration, float amplitude, float frequency, bool useUnscaledTime);
    static void CameraShake2D();
    static void CameraShake2D(bool useUnscaledTime);
    static void CameraShake2D(float duration, float amplitude, float frequency, bool useUnscaledTime);

    // Hit-stop and slow motion ask the time-scale stack for their slow-down,
    // so a freeze held elsewhere (an advert) is never lifted by them.
    static void HitStop();
    // Both times are real seconds, unaffected by the slow-down itself.
    static void HitStop(float duration, float delay);
    // The three times follow one another in real seconds: 0.5 in, 1 held and 0.25 out take about
    // 1.75 s. The scale is the speed during the hold, where 1 is normal.
    static void SlowMotion(float easeInTime, float duration, float easeOutTime, float timeScale);

    std::shared_ptr<engine::Material> GetFlashMaterial(FlashMaterial flashMat) const;
    const engine::AnimationCurve& GetFlashAninmation(FlashAnimation flashAnim) const;
    const engine::AnimationCurve& GetScaleAnimation(ScaleAnimations anim) const;
    // Call this before reading the shared reference, and still test the reference afterwards.
    static void CheckSingltonExists();

private:
    static void StartFlash(const engine::Ref<engine::GameObject>& target, const engine::AnimationCurve& curve,
                           std::shared_ptr<engine::Material> material, engine::Color color, float duration,
                           bool applyToChildren);
    static void Shake(bool is3D, float duration, float amplitude, float frequency, bool useUnscaledTime);
    // Has to be called before either time routine is started.
    void StopTimeRoutines();
    engine::Routine HitStopRoutine(float duration, float delay);
    engine::Routine SlowMotionRoutine(float easeInTime, float duration, float easeOutTime, float timeScale);
    // For use by the time routines only; whoever calls it must later release the held command.
    void SetHeldTimeScale(float scale);

    // The time-scale command the running hit-stop or slow motion holds, or -1.
    int heldTimeIdx = -1;
    // Set in Awake and cleared when that same manager is destroyed.
    inline static engine::Ref<FeedbackManager> _instance;
};
