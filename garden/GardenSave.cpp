#include "garden/GardenSave.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/serial/Json.h"
#include "framework/PlayerData.h"
#include "framework/SaveCommit.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/GardenPOI.h"
#include "garden/GardenReadAhead.h"
#include "garden/GardenWorldChanges.h"
#include "garden/MultiCellPOI.h"

using engine::Vector2Int;

void GardenSave::SaveEverything(GardenController& garden, GardenSaveMode mode) {
    if (!garden.isInit) return;
    const bool leaving = mode == GardenSaveMode::Leaving;
    for (int x = 0; x < garden.grid.width; ++x)
        for (int y = 0; y < garden.grid.height; ++y)
            if (auto poi = garden.GetGardenPOI(x, y)) {
                poi->SaveCell();
                if (leaving) poi->ReturnPoolObjs();
            }
    for (auto& b : garden.brewlings)
        if (b) b->SaveData();
    // The text, the records it takes the place of and the sync to disk in one commit.
    const engine::SaveStore::Group together;
    if (mode == GardenSaveMode::Periodic || leaving) {
        // Written where the commit is made, off the frame, from a copy of the
        // world as it stands now (a copy costs a fraction of its text).
        auto world = std::make_shared<const GardenGrid>(garden.grid);
        const int index = PlayerData::WorldIdx();
        GardenController::SetSavedWorldTextMadeOnCommit(index, [world, index, leaving](std::string& out) {
            engine::ToJsonInto(out, *world);
            // A world put away is shown again from this text: its next enable
            // finds it read.
            if (leaving) GardenReadAhead::Start(index, std::make_shared<const std::string>(out));
        });
        engine::SaveStore::Instance().FinishOffFrame();
    } else {
        engine::ToJsonInto(text, garden.grid);
        GardenController::SwapSavedWorldText(PlayerData::WorldIdx(), text);
        if (mode == GardenSaveMode::ToDisk) engine::SaveStore::Save();
    }
    recordsSinceFullSave = false;
    lastFullSave = engine::Time::unscaledTime();
}

void GardenSave::Loaded(int world) {
    recordsSinceFullSave = GardenWorldChanges::Any(world);
    lastFullSave = engine::Time::unscaledTime();
}

void GardenSave::LateUpdate(GardenController& garden) {
    if (!recordsSinceFullSave || engine::Time::unscaledTime() - lastFullSave < kFullSaveSeconds) return;
    // A world still being built waits: its text would be the same cells again.
    if (!garden.WorldWhole()) return;
    if (GardenController::Live().Get() == &garden) SaveEverything(garden, GardenSaveMode::Periodic);
}

GardenSave::FinishedWork::FinishedWork(GardenPOI& site, GardenBrewling* worker) {
    // An open SaveCommit writes the whole world when it ends.
    if (SaveCommit::isOpen()) return;
    controller = GardenController::Live();
    if (!controller) return;
    ++controller->save.recordingWork;
    if (worker) workerId = worker->brewlingId();
    // A footprint and the ring round it: a cleared site readies its neighbours.
    auto around = [this](GardenPOI& s) {
        const auto& c = s.baseData();
        for (int i = -1; i <= c.size.x; ++i)
            for (int j = -1; j <= c.size.y; ++j) {
                const bool corner = (i < 0 || i == c.size.x) && (j < 0 || j == c.size.y);
                if (!corner) cells.push_back({c.gridPosition.x + i, c.gridPosition.y + j});
            }
    };
    around(site);
    if (auto* part = dynamic_cast<MultiCellPOI*>(&site))
        if (auto owner = part->owner()) around(*owner);
}

GardenSave::FinishedWork::~FinishedWork() {
    if (!controller) return;
    --controller->save.recordingWork;
    // A destructor must not throw; what is not recorded now is written at the next full save.
    try {
        controller->save.WriteFinishedWork(*controller, std::move(cells), workerId);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("GardenController: finished work could not be recorded: ") + e.what());
    }
}

void GardenSave::WriteFinishedWork(GardenController& garden, std::vector<Vector2Int> cells, int workerId) {
    const int world = PlayerData::WorldIdx();
    cells.insert(cells.end(), changedCells.begin(), changedCells.end());
    // The portal's own record follows gems and cleared ground anywhere.
    if (garden.portalPOI) cells.push_back(garden.portalPOI->baseData().gridPosition);
    auto before = [](Vector2Int a, Vector2Int b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(cells.begin(), cells.end(), before);
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    GardenWorldChanges::Work work(world);
    for (const Vector2Int& at : cells) {
        if (!garden.grid.GetCell(at)) continue;
        if (auto poi = garden.GetGardenPOI(at)) poi->SaveCell();
        work.Cell(*garden.grid.GetCell(at));
    }
    if (const auto* record = workerId ? garden.grid.GetBrewlingData(workerId) : nullptr) work.Brewling(*record);
    work.Inventory(garden.grid.inventory);
    for (const Vector2Int& at : changedDecorations)
        for (const auto& d : garden.grid.decorations)
            if (d.pos == at) work.Decoration(d);
    // One row: a start lays all the work changed, or none of it.
    work.Write();
    changedCells.clear();
    changedDecorations.clear();
    recordsSinceFullSave = true;
}
