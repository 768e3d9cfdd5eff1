#pragma once
// A separate feature template of the mesh catalogue, found by location and theme.
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/serial/Field.h"
#include "level/IngredientPrizeContribution.h"
#include "level/PrizeBody.h"

class PrizeFeature : public engine::Behaviour {
public:
    PrizeFeatureLocation location = PrizeFeatureLocation::Head;
    PrizeFeatureTheme theme = PrizeFeatureTheme::Mane;
    std::vector<PrizeBody::ColorParts> colorParts;

    void VisitFields(engine::FieldVisitor& v) {
        v("location", location);
        v("theme", theme);
        v("colorParts", colorParts);
    }

    // Sets the main colour of each listed part's renderers' own materials.
    void SetColors(const std::map<PrizeColorLocation, engine::Color>& assignedColors);
};
