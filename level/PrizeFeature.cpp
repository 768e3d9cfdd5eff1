/*
 * Paints a feature's parts from the colours assigned to the body; a part whose location has no
 * assigned colour keeps the one its materials have.
 */
#include "level/PrizeFeature.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(PrizeFeature)

void PrizeFeature::SetColors(const std::map<PrizeColorLocation, engine::Color>& assignedColors) {
    for (const auto& part : colorParts) {
        auto it = assignedColors.find(part.location);
        if (it == assignedColors.end()) continue;
        for (const auto& mr : part.mrs)
            if (mr)
                if (auto material = mr->material()) material->SetColor(it->second);
    }
}
