/*
 * Turns static feedback calls into running effects. Each call first makes sure the shared manager
 * exists and gives up if it, or the target, is missing. Flash and scale requests take their curve
 * and material from the manager and hand them to an effect component found or added on the target,
 * while shakes go to a rig placed above the main camera. Hit-stop and slow motion run as routines
 * on the manager itself: they replace one another and share one held time-scale command, which has
 * to be released however the routine ends.
 */
#include "screens/FeedbackManager.h"

#include "engine/core/Log.h"
#include "engine/core/TemplateSource.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/TimeKeeper.h"
#include "screens/FeedbackEffects.h"

BREW_REGISTER_COMPONENT(FeedbackManager)

using engine::GameObject;
using engine::Ref;

namespace {
// Tint used by the overloads that take no colour.
const engine::Color kWhite{1, 1, 1, 1};
}

// Covers the curves and custom setups only. The preset materials and the camera rig are made at
// run time, so they are left out here.
void FeedbackManager::VisitFields(engine::FieldVisitor& v) {
    v("quickCurve", quickCurve);
    v("evenCurve", evenCurve);
    v("fastInCurve", fastInCurve);
    v("fastOutCurve", fastOutCurve);
    v("blinking", blinking);
    v("customFlashSetups", customFlashSetups);
    v("scaleIn", scaleIn);
    v("scaleInBounce", scaleInBounce);
    v("scaleInBounceHard", scaleInBounceHard);
    v("scaleInBounceSoft", scaleInBounceSoft);
    v("scaleInWobbly", scaleInWobbly);
    v("bounce", bounce);
    v("bounceHard", bounceHard);
    v("bounceSoft", bounceSoft);
    v("bounceWobbly", bounceWobbly);
    v("scaleOut", scaleOut);
    v("slowmotionEaseIn", slowmotionEaseIn);
    v("slowmotionEaseOut", slowmotionEaseOut);
}

// The first manager to wake becomes the shared one. A later one destroys itself and returns before
// it touches the shared reference or makes any materials.
void FeedbackManager::Awake() {
    if (_instance && _instance.Get() != this) {
        engine::Destroy(this);
        return;
    }
    _instance = Ref<FeedbackManager>(this);
    // Every flash shader reads "_Color" and "_Fade"; the flash shader draws additively.
    for (auto* m : {&additiveFlashMaterial, &alphaBlendedFlashMaterial, &additiveRimFlashMaterial,
                    &alphaBlendedRimFlashMaterial})
        if (!*m) *m = std::make_shared<engine::Material>(std::string("Brew/Flash"));
}

// Clears the way for a new hit-stop or slow motion. A stopped routine never reaches its own
// release at the end, so the command it held is released here; otherwise the game would stay
// slowed. During a hit-stop's opening delay nothing is held yet, and only the routine is stopped.
void FeedbackManager::StopTimeRoutines() {
    StopRoutine(hitStopRoutine);
    StopRoutine(slowmotionRoutine);
    hitStopRoutine = {};
    slowmotionRoutine = {};
    if (heldTimeIdx >= 0) TimeKeeper::StopTimeIdx(heldTimeIdx);
    heldTimeIdx = -1;
}

// The routines end with the object; their slow-down must end with them.
void FeedbackManager::OnDisable() {
    // Never make a time keeper while the world is being torn down.
    if (heldTimeIdx >= 0 && !engine::World::Get().FindObjectsOfType<TimeKeeper>(true).empty())
        TimeKeeper::StopTimeIdx(heldTimeIdx);
    // Forgotten even when no keeper was found, so that a later enable starts with a fresh command
    // instead of a stale index.
    heldTimeIdx = -1;
}

void FeedbackManager::OnDestroy() {
    // If the object was disabled first, the index is already -1 and this second call does nothing.
    OnDisable();
    // Only the current holder clears the shared reference. A duplicate destroyed from Awake also
    // passes through here and must leave the surviving manager in place.
    if (_instance.Get() == this) _instance.Reset();
}

// Relies on Awake running inside Instantiate to fill the shared reference, which is why it is
// tested again straight afterwards. On failure it only logs, so callers still have to test the
// reference themselves.
void FeedbackManager::CheckSingltonExists() {
    if (_instance) return;
    engine::TemplateSource::Instantiate("FeedbackManager");
    if (!_instance) engine::Log::Error("Could not find the FeedbackManager template");
}

std::shared_ptr<engine::Material> FeedbackManager::GetFlashMaterial(FlashMaterial flashMat) const {
    switch (flashMat) {
    case FlashMaterial::Additive: return additiveFlashMaterial;
    case FlashMaterial::AlphaBlend: return alphaBlendedFlashMaterial;
    case FlashMaterial::AdditiveRim: return additiveRimFlashMaterial;
    case FlashMaterial::AlphaBlenRim: return alphaBlendedRimFlashMaterial;
    }
    // Reached only by a number outside the enum, such as one cast from data.
    engine::Log::Error("No material of that type found, using default additive");
    return additiveFlashMaterial;
}

// Returns a reference into the manager, valid only while the manager lives.
const engine::AnimationCurve& FeedbackManager::GetFlashAninmation(FlashAnimation flashAnim) const {
    switch (flashAnim) {
    case FlashAnimation::Quick: return quickCurve;
    case FlashAnimation::Even: return evenCurve;
    case FlashAnimation::FastIn: return fastInCurve;
    case FlashAnimation::FastOut: return fastOutCurve;
    case FlashAnimation::Blinking: return blinking;
    }
    engine::Log::Error("No, animations found, playing default");
    return quickCurve;
}

const engine::AnimationCurve& FeedbackManager::GetScaleAnimation(ScaleAnimations anim) const {
    switch (anim) {
    case ScaleAnimations::ScaleIn: return scaleIn;
    case ScaleAnimations::ScaleInBounce: return scaleInBounce;
    case ScaleAnimations::ScaleInBounceHard: return scaleInBounceHard;
    case ScaleAnimations::ScaleInBounceSoft: return scaleInBounceSoft;
    case ScaleAnimations::ScaleInWobbly: return scaleInWobbly;
    case ScaleAnimations::Bounce: return bounce;
    case ScaleAnimations::BounceHard: return bounceHard;
    case ScaleAnimations::BounceSoft: return bounceSoft;
    case ScaleAnimations::BounceWobbly: return bounceWobbly;
    case ScaleAnimations::ScaleOut: return scaleOut;
    }
    engine::Log::Error("No Scale animation found, check that feedback Manager is setup properly");
    return scaleIn;
}

// Reuses the effect already on the target, so repeated flashes share one component that knows
// about the flash in progress. The target must have been checked by the caller.
void FeedbackManager::StartFlash(const Ref<GameObject>& target, const engine::AnimationCurve& curve,
                                 std::shared_ptr<engine::Material> material, engine::Color color, float duration,
                                 bool applyToChildren) {
    auto effect = target->GetComponent<FlashEffect>();
    if (!effect) effect = target->AddComponent<FlashEffect>();
    effect->StartFlashEffect(curve, std::move(material), color, duration, applyToChildren);
}

// The shorter overloads only fill in defaults (quick curve, additive material, white, half a
// second) and end in the six-argument one, where the checks are made.
void FeedbackManager::Flash(const Ref<GameObject>& targetObject) {
    Flash(targetObject, FlashAnimation::Quick, FlashMaterial::Additive, kWhite, 0.5f, false);
}
void FeedbackManager::Flash(const Ref<GameObject>& targetObject, bool applyToChildren) {
    Flash(targetObject, FlashAnimation::Quick, FlashMaterial::Additive, kWhite, 0.5f, applyToChildren);
}
void FeedbackManager::Flash(const Ref<GameObject>& targetObject, float duration, bool applyToChildren) {
    Flash(targetObject, FlashAnimation::Quick, FlashMaterial::Additive, kWhite, duration, applyToChildren);
}
void FeedbackManager::Flash(const Ref<GameObject>& targetObject, FlashMaterial flashMat, float duration,
                            bool applyToChildren) {
    Flash(targetObject, FlashAnimation::Quick, flashMat, kWhite, duration, applyToChildren);
}
void FeedbackManager::Flash(const Ref<GameObject>& targetObject, FlashAnimation flashAnim, float duration,
                            bool applyToChildren) {
    Flash(targetObject, flashAnim, FlashMaterial::Additive, kWhite, duration, applyToChildren);
}
void FeedbackManager::Flash(const Ref<GameObject>& targetObject, FlashAnimation flashAnim, FlashMaterial flashMat,
                            engine::Color flashColor, float duration, bool applyToChildren) {
    CheckSingltonExists();
    // The test looks at the target's own active flag; a switched-off target is skipped without a
    // log message.
    if (!_instance || !targetObject || !targetObject->activeSelf()) return;
    auto material = _instance->GetFlashMaterial(flashMat);
    // Taken as a copy, so what is passed on does not point into the manager.
    engine::AnimationCurve curve = _instance->GetFlashAninmation(flashAnim);
    StartFlash(targetObject, curve, material, flashColor, duration, applyToChildren);
}

void FeedbackManager::Flash(const Ref<GameObject>& targetObject, const std::string& customFlashName) {
    CheckSingltonExists();
    if (!_instance || !targetObject || !targetObject->activeSelf()) return;
    const CustomFlash* found = nullptr;
    // A later entry of the same name wins.
    for (const auto& c : _instance->customFlashSetups)
        if (c.name == customFlashName) found = &c;
    if (!found) {
        engine::Log::Error("Can't find custom flash");
        return;
    }
    // The copy keeps the setup valid for the whole call, independent of the manager's list that
    // the found pointer refers into.
    CustomFlash copy = *found;
    Flash(targetObject, &copy);
}

void FeedbackManager::Flash(const Ref<GameObject>& targetObject, const CustomFlash* customFlash) {
    CheckSingltonExists();
    if (!_instance || !targetObject || !targetObject->activeSelf()) return;
    if (!customFlash) {
        engine::Log::Error("Can't find custom flash");
        return;
    }
    // The setup's own material wins over the preset.
    auto material = customFlash->flashMaterial ? customFlash->flashMaterial : _instance->additiveFlashMaterial;
    StartFlash(targetObject, customFlash->flashAnimation, material, customFlash->flashColor, customFlash->duration,
               customFlash->applyToChildren);
}

void FeedbackManager::Scale(const Ref<GameObject>& targetObject, float duration, float scaleMultiplier) {
    Scale(targetObject, ScaleAnimations::Bounce, duration, scaleMultiplier);
}

void FeedbackManager::Scale(const Ref<GameObject>& targetObject, ScaleAnimations scaleAnim, float duration,
                            float scaleMultiplier) {
    CheckSingltonExists();
    if (!_instance || !targetObject || !targetObject->activeSelf()) return;
    // The multiplier is not applied here; the effect receives the preset curve unscaled together
    // with it.
    engine::AnimationCurve curve = _instance->GetScaleAnimation(scaleAnim);
    auto effect = targetObject->GetComponent<ScaleEffect>();
    if (!effect) effect = targetObject->AddComponent<ScaleEffect>();
    effect->StartScaleEffect(curve, duration, scaleMultiplier);
}

// The short forms of both shake kinds share the same defaults: 0.35 duration, 0.3 amplitude and
// frequency 5, in scaled time unless asked otherwise.
void FeedbackManager::CameraShake3D() { CameraShake3D(0.35f, 0.3f, 5, false); }
void FeedbackManager::CameraShake3D(bool useUnscaledTime) { CameraShake3D(0.35f, 0.3f, 5, useUnscaledTime); }
void FeedbackManager::CameraShake3D(float duration, float amplitude, float frequency, bool useUnscaledTime) {
    Shake(true, duration, amplitude, frequency, useUnscaledTime);
}
void FeedbackManager::CameraShake2D() { CameraShake2D(0.35f, 0.3f, 5, false); }
void FeedbackManager::CameraShake2D(bool useUnscaledTime) { CameraShake2D(0.35f, 0.3f, 5, useUnscaledTime); }
void FeedbackManager::CameraShake2D(float duration, float amplitude, float frequency, bool useUnscaledTime) {
    Shake(false, duration, amplitude, frequency, useUnscaledTime);
}

// Shakes a parent of the camera rather than the camera, so code that moves the camera itself does
// not fight with the shake. The rig is built on the first shake and reused as long as it exists.
void FeedbackManager::Shake(bool is3D, float duration, float amplitude, float frequency, bool useUnscaledTime) {
    CheckSingltonExists();
    if (!_instance) return;
    auto cam = engine::Camera::main();
    if (!cam) {
        engine::Log::Error("No main camera in scene, please specify the camera you would like to shake");
        return;
    }
    // Bound by reference, so the rig created below is stored in the manager and found again by the
    // next shake.
    auto& rig = _instance->cameraShakeParent;
    if (!rig) {
        rig = GameObject::Create("CameraShakeParent");
        auto camTr = cam->transform();
        auto rigTr = rig->transform();
        // The rig takes over the camera's pose before the camera is hung under it.
        rigTr->SetPosition(camTr->position());
        rigTr->SetRotation(camTr->rotation());
        rigTr->SetLocalScale(camTr->localScale());
        // The camera's old parent has to be read before the camera is moved. The rig then takes
        // the camera's place under it, giving parent, rig, camera, and the camera still follows
        // whatever carried it.
        if (auto parent = camTr->parent()) rigTr->SetParent(parent.Get(), true);
        camTr->SetParent(rigTr.Get(), true);
    }
    auto shaker = rig->GetComponent<CameraShaker>();
    if (!shaker) shaker = rig->AddComponent<CameraShaker>();
    if (is3D)
        shaker->ShakeCamera3D(duration, amplitude, frequency, useUnscaledTime);
    else
        shaker->ShakeCamera2D(duration, amplitude, frequency, useUnscaledTime);
}

void FeedbackManager::HitStop() { HitStop(0.1f, 0.065f); }

// Note the order: the delay comes second but is waited first. With the defaults the slow-down is
// requested 0.065 s after the call and released about 0.165 s after it.
void FeedbackManager::HitStop(float duration, float delay) {
    CheckSingltonExists();
    if (!_instance) return;
    // Must come before the new routine starts, since both kinds of routine store their command in
    // the same index.
    _instance->StopTimeRoutines();
    _instance->hitStopRoutine = _instance->StartRoutine(_instance->HitStopRoutine(duration, delay));
}

void FeedbackManager::SlowMotion(float easeInTime, float duration, float easeOutTime, float timeScale) {
    CheckSingltonExists();
    if (!_instance) return;
    _instance->StopTimeRoutines();
    _instance->slowmotionRoutine =
        _instance->StartRoutine(_instance->SlowMotionRoutine(easeInTime, duration, easeOutTime, timeScale));
}

// One endless command whose target follows the ramp; the stack combines it
// with every other request, so the strongest slow-down still wins.
void FeedbackManager::SetHeldTimeScale(float scale) {
    if (heldTimeIdx < 0) {
        heldTimeIdx = TimeKeeper::SetTimeScale(scale, -1, -1, -1, true);
        return;
    }
    for (auto& c : TimeKeeper::Instance()->timeStack)
        if (c.timeIdx == heldTimeIdx) c.SetTargetTimeScale(scale);
}

engine::Routine FeedbackManager::HitStopRoutine(float duration, float delay) {
    // Both waits use real time. Counted in game time, a 0.1 s hold at a scale of 0.05 would last 2
    // s.
    co_await engine::WaitForSecondsRealtime{delay};
    SetHeldTimeScale(0.05f);
    co_await engine::WaitForSecondsRealtime{duration};
    TimeKeeper::StopTimeIdx(heldTimeIdx);
    heldTimeIdx = -1;
}

engine::Routine FeedbackManager::SlowMotionRoutine(float easeInTime, float duration, float easeOutTime,
                                                   float timeScale) {
    // The ramps start from normal time: whatever else slows the game is
    // combined by the stack, not baked into this request.
    const float s0 = 1;
    float e = easeInTime;
    // Steps in unscaled time, so the ramp does not stretch as the game slows. A ramp of 0.5 s at
    // 0.125 s per frame evaluates the curve at 0, 0.25, 0.5 and 0.75. A zero ease time skips the
    // loop, and with it the division.
    while (e > 0) {
        // Blends from 1 to the wanted scale: for a scale of 0.2 and a curve value of 0.5 this
        // gives 1 - 0.8 * 0.5 = 0.6. The clamp stops an overshooting curve from leaving that
        // range.
        SetHeldTimeScale(s0 + (timeScale - s0) * engine::Clamp01(slowmotionEaseIn.Evaluate(1 - e / easeInTime)));
        e -= engine::Time::unscaledDeltaTime();
        co_await engine::WaitForNextFrame{};
    }
    // The loop ends before the curve is read at 1, so the full slow-down is set here. It also
    // covers a ramp of zero length.
    SetHeldTimeScale(timeScale);
    co_await engine::WaitForSecondsRealtime{duration};
    e = easeOutTime;
    while (e > 0) {
        SetHeldTimeScale(timeScale + (1 - timeScale) * engine::Clamp01(slowmotionEaseOut.Evaluate(1 - e / easeOutTime)));
        e -= engine::Time::unscaledDeltaTime();
        co_await engine::WaitForNextFrame{};
    }
    // Releasing the command, not setting it to 1, is what ends the request; the index is then
    // cleared so the next effect adds its own.
    TimeKeeper::StopTimeIdx(heldTimeIdx);
    heldTimeIdx = -1;
}
