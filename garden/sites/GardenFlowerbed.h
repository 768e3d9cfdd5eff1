#pragma once
// A flowerbed: a site that regrows on the wall clock, is tended by a worker
// once regrown, and then regrows again. It pays nothing of its own.
#include <cstdint>

#include "garden/GardenPOI.h"

class GardenFlowerbed : public GardenPOI {
public:
    struct FlowerbedCellData {
        bool isProcessing = false;
        bool isProcessingComplete = false;
        std::int64_t startProcessTick = 0;
        std::int64_t endProcessTick = 0;
        void VisitFields(engine::FieldVisitor& v) {
            v("isProcessing", isProcessing);
            v("isProcessingComplete", isProcessingComplete);
            v("startProcessTick", startProcessTick);
            v("endProcessTick", endProcessTick);
        }
        bool operator==(const FlowerbedCellData&) const = default;

        engine::DateTime startProcessTime() const { return engine::DateTime::FromTicks(startProcessTick); }
        engine::DateTime endProcessTime() const { return engine::DateTime::FromTicks(endProcessTick); }
        engine::TimeSpan totalProcessTime() const { return endProcessTime() - startProcessTime(); }
        engine::TimeSpan remainingProcessTime() const { return endProcessTime() - engine::DateTime::Now(); }
        // 1 - remaining / total, unclamped.
        float processProgess() const;
    };

    FlowerbedCellData data;
    float processDuration = 10.0f;

    void VisitFields(engine::FieldVisitor& v) override { v("processDuration", processDuration); }
    void OnValueChanged() override {}
    int pritority() override { return 1; }
    void LoadCellData(GardenGrid::CellData& cell) override;
    void TimeCatchup() override;
    GardenGrid::CellData SaveCellData() override;
    void CancelExecute() override;
    void ExecuteDone() override { StartProcess(); }
    void Update() override;

    void StartProcess();
    void EndProcess();

private:
    // A regrowth that seems to start in the future (the clock was put back)
    // starts again now, so no wait is ever longer than one regrowth.
    void KeepRegrowthInReach();
};
