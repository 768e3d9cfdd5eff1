#pragma once
// The saved record of one garden world: its grid of cell records (each site's
// own record nested as JSON text), the decorations on cleared cells, the rock
// and wood stock, the camera pose, the work-speed boost and one record per
// Brewling placed in it. Saved whole as JSON text.
//
// The cell record and its kind are declared before the grid because the grid
// template is built over them; GardenGrid names them as its own nested types.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/WallClock.h"
#include "engine/math/MathTypes.h"
#include "engine/serial/Field.h"
#include "garden/BrewlingState.h"
#include "garden/Grid.h"
#include "garden/IdPositions.h"
#include "garden/sites/GardenShrubKinds.h"
#include "level/IngredientPrizeContribution.h"

// What occupies a garden cell.
enum class GardenCellType {
    Empty = 0,
    Shrub = 1,
    FlowerBed = 2,
    BuriedTreasure = 3,
    HiddenBuilding = 4,
    Building = 5,
    MultiCell = 6, // a secondary cell of a larger site; its data names the owner's cell
    ManaTree = 7,
    Portal = 8,
    PortalGem = 9,
    Cauldron = 10,
};

// One cell record, with the cell's timed work stored as two wall-clock instants
// so that work goes on while the game is closed.
struct GardenCellData {
    std::string data;
    GardenCellType cellType = GardenCellType::Empty;
    engine::Vector2Int gridPosition{0, 0};
    engine::Vector2Int size{1, 1};
    int executingBrewlingId = 0;
    bool isReadyToExecute = false;
    bool isExecuting = false;
    float executeDuration = 0.0f;
    std::int64_t executeStartTick = 0;
    std::int64_t executeEndTick = 0;
    bool isExecuteCompleted = false;
    float savedProgress = 0.0f;

    void VisitFields(engine::FieldVisitor& v) {
        v("data", data);
        v("cellType", cellType);
        v("gridPosition", gridPosition);
        v("size", size);
        v("executingBrewlingId", executingBrewlingId);
        v("isReadyToExecute", isReadyToExecute);
        v("isExecuting", isExecuting);
        v("executeDuration", executeDuration);
        v("executeStartTick", executeStartTick);
        v("executeEndTick", executeEndTick);
        v("isExecuteCompleted", isExecuteCompleted);
        v("savedProgress", savedProgress);
    }
    bool operator==(const GardenCellData&) const = default;

    engine::DateTime executeStartTime() const { return engine::DateTime::FromTicks(executeStartTick); }
    engine::DateTime executeEndTime() const { return engine::DateTime::FromTicks(executeEndTick); }
    engine::TimeSpan timeRemaining() const { return executeEndTime() - engine::DateTime::Now(); }
    engine::TimeSpan timeTotal() const { return executeEndTime() - executeStartTime(); }
    // 1 - remaining / total, unclamped: past 1 once the end has passed, not a
    // finite number for a total of zero. Callers take anything not below 1 as done.
    float progress() const { return ProgressAt(engine::DateTime::Now()); }
    float ProgressAt(engine::DateTime moment) const;

    // Starts or restarts work, continuing from savedProgress.
    void Execute(int brewlingId, float durationSecs);
    void ExecuteComplete();
    // savedProgress = the progress at the current world's last update + the given seconds.
    void AddTimeToExecuteProgress(float progressTimeSinceLastUpdate);
    void AddTimeToExecuteProgress(float progressTimeSinceLastUpdate, engine::DateTime lastUpdate);
};

class GardenGrid : public Grid<GardenCellData, GardenGrid> {
public:
    using CellType = GardenCellType;
    using CellData = GardenCellData;
    using DecorationType = GardenShrubKinds::DecorationType;

    struct BrewlingData {
        int brewlingId = 0;
        std::string firstName;
        std::string name;
        int tier = 0;
        BrewlingState brewlingState = BrewlingState::Idle;
        BrewlingRarity rarity = BrewlingRarity::Common;
        engine::Vector3 worldPosition{0.0f, 0.0f, 0.0f};
        engine::Quaternion worldRotation{0.0f, 0.0f, 0.0f, 0.0f};
        engine::Vector2Int position{0, 0};
        engine::Vector2Int moveToPosition{0, 0};
        engine::Vector2Int poiPosition{0, 0};
        engine::Vector2Int buildingPosition{0, 0};
        float lastIdleTime = 0.0f;
        float stamina = 10.0f;

        void VisitFields(engine::FieldVisitor& v) {
            v("brewlingId", brewlingId);
            v("firstName", firstName);
            v("name", name);
            v("tier", tier);
            v("brewlingState", brewlingState);
            v("rarity", rarity);
            v("worldPosition", worldPosition);
            v("worldRotation", worldRotation);
            v("position", position);
            v("moveToPosition", moveToPosition);
            v("poiPosition", poiPosition);
            v("buildingPosition", buildingPosition);
            v("lastIdleTime", lastIdleTime);
            v("stamina", stamina);
        }
        bool operator==(const BrewlingData&) const = default;

        bool isExhausted() const { return false; }
        void SetIdle();
        // 4 to 7 capitals; a spare generator, placement copies the saved names.
        static std::string RandomName();
    };

    struct Decoration {
        engine::Vector2Int pos{0, 0};
        DecorationType decorationType = DecorationType::None;

        void VisitFields(engine::FieldVisitor& v) {
            v("pos", pos);
            v("decorationType", decorationType);
        }
        bool operator==(const Decoration&) const = default;
    };

    class Inventory {
    public:
        // Raised on every set, also when the value is unchanged.
        inline static engine::Event<> onInventoryUpdated;

        int rocks() const { return _rocks; }
        int wood() const { return _wood; }
        void rocks(int value) {
            _rocks = value;
            onInventoryUpdated.Invoke();
        }
        void wood(int value) {
            _wood = value;
            onInventoryUpdated.Invoke();
        }

        void VisitFields(engine::FieldVisitor& v) {
            v("_rocks", _rocks);
            v("_wood", _wood);
        }
        bool operator==(const Inventory&) const = default;

    private:
        int _rocks = 0;
        int _wood = 0;
    };

    std::vector<Decoration> decorations;
    Inventory inventory;
    bool hasCameraPos = false;
    engine::Vector3 cameraPos{0.0f, 0.0f, 0.0f};
    engine::Vector3 cameraOffset{0.0f, 0.0f, 0.0f};
    engine::DateTime increaseWorkSpeedTime{}; // held in memory only
    bool increasedWorkSpeed = false;
    std::vector<BrewlingData> brewlings;
    // Where each Brewling's record lies in brewlings (no saved field).
    IdPositions brewlingPositions;

    void VisitFields(engine::FieldVisitor& v) {
        VisitGridFields(v);
        v("decorations", decorations);
        v("inventory", inventory);
        v("hasCameraPos", hasCameraPos);
        v("cameraPos", cameraPos);
        v("cameraOffset", cameraOffset);
        v("increasedWorkSpeed", increasedWorkSpeed);
        v("brewlings", brewlings);
    }
    bool operator==(const GardenGrid& o) const;

    CellData GetDefault(int x, int y) const override;

    void SetDecoration(engine::Vector2Int pos, DecorationType decorationType);
    // The first record of that Brewling, or none; the workers ask many times a
    // frame, so it is found through brewlingPositions.
    BrewlingData* GetBrewlingData(int brewlingId);
    // The same, tried first at `hint` (where it was found last time) while the
    // list still holds one record per id; `hint` then names where it was found.
    BrewlingData* GetBrewlingData(int brewlingId, std::size_t& hint);
    void SetBrewlingData(const BrewlingData& record);

    // A world read from saved or seed text, checked and repaired (see Repair);
    // nothing for an empty text or one that does not read as a world.
    static std::optional<GardenGrid> FromJson(std::string_view json, std::string_view what = "gardenGrid");

    // Puts every field that the rest of the garden relies on back into range,
    // logging one line per repaired field; answers how many were repaired.
    // A worker's stamina is kept within 0 .. maxStamina (the controller's
    // tuning; 100 unless it says otherwise).
    int Repair(std::string_view what = "gardenGrid", float maxStamina = kDefaultMaxStamina);
    static constexpr float kDefaultMaxStamina = 100.0f;

    // The largest plausible side of a world, in cells.
    static constexpr int kMaxSide = 256;

    // The world on show, for the records that measure against its last update
    // (the garden controller points it at its grid).
    inline static std::function<const GardenGrid*()> currentWorld;
    static const GardenGrid* CurrentWorld() { return currentWorld ? currentWorld() : nullptr; }
};
