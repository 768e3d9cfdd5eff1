/*
 * Turns a saved Brewling's id into a miniature under this object. The save is looked up, its
 * contributions are split into body, colours and features, and the body template is then
 * instantiated, tinted, given its features and posed.
 */
#include "minigames/BrewlingIngredient.h"

#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "level/MeshAssets.h"

BREW_REGISTER_COMPONENT(BrewlingIngredient)

std::string BrewlingIngredient::BodyTemplateName(const std::string& bodyName, int tier) {
    // The suffix starts at 2: tier 0 gives the plain name, tier 1 adds "_Level2" and tier 2 adds
    // "_Level3".
    return tier > 0 ? bodyName + "_Level" + std::to_string(tier + 1) : bodyName;
}

void BrewlingIngredient::SetBrewlingIdx(int id) {
    brewlingIdx = id;
    const auto saved = PlayerData::GetSavedBrewling(id);
    if (!saved) {
        engine::Log::Warning("BrewlingIngredient: no saved Brewling with id " + std::to_string(id) + " to show");
        return;
    }
    LoadData(*saved);
}

void BrewlingIngredient::LoadData(const PlayerData::SavedBrewling& saved) {
    using Type = IngredientPrizeContribution::ContributionType;
    const IngredientPrizeContribution* body = nullptr;
    std::vector<IngredientPrizeContribution> colours, features;
    for (const auto& c : saved.contributions) {
        // Only the first body counts. Colours and features keep their saved order, which decides
        // the channel a colour fills and the feature that wins a location.
        if (c.contributionType == Type::Body && !body) body = &c;
        if (c.contributionType == Type::Color) colours.push_back(c);
        if (c.contributionType == Type::Feature) features.push_back(c);
    }
    if (!body || !body->bodyId.value()) {
        engine::Log::Warning("BrewlingIngredient: saved Brewling " + std::to_string(saved.brewlingId) +
                             " has no body to show");
        return;
    }
    auto* tpl = MeshAssets::GetPrizeBody(BodyTemplateName(body->bodyId.name, saved.tier));
    if (!tpl) return;
    // Destroyed only once a template has been found, so a save without a usable body leaves the
    // earlier miniature standing.
    if (prizeBody) engine::Destroy(prizeBody->gameObject());
    prizeBody = engine::Instantiate(engine::Ref<PrizeBody>(tpl), transform());
    if (!prizeBody) return;
    if (!colours.empty()) {
        prizeBody->SetColor(colours);
    } else if (const auto* palette = MeshAssets::GetPrizeColor("DefaultBrewling")) {
        prizeBody->SetColor(*palette);
    }
    if (!features.empty()) {
        bool hasTail = false;
        // One tail feature among them is enough to have the body's own tail hidden.
        for (const auto& f : features) hasTail = hasTail || f.featureId.location == PrizeFeatureLocation::Tail;
        prizeBody->AddFeature(features, hasTail);
    }
    // Standing on its cushion, facing the table's camera as on its stand at the end of a level (the body
    // templates stand upright in their own frame), as large as a slot of the tray holds.
    auto t = prizeBody->transform();
    t->SetLocalPosition(engine::Vector3(0, 0.06f, 0));
    t->SetLocalScale(engine::Vector3(kMiniatureScale));
    t->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    if (prizeBody->anim) prizeBody->anim->Play("Idle");
}
