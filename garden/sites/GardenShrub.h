#pragma once
// A shrub, trunk, rock or tree site of the garden, on one cell or a rectangle
// of cells. A Brewling clears it with the site's timed work; cleared, it pays
// its kind's wood and rock, leaves the grid, readies its neighbours and may
// leave a buried chest and a decoration behind. Its visual is borrowed from
// the garden pool.
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "garden/GardenPOI.h"
#include "garden/sites/GardenShrubKinds.h"

class ShrubObject;

class GardenShrub : public GardenPOI, public GardenShrubKinds {
public:
    // The shrub's own record, saved as JSON in its cell.
    struct ShrubCellData {
        bool spawnChest = false;
        ShrubType shrubType = ShrubType::TallGrass;
        DecorationType decorationType = DecorationType::None;
        void VisitFields(engine::FieldVisitor& v) {
            v("spawnChest", spawnChest);
            v("shrubType", shrubType);
            v("decorationType", decorationType);
        }
        bool operator==(const ShrubCellData&) const = default;
    };

    ShrubCellData data;
    engine::Ref<engine::ParticleSystem> destroyFX;
    engine::Ref<engine::ParticleSystem> destroyFXWood;
    engine::Ref<engine::ParticleSystem> destroyFXRock;
    engine::Ref<ShrubObject> shrubObject;
    engine::Ref<engine::BoxCollider> col;

    // Whether a saved kind is one the game knows.
    static bool IsKnownKind(ShrubType kind);
    // The known kind, or TallGrass with a log line naming where it was read.
    static ShrubType CheckedKind(ShrubType kind, engine::Vector2Int cell, const char* what);

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValueChanged() override {}
    engine::Ref<GardenBrewling> occupant() override;
    engine::Ref<GardenBrewling> GetMultiCellOccupant(Cell cell) override;
    void OnMultiCellExecuteStart(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void OnMultiCellExecuteResume(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void OnMultiCellExecuteCancel(Cell cell) override;
    void OnMultiCellExecuteDone(Cell cell) override { ExecuteDone(); }
    void Awake() override;
    void OnDestroy() override { ReturnPoolObjs(); }
    void ReturnPoolObjs() override;
    void LoadCellData(GardenGrid::CellData& cell) override;
    GardenGrid::CellData SaveCellData() override;
    void CancelExecute() override;
    void ExecuteDone() override;

    // Readies the shrub on gridPos, when there is one.
    void MakeNeigborInteractable(engine::Vector2Int gridPos);
};
