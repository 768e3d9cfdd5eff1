#pragma once
// The mana tree: it ripens crystals on the wall clock on its own, a tap
// collects them and starts the next ripening, and while it ripens a tap buys
// the next tree level for rock and wood (or a video, where the funnel allows).
#include <cstdint>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/serial/TemplateRef.h"
#include "garden/GardenPOI.h"
#include "garden/sites/TreeObject.h"

class GardenManaTreeCanvas;

class GardenManaTree : public GardenPOI {
public:
    enum class ManaTreeState { None = 0, Processing = 1, ReadyToClaim = 2 };

    struct ManaTreeData {
        ManaTreeState state = ManaTreeState::None;
        int treeLevel = 0;
        std::int64_t startProcessTick = 0;
        std::int64_t endProcessTick = 0;

        void VisitFields(engine::FieldVisitor& v) {
            v("state", state);
            v("treeLevel", treeLevel);
            v("startProcessTick", startProcessTick);
            v("endProcessTick", endProcessTick);
        }
        bool operator==(const ManaTreeData&) const = default;

        engine::DateTime startProcessTime() const { return engine::DateTime::FromTicks(startProcessTick); }
        engine::DateTime endProcessTime() const { return engine::DateTime::FromTicks(endProcessTick); }
        engine::TimeSpan totalProcessTime() const { return endProcessTime() - startProcessTime(); }
        engine::TimeSpan remainingProcessTime() const { return endProcessTime() - engine::DateTime::Now(); }
        // 1 - remaining / total, unclamped and unguarded: a record that never
        // ran (both ticks 0) reads +infinity, one whose total is 0 at its own
        // end tick reads NaN.
        double processProgress() const;

        void StartProcess(float duration);
        // Ripe once the progress passes 1; a NaN progress (no span at all)
        // counts as ripe too, so a stopped clock never holds the tree back.
        bool UpdateProcess();
    };

    struct TreeLevels {
        engine::TemplateRef<TreeObject> treeObj;
        int rockCost = 0;
        int woodCost = 0;
        int manaCrystalReward = 0;
        void VisitFields(engine::FieldVisitor& v) {
            v("treeObj", treeObj);
            v("rockCost", rockCost);
            v("woodCost", woodCost);
            v("manaCrystalReward", manaCrystalReward);
        }
    };

    ManaTreeData data;
    float processDuration = 10.0f;
    engine::Ref<engine::BoxCollider> col;
    engine::Vector2Int size{1, 1};
    std::vector<TreeLevels> treeLevels;
    engine::Ref<engine::GameObject> treeobj;
    engine::Ref<GardenManaTreeCanvas> clickClaim;
    void CollectPanels(std::vector<engine::GameObject*>& out) override;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValueChanged() override {}
    void LoadCellData(GardenGrid::CellData& cell) override;
    GardenGrid::CellData SaveCellData() override;
    void ExecuteDone() override {}
    TapOffer OfferForTap() override;
    bool TakeOffer(const TapOffer& offer) override;
    void Update() override;

    void ProcessComplete();
    void StartProcess();
    void AddClickClaim();
    void RemoveClickClaim();
    // The tree's tap: ripe, it collects; ripening, it buys the next level.
    void ClaimReward();
    // The ripe crop collected and the next ripening started.
    void Collect();
    void UpgradePOI();

    // The level the record names, held inside the tree's rows.
    int ClampedLevel() const;
    bool IsFullyUpgraded() const;
    const TreeLevels* Level(int level) const;
    TreeObject* Model() const;

private:
    void MakeModel();
    // A ripening that seems to start in the future or to end further off than
    // one ripening (the clock was put back) starts again now.
    void KeepRipeningInReach();
};
