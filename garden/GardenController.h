#pragma once
// The garden world on show: its record, the site object on each cell and the
// placed Brewlings. This is the part the sites, workers and path finding need;
// loading, placement, work choice and the camera build on it.
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/Singletons.h"
#include "garden/GardenGrid.h"

class GardenPOI;
class GardenBrewling;

class GardenController : public SingletonScene<GardenController> {
public:
    GardenGrid grid;
    // One entry per cell, x outer: the site object standing on it, or none.
    std::vector<engine::Ref<GardenPOI>> pois;
    std::vector<engine::Ref<GardenBrewling>> brewlings;
    float brewlingRegenMultiplier = 10.0f;
    float brewlingMaxStamina = 100.0f;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValueChanged() override {}
    void Awake() override;
    void OnDestroy() override;

    engine::Ref<GardenPOI> GetGardenPOI(engine::Vector2Int cell) const;
    engine::Ref<GardenPOI> GetGardenPOI(int x, int y) const { return GetGardenPOI({x, y}); }
    // Puts a site object on a cell (none clears it); cells outside the grid are ignored.
    void SetGardenPOI(engine::Vector2Int cell, engine::Ref<GardenPOI> poi);
    // Makes `pois` one empty entry per cell of the grid.
    void ResetPois();

    // The current world's work-speed boost.
    static bool increasedWorkSpeed();
};
