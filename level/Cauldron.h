#pragma once
// The cauldron: how high the liquid may stand, where the wand taps, where
// ingredients hover, its charge crystal and glow, its light and its smoke.
#include "engine/core/GameObject.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

class Cauldron : public engine::Behaviour {
public:
    float waterMin = 0.55f;
    float waterMax = 6;
    float wandTapHeight = 5;
    float wandTapCurveHeight = 5;
    // World height at which ingredients hover over the cauldron.
    float ingredientOverCauldronY = 9;
    // The open mouth, in the cauldron's own space: the rim's height over its foot and how far out the rim
    // reaches (what lands on the rim is turned back in).
    float mouthHeight = 6.6f;
    float mouthRadius = 3.75f;
    engine::Ref<engine::GameObject> smoke;
    engine::Ref<engine::Light> cauldronLight;
    engine::Ref<engine::Renderer> crystal;
    engine::Ref<engine::Renderer> crystalGlow;
    engine::AnimationCurve ac;
    engine::Color vfxColor{1, 1, 1, 1};

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;

    float tapY() const;
    // Whether a sight line (a ray from the eye) passes through the open mouth: it comes down onto the
    // mouth's plane inside the rim. What is drawn anywhere along such a line shows over the mouth.
    bool SeenOverMouth(const engine::Ray& sight) const;
    // x: the wand's offset from the centre, -1 to 1.
    float GetTapY(float x) const;
    void UpdateGlow(float progress);
    // The prize step's smoke in the liquid's colour; the trail moves to the
    // Brewling's animator (prizeAnim) and starts rising after three seconds.
    void ActivateSmoke(const engine::Color& liquidColor, const engine::Ref<engine::Transform>& prizeAnim);
};
