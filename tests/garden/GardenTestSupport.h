#pragma once
// A garden world for tests: a controller with its grid, sites that count what
// is asked of them, and Brewlings whose records live in the grid.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/GardenPOI.h"
#include "tests/support/TestWorld.h"

// A site that keeps no record of its own and counts completions; its own tap
// action is whatever the test gives it.
class TestSite : public GardenPOI {
public:
    int done = 0;
    bool walkable = false;
    inline static std::function<bool(TestSite&)> tapAction;
    bool TakeOffer(const TapOffer&) override { return tapAction ? tapAction(*this) : false; }
    void OnValueChanged() override {}
    bool isWalkable() override { return walkable; }
    void LoadCellData(GardenGrid::CellData&) override {}
    GardenGrid::CellData SaveCellData() override { return baseData(); }
    void ExecuteDone() override { ++done; }
};

// An empty width x height world on show: it is saved first as the current
// world, so the controller's load finds it and seeds none of the shipped
// layout's sites under the test's own.
inline engine::Ref<GardenController> MakeGarden(int width, int height) {
    GardenController::ResetInstance();
    {
        GardenGrid empty;
        empty.width = width;
        empty.height = height;
        empty.InitGrid();
        GardenController::SetSavedGardenGrid(empty.ToJson());
    }
    auto go = engine::GameObject::Create("Garden");
    auto c = go->AddComponent<GardenController>();
    c->grid.width = width;
    c->grid.height = height;
    c->grid.InitGrid();
    c->ResetPois();
    return c;
}

// A side x side world of ready shrubs, each worked in `seconds`, as last
// updated at `tick`: a world that takes its sites' count to its size.
inline GardenGrid ReadyShrubWorld(int side, float seconds, std::int64_t tick) {
    GardenGrid g;
    g.width = g.height = side;
    g.InitGrid();
    g.lastUpdateTick = tick;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            auto* cell = g.GetCell(x, y);
            cell->cellType = GardenGrid::CellType::Shrub;
            cell->isReadyToExecute = true;
            cell->executeDuration = seconds;
        }
    return g;
}

template <typename Site = TestSite>
engine::Ref<Site> AddSite(const engine::Ref<GardenController>& c, engine::Vector2Int cell,
                          GardenGrid::CellType type = GardenGrid::CellType::Shrub, engine::Vector2Int size = {1, 1}) {
    auto* record = c->grid.GetCell(cell);
    record->cellType = type;
    record->size = size;
    auto go = engine::GameObject::Create("Site");
    go->transform()->SetParent(c->transform());
    auto site = go->AddComponent<Site>();
    c->SetGardenPOI(cell, site);
    site->LoadCell(cell);
    return site;
}

inline engine::Ref<GardenBrewling> AddBrewling(const engine::Ref<GardenController>& c, int id,
                                               BrewlingRarity rarity = BrewlingRarity::Common, int tier = 0) {
    GardenGrid::BrewlingData record;
    record.brewlingId = id;
    record.rarity = rarity;
    record.tier = tier;
    record.stamina = 100.0f;
    c->grid.brewlings.push_back(record);
    auto go = engine::GameObject::Create("Brewling " + std::to_string(id));
    go->transform()->SetParent(c->transform());
    auto b = go->AddComponent<GardenBrewling>();
    b->SetBrewlingData(record);
    c->brewlings.push_back(b);
    return b;
}

// The mouse (the finger) pressed, moved in even steps and let go, a frame each.
namespace garden_pointer {
inline void Press(testing_support::TestWorld& tw, engine::Vector2 at) {
    engine::Input::QueueMouseButton(0, true, at);
    tw.Step();
}
inline void MoveTo(testing_support::TestWorld& tw, engine::Vector2 from, engine::Vector2 to, int frames = 10) {
    for (int i = 1; i <= frames; ++i) {
        engine::Input::QueueMouseMove(from + (to - from) * (static_cast<float>(i) / frames));
        tw.Step();
    }
}
inline void Release(testing_support::TestWorld& tw, engine::Vector2 at) {
    engine::Input::QueueMouseButton(0, false, at);
    tw.Step();
    tw.Step(); // the first frame without pointer activity lets go
}
} // namespace garden_pointer
