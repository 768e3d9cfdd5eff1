#include "level/Cauldron.h"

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

float Cauldron::GetTapY(float x) const {
    return tapY() + ac.Evaluate(std::fabs(x)) * wandTapCurveHeight;
}

void Cauldron::UpdateGlow(float progress) {
    if (crystal)
        if (auto m = crystal->material()) m->SetFloat("_Fade", progress);
    if (crystalGlow)
        if (auto m = crystalGlow->material()) {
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
            m->SetColor("_ColorShadow", engine::Color(c.r, c.g * 0.8f, c.b * 0.8f, c.a));
        }
    for (auto& ps : GetComponentsInChildren<engine::ParticleSystem>()) {
        ps->main.startColor = engine::MinMaxGradient(c);
        ps->Play();
    }
    auto cs = smoke->GetComponent<CauldronSmoke>();
    auto trail = cs ? cs->trailSmoke : engine::Ref<engine::ParticleSystem>{};
    if (!trail) return;
    if (prizeAnim) trail->transform()->SetParent(prizeAnim, false);
    trail->transform()->SetLocalPosition(engine::Vector3(0, 1, 0) * 6.0f);
    trail->Stop();
    RoutineHelper::DelayedCall(3.0f, [trail] {
        if (trail) trail->Play();
    });
}
