/*
 * Answers where the wand taps and whether a sight line enters the pot, and drives the crystal's
 * glow and the prize smoke. Awake fetches the curve that GetTapY evaluates, so tap heights depend
 * on it having run.
 */
#include "level/Cauldron.h"

#include <algorithm>
#include <cmath>

#include "engine/fx/ParticleSystem.h"
#include "engine/render/Material.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/RoutineHelper.h"
#include "level/CauldronSmoke.h"
#include "level/CurveManager.h"

BREW_REGISTER_COMPONENT(Cauldron)

void Cauldron::VisitFields(engine::FieldVisitor& v) {
    v("waterMin", waterMin);
    v("waterMax", waterMax);
    v("wandTapHeight", wandTapHeight);
    v("wandTapCurveHeight", wandTapCurveHeight);
    v("ingredientOverCauldronY", ingredientOverCauldronY);
    v("mouthHeight", mouthHeight);
    v("mouthRadius", mouthRadius);
    v("smoke", smoke);
    v("cauldronLight", cauldronLight);
    v("crystal", crystal);
    v("crystalGlow", crystalGlow);
    v("vfxColor", vfxColor);
}

void Cauldron::Awake() {
    ac = CurveManager::GetCurve("EaseIn");
    UpdateGlow(0);
    if (cauldronLight) cauldronLight->SetEnabled(false);
}

float Cauldron::tapY() const {
    return transform()->position().y + wandTapHeight;
}

bool Cauldron::SeenOverMouth(const engine::Ray& sight) const {
    auto t = transform();
    const engine::Vector3 centre = t->TransformPoint(engine::Vector3(0, mouthHeight, 0));
    const engine::Vector3 scale = t->lossyScale();
    // The wider horizontal scale sets the radius, so the mouth stays a circle under uneven
    // scaling; fabs covers mirrored objects.
    const float radius = mouthRadius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    // Only from above: a line rising to the mouth's plane sees the pot's side, not into it.
    if (sight.direction.y > -1e-6f) return false;
    // From a height of 16.6 to a mouth at 6.6 with direction.y -0.5, along is -10 / -0.5 = 20. A
    // negative result means that the eye is already below the mouth.
    const float along = (centre.y - sight.origin.y) / sight.direction.y;
    if (along < 0) return false;
    const engine::Vector3 at = sight.GetPoint(along);
    const float dx = at.x - centre.x, dz = at.z - centre.z;
    return dx * dx + dz * dz < radius * radius;
}

// fabs makes both sides alike. Where the curve gives 0.5, the default height of 5 adds 2.5 to
// tapY.
float Cauldron::GetTapY(float x) const {
    return tapY() + ac.Evaluate(std::fabs(x)) * wandTapCurveHeight;
}

void Cauldron::UpdateGlow(float progress) {
    if (crystal)
        if (auto m = crystal->material()) m->SetFloat("_Fade", progress);
    if (crystalGlow)
        if (auto m = crystalGlow->material()) {
            // The colour is read first so that only its alpha changes.
            engine::Color c = m->GetColor("_Color");
            c.a = progress;
            m->SetColor("_Color", c);
        }
}

void Cauldron::ActivateSmoke(const engine::Color& c, const engine::Ref<engine::Transform>& prizeAnim) {
    if (!smoke) {
        engine::Log::Warning("Cauldron: \"" + gameObject()->name() + "\" has no smoke");
        return;
    }
    smoke->SetActive(true);
    if (auto smokeRenderers = smoke->GetComponentsInChildren<engine::MeshRenderer>(); !smokeRenderers.empty())
        if (auto m = smokeRenderers.front()->material()) {
            m->SetColor("_Color", c);
            // Green and blue drop to 80 percent while red stays, so the shadow is darker and
            // warmer: a green of 0.5 becomes 0.4.
            m->SetColor("_ColorShadow", engine::Color(c.r, c.g * 0.8f, c.b * 0.8f, c.a));
        }
    // Runs over all particle systems under the cauldron, not just those of the smoke.
    for (auto& ps : GetComponentsInChildren<engine::ParticleSystem>()) {
        ps->main.startColor = engine::MinMaxGradient(c);
        ps->Play();
    }
    auto cs = smoke->GetComponent<CauldronSmoke>();
    auto trail = cs ? cs->trailSmoke : engine::Ref<engine::ParticleSystem>{};
    if (!trail) return;
    if (prizeAnim) trail->transform()->SetParent(prizeAnim, false);
    // Set after the change of parent, so the six units count from the new one.
    trail->transform()->SetLocalPosition(engine::Vector3(0, 1, 0) * 6.0f);
    // The trail may have been started by the loop above; it has to wait for the delayed call.
    trail->Stop();
    // The trail can be destroyed during the wait, so it is checked again before playing.
    RoutineHelper::DelayedCall(3.0f, [trail] {
        if (trail) trail->Play();
    });
}
