#pragma once
// The brew in the cauldron: a surface whose height eases towards a fill volume
// between 0 and 1, and a material that carries the brew's colour in a shown
// (base) set and channels. The tray writes the taken ingredient into channel R
// and the finished mix into channel G; stirring blends the shown set towards G
// and the level commits G as the new base once the stir is done.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "level/ColorStyles.h"

class Liquid : public engine::Behaviour {
public:
    using IngredientTextures = ColorStyles::IngredientTextures;

    // Local heights of the surface at volume 0 and 1; the level copies its cauldron's into them.
    float waterLevelMin = 0.55f;
    float waterLevelMax = 6;
    float wantedVolume = 0;
    float currentVolume = 0;
    engine::Ref<engine::MeshRenderer> mr;
    // The renderer's shared material: every liquid drawn with it shows the brew.
    std::shared_ptr<engine::Material> mat;
    engine::Color baseColor{1, 1, 1, 1};
    float baseSmoothness = 0;
    float baseMetallic = 0;
    bool baseUseGlitter = false;
    engine::Color baseGlitterColor{0, 0, 0, 1};

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    // Also called by the level right after it changes the heights, so the surface moves at once.
    void Update() override;

    void SetBaseColor(const IngredientTextures& style);
    void SetBaseValues();
    // Channel 2 writes "B", 1 writes "G", anything else "R".
    void SetIngredientChannel(int channel, const IngredientTextures& style);
    void SetFirstIngredient(const IngredientTextures& style);
    void Mix2ndChannel();
    // t outside [0, 1] acts as the nearest bound; the base fields stay, so it may be repeated.
    void SetStirProgress(float t);
    void MixBase();
    void AddVolume(float v);
    engine::Color GetCurrentColor() const;

    // The surface's local height for a volume.
    float HeightAt(float volume) const;

private:
    // The shared material, fetched again each time: a designer may swap it.
    engine::Material* Mat();
};
