/*
 * Recolours in two steps: the splat systems first get a pure channel colour, then, if a style name
 * is given, one looked-up style goes to the colour particles and both mesh lists. Null list
 * entries and renderers without a material are skipped.
 */
#include "minigames/SetPSColors.h"

#include <memory>

#include "engine/render/Material.h"
#include "engine/serial/TypeRegistry.h"
#include "level/ColorStyles.h"

BREW_REGISTER_COMPONENT(SetPSColors)

namespace {

void SetGlitter(engine::Material& m, const ColorStyles::IngredientTextures& style) {
    m.SetFloat("_UseGlitterBase", style.glitter ? 1.0f : 0.0f);
    m.SetColor("_GlitterColorBase", style.glitterColor);
}

void ColourRenderer(engine::MeshRenderer& r, const ColorStyles::IngredientTextures& style, bool solid) {
    auto m = r.material();
    if (!m) return;
    engine::Color c = style.diffuse;
    if (solid) c.a = 1;
    m->SetColor(c);
    SetGlitter(*m, style);
}

} // namespace

void SetPSColors::VisitFields(engine::FieldVisitor& v) {
    v("splatmapPs", splatmapPs);
    v("colorPs", colorPs);
    v("colorMr", colorMr);
    v("colorSolidMr", colorSolidMr);
}

// The brightness is the sum of the three channels: (0.2, 0.3, 0.1) in channel 1 becomes (0, 0.6,
// 0, 1). Applying it again keeps that sum, so a system can change channels repeatedly; a channel
// outside 0 to 2 gives black and loses it.
engine::Color SetPSColors::SplatColor(const engine::Color& designed, int channel) {
    const float s = designed.r + designed.g + designed.b;
    return {channel == 0 ? s : 0.0f, channel == 1 ? s : 0.0f, channel == 2 ? s : 0.0f, 1.0f};
}

void SetPSColors::SetPS(int splatmapChannel, const std::string& ingredientTexId) {
    for (auto& ps : splatmapPs)
        if (ps) ps->main.startColor = engine::MinMaxGradient(SplatColor(ps->main.startColor.color(), splatmapChannel));
    if (ingredientTexId.empty()) return;
    const auto style = ColorStyles::GetIngredientTexture(ingredientTexId);
    for (auto& ps : colorPs) {
        if (!ps) continue;
        ps->main.startColor = engine::MinMaxGradient(style.diffuse);
        auto& m = ps->renderer.material;
        // A material without this property is left alone and stays shared; its system changes only
        // in start colour.
        if (!m || !m->HasProperty("_UseGlitterBase")) continue;
        // Each system gets a material of its own, so recolouring one leaves the others.
        if (m.use_count() > 1) m = std::make_shared<engine::Material>(*m);
        SetGlitter(*m, style);
    }
    for (auto& r : colorMr)
        if (r) ColourRenderer(*r, style, false);
    for (auto& r : colorSolidMr)
        if (r) ColourRenderer(*r, style, true);
}
