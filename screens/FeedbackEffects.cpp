/*
 * Four short visual responses: a flash on a renderer, a scale punch, a camera shake and a text
 * that rises and fades. Each runs as a routine that advances over frames, and a new flash, punch
 * or shake stops the one before it on the same component. Flash and punch alter something that
 * belongs to the object, so both keep a flag that lets OnDisable undo the change when they are cut
 * short. After a normal end they wait and remove their own component, while the floating text
 * destroys its whole object.
 */
#include "screens/FeedbackEffects.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/math/Random.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/EditorActions.h"
#include "framework/RoutineHelper.h"
#include "garden/GardenPanelInView.h"
#include "garden/GardenUIScaler.h"

BREW_REGISTER_COMPONENT(FlashEffect)
BREW_REGISTER_COMPONENT(ScaleEffect)
BREW_REGISTER_COMPONENT(CameraShaker)
BREW_REGISTER_COMPONENT(FloatingText)

using engine::Vector3;

// ---- FlashEffect ----

namespace {
// A MeshRenderer wins when an object has both kinds. An empty result means the object itself has
// nothing to flash; StartFlashEffect can still go on to its children.
engine::Ref<engine::Renderer> OwnRenderer(engine::GameObject& go) {
    if (auto mesh = go.GetComponent<engine::MeshRenderer>()) return engine::Ref<engine::Renderer>(mesh.Get());
    if (auto skinned = go.GetComponent<engine::SkinnedMeshRenderer>())
        return engine::Ref<engine::Renderer>(skinned.Get());
    return {};
}
float FrameDelta(bool unscaled) { return unscaled ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime(); }
} // namespace

void FlashEffect::StartFlashEffect(const engine::AnimationCurve& flashAnimation,
                                   std::shared_ptr<engine::Material> flashMaterial, engine::Color flashColor,
                                   float duration, bool applyToChildren) {
    auto go = gameObject();
    engine::Ref<engine::Renderer> renderer = OwnRenderer(*go);
    if (renderer) {
        StopRoutine(routine);
        // When a running flash is restarted its material is already on the renderer. Adding
        // another would leave one behind, since the end of a flash removes just one.
        if (!flashMatAdded) AddMaterials(*renderer, flashMaterial);
        flashedRenderer = renderer;
        routine = StartRoutine(DoFlashOneshot(renderer, flashAnimation, flashColor, duration));
    } else if (verboseLogs) {
        engine::Log::Warning("FlashScript: Missing meshrenderer on flash object");
    }
    if (!applyToChildren) return;
    std::vector<engine::Ref<engine::Renderer>> others;
    for (auto& r : go->GetComponentsInChildren<engine::MeshRenderer>())
        others.emplace_back(r.Get());
    for (auto& r : go->GetComponentsInChildren<engine::SkinnedMeshRenderer>())
        others.emplace_back(r.Get());
    for (auto& r : others) {
        if (!r || r.Get() == renderer.Get()) continue;
        auto owner = r->gameObject();
        auto child = owner->GetComponent<FlashEffect>();
        if (!child) child = owner->AddComponent<FlashEffect>();
        // The search above covers the hierarchy, so each child is started with applyToChildren
        // false; with true, every child would search and start the objects below it again. Each
        // child's component adds and removes its own material.
        child->StartFlashEffect(flashAnimation, flashMaterial, flashColor, duration, false);
    }
}

void FlashEffect::AddMaterials(engine::Renderer& renderer, const std::shared_ptr<engine::Material>& flashMat) {
    auto list = renderer.sharedMaterials();
    // The flash works on its own copy, because the colour and fade it sets would otherwise show on
    // everything else that uses flashMat.
    tempFlashMat = flashMat ? std::make_shared<engine::Material>(*flashMat)
                            : std::make_shared<engine::Material>(std::string("Brew/Flash"));
    // The flash material has to be last: the routine reaches it with back() and the removal pops
    // the end of the list. Code that appends a material during a flash would break both.
    list.push_back(tempFlashMat);
    if (dynamic_cast<engine::SkinnedMeshRenderer*>(&renderer))
        renderer.SetMaterials(list);
    else
        renderer.SetSharedMaterials(list);
    if (auto* mesh = renderer.renderMesh(); mesh && mesh->subMeshCount() > 1)
        engine::Log::Error("You have multiple submeshes: Flash effect may look buggy.");
    flashMatAdded = true;
}

void FlashEffect::RemoveLastMaterials(engine::Renderer& renderer) {
    auto list = renderer.sharedMaterials();
    if (list.empty()) {
        engine::Log::Error("There are no materials to remove. Please check for bugs!");
        return;
    }
    // A single entry draws a warning but is removed all the same.
    if (list.size() == 1)
        engine::Log::Warning("You are trying to remove the last material on the meshrenderer! Check that this is "
                             "intentional");
    list.pop_back();
    renderer.SetSharedMaterials(list);
    // Cleared together with the removal, so the next start adds the material again and OnDisable
    // does not pop one that belongs to the object.
    flashMatAdded = false;
}

// The parameters are taken by value because the routine outlives the call that starts it; a
// reference to the caller's curve could dangle after the first wait.
engine::Routine FlashEffect::DoFlashOneshot(engine::Ref<engine::Renderer> renderer, engine::AnimationCurve curve,
                                            engine::Color color, float duration) {
    float t = duration;
    if (auto* r = renderer.Get(); r && !r->sharedMaterials().empty())
        r->sharedMaterials().back()->SetColor("_Color", color);
    while (t >= 0) {
        // t runs down from duration while the curve is read from 0 upwards: with a duration of 0.5
        // and 0.125 left, it is read at 1 - 0.25 = 0.75.
        float f = curve.Evaluate(1 - t / duration);
        t -= engine::Time::deltaTime();
        // Looked up again in each pass, as the renderer may be destroyed during the wait for the
        // next frame.
        auto* r = renderer.Get();
        if (!r) co_return;
        if (!r->sharedMaterials().empty()) r->sharedMaterials().back()->SetFloat("_Fade", f);
        co_await engine::WaitForNextFrame{};
    }
    if (auto* r = renderer.Get()) RemoveLastMaterials(*r);
    // A new flash within these 2 seconds stops this routine, so the component is kept and used
    // again.
    co_await engine::WaitForSeconds{2};
    EditorActions::DestroyImmidiate(this);
}

void FlashEffect::OnDisable() {
    if (flashMatAdded) {
        if (auto* r = flashedRenderer.Get()) RemoveLastMaterials(*r);
        flashMatAdded = false;
    }
}

void FlashEffect::OnDestroy() {
    // After an earlier OnDisable the flag is already false and this changes nothing, so no second
    // material is popped.
    OnDisable();
    tempFlashMat.reset();
}

// ---- ScaleEffect ----

void ScaleEffect::Awake() { baseScale = transform()->localScale(); }

// Takes the present scale as the new base instead of restoring the old one. Call it after resizing
// the object, and not during a punch, whose momentary scale would become the base.
void ScaleEffect::ResetScale() { baseScale = transform()->localScale(); }

void ScaleEffect::StartScaleEffect(const engine::AnimationCurve& scaleAnim, float duration, float multiplier) {
    StopRoutine(routine);
    transform()->SetLocalScale(baseScale);
    routine = StartRoutine(ScaleOneShot(scaleAnim, duration, multiplier));
}

engine::Routine ScaleEffect::ScaleOneShot(engine::AnimationCurve scaleAnim, float duration, float multiplier) {
    punching = true;
    float t = duration;
    while (t >= 0) {
        // The multiplier is an exponent, so a curve value of 1 keeps the base scale whatever the
        // multiplier. A value of 1.2 gives 1.2 with multiplier 1 and 1.44 with multiplier 2.
        float s = std::pow(scaleAnim.Evaluate(1 - t / duration), multiplier);
        transform()->SetLocalScale(baseScale * s);
        t -= engine::Time::deltaTime();
        co_await engine::WaitForNextFrame{};
    }
    transform()->SetLocalScale(baseScale);
    // Cleared before the wait: the punch is over, and OnDisable must not write baseScale over a
    // size set by other code since.
    punching = false;
    co_await engine::WaitForSeconds{2};
    EditorActions::DestroyImmidiate(this);
}

void ScaleEffect::OnDisable() {
    if (!punching) return;
    punching = false;
    transform()->SetLocalScale(baseScale);
}

// ---- CameraShaker ----

void CameraShaker::Awake() {
    baseCameraStartPosition = transform()->localPosition();
    baseCameraStartRotation = transform()->localRotation();
}

void CameraShaker::ShakeCamera3D(float shakeDuration, float shakeAmplitude, float shakeFrequency,
                                 bool useUnscaledTime) {
    // Both kinds of shake share this handle, so starting either one ends the other.
    StopRoutine(routine);
    routine = StartRoutine(DoCameraShake3D(shakeDuration, shakeAmplitude, shakeFrequency, useUnscaledTime));
}

void CameraShaker::ShakeCamera2D(float shakeDuration, float shakeAmplitude, float shakeFrequency,
                                 bool useUnscaledTime) {
    StopRoutine(routine);
    routine = StartRoutine(DoCameraShake2D(shakeDuration, shakeAmplitude, shakeFrequency, useUnscaledTime));
}

engine::Routine CameraShaker::DoCameraShake3D(float shakeDuration, float shakeAmplitude, float shakeFrequency,
                                              bool useUnscaledTime) {
    auto tr = transform();
    // A shake that interrupts another begins from the displaced pose. The closing loop heads for
    // the values taken in Awake instead, so the displacement does not become the new resting
    // place.
    cameraStartPosition = tr->localPosition();
    cameraStartRotation = tr->localRotation();
    const Vector3 e0 = engine::EulerAngles(cameraStartRotation);
    // The eased angles are carried from frame to frame as plain numbers, since angles read back
    // from a rotation can come out in another equivalent form, such as 355 for -5.
    Vector3 last = e0;
    float t = shakeDuration;
    while (t >= 0) {
        float rx = engine::Random::Range(-1.0f, 1.0f);
        float ry = engine::Random::Range(-1.0f, 1.0f);
        // The reach shrinks with the time left: amplitude 0.4 with 0.5 of 2 seconds to go gives
        // 0.1.
        float p = shakeAmplitude * t / shakeDuration;
        // The share of the way to the random target covered in this frame, held to 1 so that it
        // cannot overshoot. A larger shakeFrequency gives a smaller step and a softer shake: a
        // frame of 0.02 gives 0.2 with 7 and 0.1 with 14.
        float k = engine::Clamp01(engine::Time::deltaTime() * 70 / shakeFrequency);
        Vector3 pos = tr->localPosition();
        tr->SetLocalPosition(pos + (cameraStartPosition + Vector3(rx * p, ry * p, 0) - pos) * k);
        last += (e0 + Vector3(20 * rx * p, 20 * ry * p, 0) - last) * k;
        tr->SetRotation(engine::Euler(last));
        t -= FrameDelta(useUnscaledTime);
        co_await engine::WaitForNextFrame{};
    }
    float r = 0.2f;
    while (r >= 0) {
        // d grows from 0 towards 1 as r runs down. The position covers the share d of whatever
        // distance is left, so the approach is faster than linear, while the rotation blends from
        // last, which no longer changes.
        float d = 1 - r / 0.2f;
        Vector3 pos = tr->position();
        tr->SetPosition(pos + (baseCameraStartPosition - pos) * engine::Clamp01(d));
        tr->SetRotation(engine::QuatSlerp(engine::Euler(last), baseCameraStartRotation, engine::Clamp01(d)));
        r -= FrameDelta(useUnscaledTime);
        co_await engine::WaitForNextFrame{};
    }
}

// Uses the same decay and easing as the 3D shake but neither reads nor writes the rotation.
engine::Routine CameraShaker::DoCameraShake2D(float shakeDuration, float shakeAmplitude, float shakeFrequency,
                                              bool useUnscaledTime) {
    auto tr = transform();
    cameraStartPosition = tr->localPosition();
    float t = shakeDuration;
    while (t >= 0) {
        float rx = engine::Random::Range(-1.0f, 1.0f);
        float ry = engine::Random::Range(-1.0f, 1.0f);
        float p = shakeAmplitude * t / shakeDuration;
        float k = engine::Clamp01(engine::Time::deltaTime() * 70 / shakeFrequency);
        Vector3 pos = tr->localPosition();
        tr->SetLocalPosition(pos + (cameraStartPosition + Vector3(rx * p, ry * p, 0) - pos) * k);
        t -= FrameDelta(useUnscaledTime);
        co_await engine::WaitForNextFrame{};
    }
    float r = 0.2f;
    while (r >= 0) {
        float d = 1 - r / 0.2f;
        Vector3 pos = tr->position();
        tr->SetPosition(pos + (baseCameraStartPosition - pos) * engine::Clamp01(d));
        r -= FrameDelta(useUnscaledTime);
        co_await engine::WaitForNextFrame{};
    }
}

// ---- FloatingText ----

void FloatingText::Start() {
    if (!text) text = GetComponentInChildren<engine::Text>(true);
    engine::Color color = text ? text->color : engine::Color(1, 1, 1, 1);
    color.a = 1;
    if (text) text->color = color;
    // From where it was first shown: a reward text made beside other panels
    // was already laid out clear of them before it starts to rise.
    riseFrom = transform()->position();
    riseTo = riseFrom + Vector3(0, 3, 0);
    rising = true;
    engine::Ref<FloatingText> self(this);
    // These callbacks may run after the component is gone, so they hold a reference and test it
    // instead of using this. The first sets the fade and records progress in risen, which Update
    // turns into a position: at t = 0.5 the text is 1.5 above its start with alpha 0.5.
    r = RoutineHelper::Lerp(
        1.5f,
        [self, color](float t) {
            auto* ft = self.Get();
            if (!ft) return;
            ft->risen = engine::Clamp01(t);
            engine::Color c = color;
            c.a = 1 - t;
            if (ft->text) ft->text->color = c;
        },
        [self] {
            auto* ft = self.Get();
            if (!ft) return;
            // Cleared before the destruction, so that an OnDisable it sets off does not try to
            // stop the routine this callback belongs to.
            ft->r = {};
            EditorActions::DestroyImmidiate(ft->gameObject());
        });
}

void FloatingText::Update() {
    // Through its panel's one pose: the layout keeps the rising text clear of the site panels.
    if (rising) PlacePanel(*gameObject(), riseFrom + (riseTo - riseFrom) * risen);
}

void FloatingText::OnDisable() {
    // Left running, the routine would go on fading a disabled text and destroy its object at the
    // end.
    if (r.valid()) RoutineHelper::StopRoutine(r);
    r = {};
}

void FloatingText::SetText(const std::string& value, bool scaleUp) {
    // SetText may be called before Start, so it looks the text up itself.
    if (!text) text = GetComponentInChildren<engine::Text>(true);
    if (text) text->SetText(value);
    // Ask for scaleUp once per text: without a GardenUIScaler each call multiplies the present
    // scale, giving 2.5 and then 6.25 times the first size.
    if (!scaleUp) return;
    // A text that follows the garden's zoom is enlarged in the size the zoom
    // scales, so a zoom during its rise keeps it enlarged.
    if (auto scaler = GetComponent<GardenUIScaler>()) scaler->Enlarge(2.5f);
    else transform()->SetLocalScale(transform()->localScale() * 2.5f);
    if (auto animator = GetComponentInChildren<engine::Animator>(true)) animator->SetEnabled(false);
}
