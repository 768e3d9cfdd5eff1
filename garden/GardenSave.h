#pragma once
// How the garden's world reaches the saved data: its text written whole (on
// a pause, a focus loss, quitting, leaving, with a pay point's values, and
// every kFullSaveSeconds while records of finished work wait for it), and
// between two such writes the small records of each finished work
// (GardenWorldChanges), committed with its reward.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Geometry.h"
#include "engine/storage/KeyValueStore.h"

class GardenController;
class GardenPOI;
class GardenBrewling;

// What a full save of the world is for, and so how its commit goes.
enum class GardenSaveMode {
    // The records of finished work have waited long enough: the commit is
    // finished off the frame, by the store's own thread.
    Periodic,
    // Beside the caller's own changes (a pay point's values, a reload, a
    // merge): it commits with the caller's group, or at once without one.
    WithCaller,
    // A pause, a focus loss, quitting: committed and synced to the disk
    // before it returns.
    ToDisk,
    // The garden is put away: the sites give their pooled objects back, and
    // the commit is finished off the frame as Periodic's (one transaction: a
    // kill before it lands leaves the text before it and its records whole).
    Leaving,
};

class GardenSave {
public:
    static constexpr float kFullSaveSeconds = 10.0f;

    // Writes the world's text whole into the saved data, with the records of
    // finished work since the last such save taken away in the same commit;
    // nothing before the first load.
    void SaveEverything(GardenController& garden, GardenSaveMode mode);
    // A world was loaded: records laid at its start are folded into the text
    // by the next full save.
    void Loaded(int world);
    // The full save once records have waited kFullSaveSeconds.
    void LateUpdate(GardenController& garden);

    // Finished work at a site of the world on show: while one lives the store's
    // writes stay in memory, and when it ends what the work changed (the cells
    // of the site and round it, the cells the controller changed meanwhile, the
    // portal, the worker, the stock and new decorations) commits as small
    // records (GardenWorldChanges) with the reward, in one transaction. The
    // world's text follows at its next full save, every kFullSaveSeconds while
    // such records wait. Inside a SaveCommit it leaves the writing to that.
    class [[nodiscard]] FinishedWork {
    public:
        FinishedWork(GardenPOI& site, GardenBrewling* worker);
        ~FinishedWork();
        FinishedWork(const FinishedWork&) = delete;
        FinishedWork& operator=(const FinishedWork&) = delete;

    private:
        // Ends after the destructor's body, which writes the records into it.
        engine::SaveStore::Group group;
        engine::Ref<GardenController> controller;
        std::vector<engine::Vector2Int> cells;
        int workerId = 0;
    };

    // What the controller changes in the record while finished work is being recorded.
    void NoteChangedCell(engine::Vector2Int cell) {
        if (recordingWork > 0) changedCells.push_back(cell);
    }
    void NoteChangedDecoration(engine::Vector2Int pos) {
        if (recordingWork > 0) changedDecorations.push_back(pos);
    }

private:
    void WriteFinishedWork(GardenController& garden, std::vector<engine::Vector2Int> cells, int workerId);

    // Finished work being recorded (FinishedWork), and what the controller
    // changed in the record meanwhile.
    int recordingWork = 0;
    std::vector<engine::Vector2Int> changedCells, changedDecorations;
    // Records of finished work wait for the text, since the full save at this unscaled time.
    bool recordsSinceFullSave = false;
    float lastFullSave = 0.0f;
    // The world's text is written into this, and the store hands back the
    // buffer of the text before: a large world's text allocates nothing.
    std::string text;
};
