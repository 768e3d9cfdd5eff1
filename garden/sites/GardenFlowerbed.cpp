/*
 * Runs the flowerbed's cycle of regrowing, waiting for a worker and regrowing again. The start and
 * end are stored as wall-clock ticks in the saved record, so regrowth goes on while the garden is
 * closed. Update and TimeCatchup both watch the progress and call EndProcess, which opens the bed
 * to a worker; the finished work calls StartProcess again.
 */
#include "garden/sites/GardenFlowerbed.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "garden/RemainingTime.h"

BREW_REGISTER_COMPONENT(GardenFlowerbed)

float GardenFlowerbed::FlowerbedCellData::processProgess() const {
    const double total = totalProcessTime().TotalSeconds();
    // A span of zero or less cannot be divided by, so it counts as finished: 2 is past the limit
    // of 1 that the callers test. Otherwise, with a 10 second span, 6 seconds left gives 0.4 and
    // one second overdue gives 1.1.
    if (total <= 0.0) return 2.0f;
    return static_cast<float>(1.0 - remainingProcessTime().TotalSeconds() / total);
}

void GardenFlowerbed::LoadCellData(GardenGrid::CellData& cell) {
    FlowerbedCellData read;
    // An empty record is a new bed and no error.
    if (!cell.data.empty() && !engine::FromJson(cell.data, read, "FlowerbedCellData")) {
        engine::Log::Error("GardenFlowerbed at (" + std::to_string(cell.gridPosition.x) + ", " +
                           std::to_string(cell.gridPosition.y) + "): the saved record does not read; it regrows anew");
        // Drops any fields filled in before the read failed.
        read = FlowerbedCellData{};
    }
    data = read;
}

GardenGrid::CellData GardenFlowerbed::SaveCellData() {
    auto& record = baseData();
    record.data = engine::ToJson(data);
    return record;
}

void GardenFlowerbed::StartProcess() {
    // Closes the bed to workers until EndProcess opens it again.
    baseData().isReadyToExecute = false;
    engine::Log::Error("Start progress");
    const auto now = engine::DateTime::Now();
    data.startProcessTick = now.ticks;
    data.endProcessTick = now.AddSeconds(processDuration).ticks;
    data.isProcessing = true;
    data.isProcessingComplete = false;
}

void GardenFlowerbed::EndProcess() {
    engine::Log::Error("Complete progress");
    data.isProcessing = false;
    data.isProcessingComplete = true;
    baseData().isReadyToExecute = true;
}

void GardenFlowerbed::CancelExecute() {
    GardenPOI::CancelExecute();
    // A cancelled worker leaves a regrown bed ready for the next one, but a bed still regrowing
    // stays closed.
    baseData().isReadyToExecute = data.isProcessingComplete;
}

void GardenFlowerbed::KeepRegrowthInReach() { KeepWaitInReach(data.startProcessTick, data.endProcessTick, processDuration); }

void GardenFlowerbed::TimeCatchup() {
    GardenPOI::TimeCatchup();
    if (!data.isProcessing) return;
    KeepRegrowthInReach();
    if (data.processProgess() > 1.0f) EndProcess();
}

void GardenFlowerbed::Update() {
    // Neither flag set means a bed that has never regrown, so its first regrowth starts here. A
    // finished bed passes by and waits for its worker.
    if (!data.isProcessing && !data.isProcessingComplete) {
        data = FlowerbedCellData{};
        StartProcess();
    }
    if (!data.isProcessing) return;
    // Comes before the progress is read, as it may move the start and end ticks.
    KeepRegrowthInReach();
    const float p = data.processProgess();
    // Every frame while it regrows: tracing only, or a long visit floods the log.
    if (engine::Log::Enabled(engine::LogLevel::Debug)) engine::Log::Debug("processProgress " + std::to_string(p));
    if (p > 1.0f) EndProcess();
}
