#pragma once
// A building of the garden. The player buys it for rock and wood, a Brewling
// constructs it with the site's ordinary timed work over its whole footprint,
// and then its model's worker slots take Brewlings that work on the wall clock
// for a reward the player collects with a tap. A bubble over it says what the
// slots are doing.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/WallClock.h"
#include "engine/physics/BoxCollider.h"
#include "garden/GardenPOI.h"
#include "garden/sites/BuildingMesh.h"
#include "garden/sites/GardenBuildingKinds.h"

class GardenBuildingCanvas;

class GardenBuilding : public GardenPOI, public GardenBuildingKinds {
public:
    enum class ProcessState { None = 0, Processing = 1, ReadyToClaim = 2 };

    // One worker slot's record, saved in slot order in the building's payload.
    struct BrewlingInBuilding {
        bool isReserved = false;
        bool isFilled = false;
        // 0 in a new record, -1 once the slot was emptied. Only a reserved or
        // filled record holds a Brewling, whatever its id says.
        int brewlingId = 0;
        std::int64_t enteredTick = 0;
        std::int64_t delayedUntilTick = 0;
        int slotIdx = 0;
        float processDuration = 160.0f;
        float processDelay = 30.0f;
        float savedProgress = 0.0f;
        ProcessState state = ProcessState::None;

        void VisitFields(engine::FieldVisitor& v) {
            v("isReserved", isReserved);
            v("isFilled", isFilled);
            v("brewlingId", brewlingId);
            v("enteredTick", enteredTick);
            v("delayedUntilTick", delayedUntilTick);
            v("slotIdx", slotIdx);
            v("processDuration", processDuration);
            v("processDelay", processDelay);
            v("savedProgress", savedProgress);
            v("state", state);
        }
        bool operator==(const BrewlingInBuilding&) const = default;

        engine::TimeSpan timeInBuilding() const;
        engine::DateTime delayedUntil() const { return engine::DateTime::FromTicks(delayedUntilTick); }
        bool isDelayed() const;
        float currentProcessProgress() const;
        bool HoldsBrewling(int id) const { return (isReserved || isFilled) && brewlingId == id; }

        void Reserve(int id);
        void Enter(int id);
        void ProcessComplete();
        void Delay();
        void Clear();
        void Exit() { Clear(); }
        void Empty();
    };

    struct BuildingData {
        BuildingType buildingType = BuildingType::treeWithSwing;
        bool constructed = false;
        bool purchased = false;
        bool hasFocussed = false;
        std::vector<BrewlingInBuilding> brewlingsInBuilding;
        bool isStaminaRegen = false;
        void VisitFields(engine::FieldVisitor& v) {
            v("buildingType", buildingType);
            v("constructed", constructed);
            v("purchased", purchased);
            v("hasFocussed", hasFocussed);
            v("brewlingsInBuilding", brewlingsInBuilding);
            v("isStaminaRegen", isStaminaRegen);
        }
        bool operator==(const BuildingData&) const = default;
    };

    BuildingData data;
    engine::Ref<BuildingMesh> buildingMesh;
    engine::Ref<engine::BoxCollider> col;
    engine::Ref<GardenBuildingCanvas> buildingCanvas;
    void CollectPanels(std::vector<engine::GameObject*>& out) override;
    // Buildings the garden camera shows the player once each; shared by both worlds.
    inline static std::vector<engine::Ref<GardenBuilding>> buildingsToFocusOn;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValueChanged() override {}
    int pritority() override { return 999; }
    bool isWalkable() override { return false; }
    bool IsWalkableMultiCell(Cell) override { return !data.constructed; }
    void OnMultiCellExecuteStart(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void OnMultiCellExecuteResume(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void OnMultiCellExecuteCancel(Cell cell) override;
    void OnMultiCellExecuteDone(Cell cell) override;
    void Awake() override;
    void LoadMesh() override;
    void LoadCellData(GardenGrid::CellData& cell) override;
    void TimeCatchup() override;
    GardenGrid::CellData SaveCellData() override;
    void ResumeExecute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void Execute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void CancelExecute() override;
    void ExecuteDone() override { OnMultiCellExecuteDone(baseData().gridPosition); }
    // Not bought: buy. Bought: the construction video while it runs, else a
    // claim, else a Brewling sent to a free slot.
    TapOffer OfferForTap() override;
    bool TakeOffer(const TapOffer& offer) override;
    // The slot step.
    void Update() override;

    void Purchase();
    void DoPurchase();
    // Offers the video that finishes a running construction; always false.
    bool TryFinishConstruct();
    // Whether the funnel sells that video now: bought, building, not yet built.
    bool ConstructionSkipOffered();
    void CreateBuildingMesh();
    static void AddToFocusList(GardenBuilding& building);
    static void RemoveFromFocusList(GardenBuilding& building);

    // ---- worker slots ----
    bool IsBrewlingSlotEmpty(const BrewlingInBuilding& slot) const;
    bool HasEmptyBrewlingSlot() const;
    bool ReserveSlot(GardenBrewling& brewling);
    std::optional<BuildingMesh::BrewlingSlot> BrewlingEnterBuilding(GardenBrewling& brewling);
    std::optional<BuildingMesh::BrewlingSlot> GetSlot(int slotIdx);
    std::optional<BuildingMesh::BrewlingSlot> GetSlotPivot(int brewlingId);
    void ClearBrewlingSlot(GardenBrewling& brewling);
    bool TryClaimSlot();

    // "<sprite=1>" rock, then on a line of its own "<sprite=0>" wood; a zero price is left out.
    static std::string PriceText(int rockCost, int woodCost);
    // A known kind, or the first kind with a log line.
    static BuildingType CheckedKind(BuildingType kind, engine::Vector2Int cell);

private:
    // Whether the model has the slot a record names; before the model exists every slot counts.
    bool HasModelSlot(const BrewlingInBuilding& slot) const;
    bool AnySlotReadyToClaim() const;
    // Keeps the bubble saying what the slots are doing now: a reward to
    // collect first, else the work under way, else a cooldown still running.
    // A part that no slot bears out any more (a cooldown run out, a bar with
    // no one working) gives way, and so does nothing while a slot has news.
    void KeepBubbleCurrent();
    engine::Ref<GardenBrewling> WorkerWithId(int brewlingId);
    // The saved slot records checked against the catalogue row: a duration or
    // cooldown that would never end takes the row's value, and a slot in a
    // state that names nothing (it would never move on) is emptied, its
    // Brewling let go at the catch-up.
    void CheckSlotRecords();
    void PayRockAndWood(int rockReward, int woodReward);

    // Brewlings held by slot records that could not run; the catch-up sets them to work elsewhere.
    std::vector<int> letGo;
};
