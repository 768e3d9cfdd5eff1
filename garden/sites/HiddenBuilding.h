#pragma once
// An overgrown site: a rectangle of small shrubs hiding a building site, the
// mana tree or the portal. Each cell is cleared on its own, like a shrub of its
// own kind; a cleared cell shows its blueprint piece, and once every cell is
// cleared the hidden site takes the overgrown site's place.
#include <vector>

#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "garden/GardenPOI.h"
#include "garden/sites/GardenBuilding.h"
#include "garden/sites/GardenShrubKinds.h"
#include "garden/sites/HiddenBuildingKinds.h"

class HiddenBuilding : public GardenPOI, public HiddenBuildingKinds {
public:
    using ShrubType = GardenShrubKinds::ShrubType;

    struct HiddenBuildingData {
        HiddenBuildingType hiddenBuildingType = HiddenBuildingType::Building;
        GardenBuilding::BuildingType buildingType = GardenBuilding::BuildingType::treeWithSwing;
        // One kind per footprint cell, index (x - x0) * height + (y - y0).
        std::vector<ShrubType> shrubTypes;
        void VisitFields(engine::FieldVisitor& v) {
            v("hiddenBuildingType", hiddenBuildingType);
            v("buildingType", buildingType);
            v("shrubTypes", shrubTypes);
        }
        bool operator==(const HiddenBuildingData&) const = default;
    };

    HiddenBuildingData data;
    // The shrub visual of each footprint cell, [x - x0][y - y0]; none once cleared.
    std::vector<std::vector<engine::Ref<engine::GameObject>>> cellMesh;
    engine::Ref<engine::ParticleSystem> destroyFX;
    std::vector<engine::Ref<engine::BoxCollider>> cols;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValueChanged() override {}
    bool isWalkable() override { return baseData().isExecuteCompleted; }
    bool IsWalkableMultiCell(Cell cell) override;
    void OnMultiCellExecuteStart(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void OnMultiCellExecuteResume(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void OnMultiCellExecuteCancel(Cell cell) override;
    void OnMultiCellExecuteDone(Cell cell) override;
    void LoadMesh() override;
    void ReturnPoolObjs() override;
    void OnDestroy() override { ReturnPoolObjs(); }
    void LoadCellData(GardenGrid::CellData& cell) override;
    GardenGrid::CellData SaveCellData() override;
    void CancelExecute() override;
    void ExecuteDone() override { OnMultiCellExecuteDone(baseData().gridPosition); }
    void WasTapped() override;
    void MultiCellWasTapped(Cell cell) override;

    // The kind shown on a footprint cell; TallGrass outside the footprint.
    ShrubType GetShrubType(engine::Vector2Int gridPosition);
    // The footprint an overgrown site of that record covers.
    static engine::Vector2Int GetSize(const HiddenBuildingData& d);

private:
    // The visual on a footprint cell, or none.
    engine::Ref<engine::GameObject>* CellVisual(Cell cell);
    static void TapFeedback(const engine::Ref<engine::GameObject>& visual);
};
