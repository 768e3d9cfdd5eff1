#pragma once
// The site object on each secondary cell of a site larger than one cell. It
// answers for its own cell by asking its owner site about that cell, so each
// footprint cell can be walked to, worked at and tapped on its own.
#include "engine/physics/BoxCollider.h"
#include "garden/GardenPOI.h"

class MultiCellPOI : public GardenPOI {
public:
    // The saved payload of a secondary cell: where its owner stands.
    struct MultiCellData {
        engine::Vector2Int ownerGridPosition{0, 0};
        void VisitFields(engine::FieldVisitor& v) { v("ownerGridPosition", ownerGridPosition); }
        bool operator==(const MultiCellData&) const = default;
    };

    MultiCellData data;
    engine::Ref<engine::BoxCollider> col;

    // The secondary cell site on a cell of owner's world, or null.
    static MultiCellPOI* AtCell(GardenPOI& owner, Cell cell);

    // The owner site: the cached one while it exists, else the site on the owner's cell.
    engine::Ref<GardenPOI> owner();

    void OnValueChanged() override {}
    int pritority() override;
    bool isWalkable() override;
    engine::Ref<GardenBrewling> occupant() override;
    void LoadCellData(GardenGrid::CellData& cell) override;
    GardenGrid::CellData SaveCellData() override;
    void ResumeExecute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void Execute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void CancelExecute() override;
    void ExecuteDone() override;
    void WasTapped() override;
    void MultiCellWasTapped(Cell cell) override {}

    // The plain site behaviour, run on this cell's own record, for owners that
    // give a cell work of its own.
    void BaseExecute(GardenBrewling* brewling, Callback onUpdate, Callback onDone);
    void BaseResumeExecute(GardenBrewling* brewling, Callback onUpdate, Callback onDone);
    void BaseCancelExecute();

private:
    Cell cell() { return baseData().gridPosition; }
    engine::Ref<GardenPOI> _owner;
};
