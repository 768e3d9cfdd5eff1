#pragma once
// One Brewling placed in a garden world: its saved record and its state. The
// walks, the body, dragging and the work choice come with their own parts of
// the garden; here is what the sites need of a worker.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "garden/BrewlingState.h"
#include "garden/GardenGrid.h"
#include "level/IngredientPrizeContribution.h"

class GardenController;
class GardenPOI;

class GardenBrewling : public engine::Behaviour {
public:
    using BrewlingState = ::BrewlingState;
    using Rarity = BrewlingRarity;

    // The record is the grid's own entry with this Brewling's id, looked up on
    // each use so a grown list never leaves it pointing at freed memory; a
    // worker whose id is not in the grid works on its own copy.
    GardenGrid::BrewlingData& brewlingData();
    void SetBrewlingData(const GardenGrid::BrewlingData& record);
    int brewlingId() const { return ownData.brewlingId; }

    // The site at poiPosition, or none.
    engine::Ref<GardenPOI> currentPOI() const;

    void SaveData();
    void SetIdle();
    // Looks for new work; the work choice fills this in.
    void ActivateIdleBrewling();
    // Puts the body back where it was saved and resumes the site's work (after loading).
    void ResumeExecutePOI();
    // Ends the clearing effect, if one is running.
    void RemoveShrubPfx(bool playUntilNoParticles);

private:
    engine::Ref<GardenController> controller() const;
    GardenGrid::BrewlingData ownData;
};
