#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/serial/Instantiate.h"
#include "framework/PlayerData.h"
#include "garden/GardenController.h"
#include "level/BrewlingImages.h"
#include "level/IngredientBase.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"
#include "level/PrizeBody.h"

namespace {

using Contribution = IngredientPrizeContribution;
using Type = Contribution::ContributionType;

// The ingredient templates' contributions, in order; a name the catalogue
// does not hold gives nothing, with one line, so the rest still counts.
std::vector<Contribution> ContributionsOf(const std::vector<std::string>& names) {
    std::vector<Contribution> out;
    for (const auto& name : names) {
        engine::GameObject* go = LevelAssets::GetIngredient(name);
        IngredientBase* ingredient = go ? go->GetComponent<IngredientBase>().Get() : nullptr;
        if (!ingredient) {
            engine::Log::Error("Level.CreatePrize: no ingredient \"" + name + "\" in the catalogue; it adds nothing");
            continue;
        }
        out.push_back(ingredient->prizeContribution);
    }
    return out;
}

const Contribution* FirstOf(const std::vector<Contribution>& contributions, Type type) {
    for (const auto& c : contributions)
        if (c.contributionType == type) return &c;
    return nullptr;
}

// Where the first contribution of that kind sits in the list, or -1.
int IndexOfFirst(const std::vector<Contribution>& contributions, Type type) {
    for (size_t i = 0; i < contributions.size(); ++i)
        if (contributions[i].contributionType == type) return static_cast<int>(i);
    return -1;
}

} // namespace

// The shown Brewling: a copy of the body template under the stand, dressed
// with every colour and feature it was given.
static engine::Ref<PrizeBody> ShowPrize(const engine::Ref<engine::Animator>& prizeAnim, PrizeBody& bodyTemplate,
                                        const std::vector<Contribution>& colors,
                                        const std::vector<Contribution>& features) {
    engine::Ref<engine::Transform> parent = prizeAnim ? prizeAnim->transform() : engine::Ref<engine::Transform>();
    auto prize = engine::Instantiate(engine::Ref<PrizeBody>(&bodyTemplate), parent);
    if (prize) prize->Dress(colors, features);
    return prize;
}

// Saves the record and takes its portrait; the id of the new Brewling.
static int SaveAndPicture(PlayerData::SavedBrewling& record) {
    const int id = PlayerData::SaveBrewling(record);
    BrewlingImages::Portray(id);
    return id;
}

static void CreateMergedPrize(Level& level);

void Level::CreatePrize() {
    // A level that saves nothing names no Brewling, so the popup never shows an older one as new.
    savedBrewlingId = -1;
    if (isBrewlingMergeLevel) {
        CreateMergedPrize(*this);
    } else {
        const std::vector<Contribution> contributions = ContributionsOf(addedIngredients);
        const Contribution* body = FirstOf(contributions, Type::Body);
        PrizeBody* bodyTemplate = body ? body->bodyId.value() : nullptr;
        if (!bodyTemplate) {
            engine::Log::Error("Level.CreatePrize: " +
                               (body ? "the body \"" + body->bodyId.name + "\" has no template"
                                     : std::string("no body among the ingredients")) +
                               "; no Brewling is brewed");
        } else {
            prize = ShowPrize(prizeAnim, *bodyTemplate, PrizeBody::OfType(contributions, Type::Color),
                              PrizeBody::OfType(contributions, Type::Feature));
            PlayerData::SavedBrewling record;
            record.brewlingId = -1;
            record.contributions = contributions;
            record.ingredients = addedIngredients;
            record.tier = 0;
            savedBrewlingId = SaveAndPicture(record);
        }
    }
    manaCrystalsEarned = 10;
    PlayerData::AddManaCrystals(manaCrystalsEarned);
    if (prizeAnim) {
        prizeAnim->gameObject()->SetActive(true);
        if (isBrewlingMergeLevel) prizeAnim->Play("Appear_Merge", 0, 0.0f);
    }
}

// Fuses the first three stirred-in Brewlings into one of the next tier.
static void CreateMergedPrize(Level& level) {
    // All three sources are read before the new Brewling changes the list.
    std::vector<PlayerData::SavedBrewling> sources;
    for (size_t i = 0; i < level.addedBrewlingIds.size() && sources.size() < 3; ++i)
        if (auto saved = PlayerData::GetSavedBrewling(level.addedBrewlingIds[i])) sources.push_back(*saved);
    if (sources.size() < 3) {
        engine::Log::Error("Level.CreatePrize: a merge needs three saved Brewlings, it found " +
                           std::to_string(sources.size()) + "; nothing is fused or removed");
        return;
    }
    const auto& bodySource = sources[0];
    const auto& colorSource = sources[1];
    const auto& featureSource = sources[2];
    const Contribution* body = FirstOf(bodySource.contributions, Type::Body);
    const std::string tierName =
        body ? body->bodyId.name + "_Level" + std::to_string(bodySource.tier + 2) : std::string();
    PrizeBody* bodyTemplate =
        body && body->bodyId.value() ? MeshAssets::GetPrizeBody(tierName) : nullptr;
    if (!bodyTemplate) {
        engine::Log::Error("Level.CreatePrize: " +
                           (body ? "no body template \"" + tierName + "\" to fuse into"
                                 : "the first source Brewling " + std::to_string(bodySource.brewlingId) +
                                       " has no body") +
                           "; nothing is fused or removed");
        return;
    }
    const auto colors = PrizeBody::OfType(colorSource.contributions, Type::Color);
    const auto features = PrizeBody::OfType(featureSource.contributions, Type::Feature);

    // The record keeps the first colour and the first feature, and the names they came from.
    std::vector<Contribution> fused;
    std::vector<std::string> names;
    if (!bodySource.ingredients.empty()) names.push_back(bodySource.ingredients.front());
    auto takeFirst = [&](const PlayerData::SavedBrewling& source, Type type) {
        const int at = IndexOfFirst(source.contributions, type);
        if (at < 0) return;
        fused.push_back(source.contributions[static_cast<size_t>(at)]);
        if (at < static_cast<int>(source.ingredients.size())) names.push_back(source.ingredients[static_cast<size_t>(at)]);
    };
    takeFirst(colorSource, Type::Color);
    takeFirst(featureSource, Type::Feature);
    fused.push_back(*body);
    level.addedIngredients = names;

    level.prize = ShowPrize(level.prizeAnim, *bodyTemplate, colors, features);
    PlayerData::SavedBrewling record;
    record.brewlingId = -1;
    record.contributions = fused;
    record.ingredients = names;
    record.tier = 1;
    level.savedBrewlingId = SaveAndPicture(record);

    // The sources leave the saved list, with their portraits, and both worlds' texts.
    PlayerData::RemoveSavedBrewlings(level.addedBrewlingIds);
    GardenController::RemoveMergedBrewlingsFromWorlds(level.addedBrewlingIds);
}
