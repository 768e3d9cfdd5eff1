#pragma once
// A Brewling's body: the component on every body template. Its colour
// contributions tint the body's materials through four colour channels, and
// its feature contributions switch on the matching feature objects the body
// carries.
#include <map>
#include <optional>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/serial/Field.h"
#include "level/IngredientPrizeContribution.h"
#include "level/MeshAssets.h"

class PrizeFeature;

class PrizeBody : public engine::Behaviour {
public:
    struct FeatureLocation {
        PrizeFeatureLocation location = PrizeFeatureLocation::Head;
        PrizeFeatureTheme theme = PrizeFeatureTheme::Mane;
        // The feature object, switched on and off as a whole.
        engine::Ref<engine::Transform> transform;
        void VisitFields(engine::FieldVisitor& v) {
            v("location", location);
            v("theme", theme);
            v("transform", transform);
        }
    };

    struct ColorParts {
        PrizeColorLocation location = PrizeColorLocation::Part1;
        std::vector<engine::Ref<engine::MeshRenderer>> mrs;
        void VisitFields(engine::FieldVisitor& v) {
            v("location", location);
            v("mrs", mrs);
        }
    };

    // Shown by the garden worker while it constructs.
    engine::Ref<engine::GameObject> mallet;
    // The first animator on the body or below it, found when the body is created.
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Texture> manualIcon, manualIconMask;
    // The body's own tail, hidden while a tail feature is shown.
    engine::Ref<engine::GameObject> baseTail;
    // The renderers whose materials take the four colour channels.
    std::vector<engine::Ref<engine::Renderer>> smr;
    std::vector<FeatureLocation> featureLocations;
    std::vector<engine::Ref<PrizeFeature>> features;
    std::map<PrizeColorLocation, engine::Color> assignedColors;
    // The locations filled by the last AddFeature.
    std::vector<PrizeFeatureLocation> location;

    void VisitFields(engine::FieldVisitor& v);
    void Awake() override;

    // Tints from the colour contributions in saved order: R and G come from
    // the first palette, B from the second's first colour (else the first's
    // third), A from the third's first colour (else the first's fourth).
    void SetColor(const std::vector<IngredientPrizeContribution>& ipc);
    // Tints from one palette: R, G, B, A take its colours 0 to 3.
    void SetColor(const MeshAssets::PrizeColorList& ipc);
    // Shows the first feature per location whose theme the body carries.
    void AddFeature(const std::vector<IngredientPrizeContribution>& prizeFeature, bool hasTailFeature);

    // The dressing every caller does: the colour contributions (or, without
    // any, the palette "DefaultBrewling"), then the feature contributions,
    // with the tail hidden for a tail feature; without a feature the body
    // keeps the features its template shows.
    void Dress(const std::vector<IngredientPrizeContribution>& contributions);
    void Dress(const std::vector<IngredientPrizeContribution>& colors,
               const std::vector<IngredientPrizeContribution>& features);
    // The contributions of one kind, in order.
    static std::vector<IngredientPrizeContribution>
    OfType(const std::vector<IngredientPrizeContribution>& contributions,
           IngredientPrizeContribution::ContributionType type);

    static constexpr const char* kChannels[4] = {"_ColorR", "_ColorG", "_ColorB", "_ColorA"};

private:
    // A channel left empty keeps the colour it has.
    void WriteChannels(const std::optional<engine::Color> (&channels)[4]);
};
