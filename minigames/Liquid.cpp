/*
 * Eases the surface towards its wanted volume and uses the material itself as the working store
 * for mixing colours. An ingredient goes into the R properties, Mix2ndChannel averages it with the
 * shown set into G, SetStirProgress fades the shown set from the base fields to G, and MixBase
 * copies G into those fields. The order matters, because each step reads what an earlier one left
 * in the material.
 */
#include "minigames/Liquid.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/ColorRYB.h"

BREW_REGISTER_COMPONENT(Liquid)

namespace {

constexpr float kEaseRate = 5;
const engine::Color kOpaqueBlack{0, 0, 0, 1};

std::string Suffix(int channel) {
    if (channel == 2) return "B";
    if (channel == 1) return "G";
    return "R";
}

// The material holds switches as floats written as 0 or 1, so the halfway mark tells them apart.
bool IsOn(float glitterSwitch) { return glitterSwitch > 0.5f; }

} // namespace

void Liquid::VisitFields(engine::FieldVisitor& v) {
    v("waterLevelMin", waterLevelMin);
    v("waterLevelMax", waterLevelMax);
    v("wantedVolume", wantedVolume);
    v("currentVolume", currentVolume);
    v("mr", mr);
    v("baseColor", baseColor);
    v("baseSmoothness", baseSmoothness);
    v("baseMetallic", baseMetallic);
    v("baseUseGlitter", baseUseGlitter);
    v("baseGlitterColor", baseGlitterColor);
}

float Liquid::HeightAt(float volume) const {
    return engine::Lerp(waterLevelMin, waterLevelMax, volume);
}

void Liquid::Awake() {
    transform()->SetLocalScale(engine::Vector3(6, 1, 6));
    // Starting at the wanted volume puts the surface at its height at once, with no rise on the
    // first frames.
    currentVolume = wantedVolume;
    engine::Vector3 p = transform()->localPosition();
    p.y = HeightAt(wantedVolume);
    transform()->SetLocalPosition(p);
    if (!mr) mr = GetComponent<engine::MeshRenderer>();
    if (mr) mat = mr->sharedMaterial();
    if (!mat) engine::Log::Warning("Liquid: \"" + gameObject()->name() + "\" has no material to colour");
}

void Liquid::Update() {
    // The step is bounded by its size, so the surface also sinks towards a
    // lower wanted volume instead of running away from it.
    const float step = std::fabs(wantedVolume - currentVolume) * engine::Time::deltaTime() * kEaseRate;
    // The step is a share of the gap: with a frame of 0.02 s it closes a tenth, so going from 0 to
    // 0.5 starts with 0.05. MoveTowards stops at the target, so a frame longer than 0.2 s does not
    // overshoot.
    currentVolume = engine::MoveTowards(currentVolume, wantedVolume, step);
    engine::Vector3 p = transform()->localPosition();
    p.y = HeightAt(currentVolume);
    transform()->SetLocalPosition(p);
}

// Without a renderer the material found earlier stays in use, and the result may be null. The
// pointer is owned by mat, so use it within the call and do not store it.
engine::Material* Liquid::Mat() {
    if (mr) mat = mr->sharedMaterial();
    return mat.get();
}

void Liquid::SetBaseColor(const IngredientTextures& style) {
    Mat();
    baseColor = style.diffuse;
    baseSmoothness = style.smoothness;
    baseMetallic = style.metallic;
    baseUseGlitter = style.glitter;
    baseGlitterColor = style.glitterColor;
    SetBaseValues();
}

void Liquid::SetBaseValues() {
    auto* m = Mat();
    if (!m) return;
    m->SetColor("_Color", baseColor);
    m->SetFloat("_Glossiness", baseSmoothness);
    m->SetFloat("_Metallic", baseMetallic);
    m->SetFloat("_UseGlitterBase", baseUseGlitter ? 1.0f : 0.0f);
    m->SetColor("_GlitterColorBase", baseGlitterColor);
}

void Liquid::SetIngredientChannel(int channel, const IngredientTextures& style) {
    auto* m = Mat();
    if (!m) return;
    const std::string s = Suffix(channel);
    m->SetColor("_Color" + s, style.diffuse);
    m->SetFloat("_Glossiness" + s, style.smoothness);
    m->SetFloat("_Metallic" + s, style.metallic);
    m->SetFloat("_UseGlitter" + s, style.glitter ? 1.0f : 0.0f);
    m->SetColor("_GlitterColor" + s, style.glitterColor);
}

void Liquid::SetFirstIngredient(const IngredientTextures& style) {
    SetIngredientChannel(0, style);
}

// Reads the shown set, which stirring changes, so it belongs before the first SetStirProgress of a
// stir. Smoothness 0.2 in the brew and 0.8 in the ingredient give 0.5.
void Liquid::Mix2ndChannel() {
    auto* m = Mat();
    if (!m) return;
    m->SetColor("_ColorG", ColorRYB::GetAverageSqrt({m->GetColor("_Color"), m->GetColor("_ColorR")}));
    m->SetFloat("_GlossinessG", engine::Lerp(m->GetFloat("_Glossiness"), m->GetFloat("_GlossinessR"), 0.5f));
    m->SetFloat("_MetallicG", engine::Lerp(m->GetFloat("_Metallic"), m->GetFloat("_MetallicR"), 0.5f));
    const bool baseGlitter = IsOn(m->GetFloat("_UseGlitterBase"));
    const bool ingredientGlitter = IsOn(m->GetFloat("_UseGlitterR"));
    m->SetFloat("_UseGlitterG", baseGlitter || ingredientGlitter ? 1.0f : 0.0f);
    // A side without glitter counts as opaque black, so a leftover glitter colour in its
    // properties cannot tint the mix.
    m->SetColor("_GlitterColorG",
                ColorRYB::GetAverageSqrt({baseGlitter ? m->GetColor("_GlitterColorBase") : kOpaqueBlack,
                                          ingredientGlitter ? m->GetColor("_GlitterColorR") : kOpaqueBlack}));
}

void Liquid::SetStirProgress(float t) {
    auto* m = Mat();
    if (!m) return;
    const float g = m->GetFloat("_UseGlitterG");
    m->SetColor("_Color", engine::ColorLerp(baseColor, m->GetColor("_ColorG"), t));
    m->SetFloat("_Glossiness", engine::Lerp(baseSmoothness, m->GetFloat("_GlossinessG"), t));
    m->SetFloat("_Metallic", engine::Lerp(baseMetallic, m->GetFloat("_MetallicG"), t));
    // A switch cannot fade, so it goes on with the first call if either side glitters; the colour
    // blend below does the fading.
    m->SetFloat("_UseGlitterBase", baseUseGlitter || IsOn(g) ? 1.0f : 0.0f);
    // Glitter that the base does not have fades in from nothing.
    if (!baseUseGlitter) baseGlitterColor.a = 0;
    m->SetColor("_GlitterColorBase", engine::ColorLerp(baseGlitterColor, m->GetColor("_GlitterColorG"), t));
}

void Liquid::MixBase() {
    auto* m = Mat();
    if (!m) return;
    baseColor = m->GetColor("_ColorG");
    baseSmoothness = m->GetFloat("_GlossinessG");
    baseMetallic = m->GetFloat("_MetallicG");
    baseUseGlitter = IsOn(m->GetFloat("_UseGlitterG"));
    baseGlitterColor = m->GetColor("_GlitterColorG");
    // Brings the shown set level with G even if the stir stopped short of 1, so the next
    // ingredient mixes with the finished brew.
    SetBaseValues();
}

void Liquid::AddVolume(float v) {
    // A negative amount lowers the level, and anything beyond the range is lost: 0.9 plus 0.3
    // gives 1.
    wantedVolume = engine::Clamp01(wantedVolume + v);
}

// Gives the mix in G, which during a stir differs from the shown colour. It reads the material
// fetched last and falls back to white without one.
engine::Color Liquid::GetCurrentColor() const {
    return mat ? mat->GetColor("_ColorG") : engine::Color(1, 1, 1, 1);
}
