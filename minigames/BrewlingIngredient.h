#pragma once
// The drop-in of merge levels: it carries a miniature of one saved Brewling,
// built when the tray hands it that Brewling's id.
#include "framework/PlayerData.h"
#include "level/PrizeBody.h"
#include "minigames/DropIngredient.h"

class BrewlingIngredient : public DropIngredient {
public:
    engine::Ref<PrizeBody> prizeBody;
    static constexpr float kMiniatureScale = 0.4f;

    void SetBrewlingIdx(int id) override;
    void LoadData(const PlayerData::SavedBrewling& saved);

    // The body template a saved Brewling of that tier shows: the plain name, or name + "_Level" + (tier + 1).
    static std::string BodyTemplateName(const std::string& bodyName, int tier);
};
