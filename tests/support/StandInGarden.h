/*
 * Describes a garden's saved state as plain structs and fills one with values worked out from
 * coordinates and indexes. Each struct names its fields to a FieldVisitor in VisitFields, so a
 * single walk that starts at GardenGrid reaches the columns, cells, decorations, inventory and
 * Brewlings. A cell's site stays outside that walk: MakeGarden turns it into text first, and the
 * grid carries only a string that needs a second parse. No clock or random source is used, so the
 * same side gives the same garden each time.
 */
#pragma once
// The stand-in for the garden's saved world, for code that cannot link the
// game (the fuzz targets, engine tests): a grid of cells that each carry their
// site's own record as nested JSON text, decorations, the inventory and the
// Brewlings, modelled on the garden's saved form as plain structs. Code that
// links the game uses the garden's own record (garden/GardenGrid.h).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/MathTypes.h"
#include "engine/serial/Json.h"

namespace stand_in {

using engine::FieldVisitor;
using engine::Vector2Int;
using engine::Vector3;

// No other struct here holds one of these as a member; it reaches a garden only through ToJson, as
// the text in CellData::data.
struct ShrubSite {
    int shrubType = 0;
    int rockReward = 0;
    int woodReward = 0;
    std::int64_t growStartTick = 0;
    bool isCleared = false;
    float growth = 0;
    void VisitFields(FieldVisitor& v) {
        v("shrubType", shrubType);
        v("rockReward", rockReward);
        v("woodReward", woodReward);
        v("growStartTick", growStartTick);
        v("isCleared", isCleared);
        v("growth", growth);
    }
};

// MakeGarden casts a remainder of 7 to this type, so the seven values must stay numbered from 0.
// With one fewer the cast would give a number without a name, and an eighth would not turn up
// until the divisor grew.
enum class CellType { Empty, Shrub, FlowerBed, BuriedTreasure, HiddenBuilding, Building, MultiCell };
// One byte wide, where CellType is as wide as an int: code that stores an enum through its address
// must keep to this width or it writes over what lies beside it.
enum class Tiny : std::uint8_t { A, B, C };

struct CellData {
    // Holds quotes of its own, which have to be escaped when the cell is written as JSON in turn.
    std::string data;
    CellType cellType = CellType::Empty;
    Vector2Int gridPosition{0, 0};
    Vector2Int size{1, 1};
    int executingBrewlingId = 0;
    bool isReadyToExecute = false;
    bool isExecuting = false;
    float executeDuration = 0;
    std::int64_t executeStartTick = 0;
    std::int64_t executeEndTick = 0;
    bool isExecuteCompleted = false;
    float savedProgress = 0;
    void VisitFields(FieldVisitor& v) {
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
};

// The wrapper makes each column an object with a "column" key, so the grid is a list of objects
// rather than a bare list of lists, which is what `nested` is.
struct CellColumn {
    std::vector<CellData> column;
    void VisitFields(FieldVisitor& v) { v("column", column); }
};

struct Decoration {
    Vector2Int pos{0, 0};
    int decorationType = 0;
    void VisitFields(FieldVisitor& v) {
        v("pos", pos);
        v("decorationType", decorationType);
    }
};

struct Inventory {
    int _rocks = 0;
    int _wood = 0;
    void VisitFields(FieldVisitor& v) {
        v("_rocks", _rocks);
        v("_wood", _wood);
    }
};

struct BrewlingData {
    int brewlingId = 0;
    std::string firstName, name;
    int tier = 0, brewlingState = 0, rarity = 0;
    Vector3 worldPosition{0.0f};
    engine::Quaternion worldRotation{0, 0, 0, 0};
    Vector2Int position{0, 0}, moveToPosition{0, 0}, poiPosition{0, 0}, buildingPosition{0, 0};
    float lastIdleTime = 0, stamina = 10;
    void VisitFields(FieldVisitor& v) {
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
};

struct GardenGrid {
    Vector3 worldOffset{0.0f};
    float cellSize = 2;
    // Kept apart from the size of `grid`: a default record says 5 by 6 and has no columns. Whoever
    // fills the grid sets these too, as MakeGarden does.
    int width = 5, height = 6;
    std::int64_t lastUpdateTick = 0;
    // Indexed by x first, then by y within the column.
    std::vector<CellColumn> grid;
    std::vector<Decoration> decorations;
    Inventory inventory;
    bool hasCameraPos = false;
    Vector3 cameraPos{0.0f}, cameraOffset{0.0f};
    bool increasedWorkSpeed = false;
    std::vector<BrewlingData> brewlings;
    // Field kinds the saved garden does not use yet, once each, so one record
    // exercises everything the reader handles.
    engine::Vector4 tint4{0.0f};
    engine::Vector3Int cell3{0};
    engine::Color skyColor;
    engine::AnimationCurve growthCurve;
    Tiny tiny = Tiny::A;
    double preciseTime = 0;
    std::vector<std::vector<int>> nested;
    void VisitFields(FieldVisitor& v) {
        v("worldOffset", worldOffset);
        v("cellSize", cellSize);
        v("width", width);
        v("height", height);
        v("lastUpdateTick", lastUpdateTick);
        v("grid", grid);
        v("decorations", decorations);
        v("inventory", inventory);
        v("hasCameraPos", hasCameraPos);
        v("cameraPos", cameraPos);
        v("cameraOffset", cameraOffset);
        v("increasedWorkSpeed", increasedWorkSpeed);
        v("brewlings", brewlings);
        v("tint4", tint4);
        v("cell3", cell3);
        v("skyColor", skyColor);
        v("growthCurve", growthCurve);
        v("tiny", tiny);
        v("preciseTime", preciseTime);
        v("nested", nested);
    }
};

// Larger than 2^53, so a reader that passed it through a double would lose its low digits: doubles
// of this size lie 128 apart, and kTick + 1 could not be told from kTick + 2.
inline constexpr std::int64_t kTick = 638712345678901234;

// Each field follows the coordinates at its own period. SiteAt(3, 4) has shrubType 7 % 5 = 2,
// rockReward 3, woodReward 1 and growStartTick kTick + 3004, and is not cleared, since 12 % 7 is
// 5. Sites with x or y at 0 are cleared.
inline ShrubSite SiteAt(int x, int y) {
    ShrubSite s;
    s.shrubType = (x + y) % 5;
    s.rockReward = x % 4;
    s.woodReward = y % 3;
    s.growStartTick = kTick + x * 1000 + y;
    s.isCleared = (x * y) % 7 == 0;
    s.growth = static_cast<float>(x) / 97.0f;
    return s;
}

// A side x side garden of varied cells, each with its site record as nested
// JSON text, decorations and thirty Brewlings.
inline GardenGrid MakeGarden(int side = 100) {
    GardenGrid g;
    g.width = g.height = side;
    g.lastUpdateTick = kTick;
    g.worldOffset = Vector3(-99.0f, 0.0f, -99.0f);
    // A negative side would turn into a huge size here, so side must be 0 or more.
    g.grid.resize(static_cast<size_t>(side));
    for (int x = 0; x < side; ++x) {
        auto& col = g.grid[static_cast<size_t>(x)].column;
        col.resize(static_cast<size_t>(side));
        for (int y = 0; y < side; ++y) {
            CellData& c = col[static_cast<size_t>(y)];
            // One step in x moves the type on by 1 and one step in y by 3, so cells that share an
            // edge differ in type. Cell (1, 2) gives 7 % 7 = 0, which is Empty.
            c.cellType = static_cast<CellType>((x + 3 * y) % 7);
            c.gridPosition = {x, y};
            // Runs from -1 to 9, so negative numbers are among the saved values.
            c.executingBrewlingId = (x + y) % 11 - 1;
            c.isExecuting = (x + y) % 3 == 0;
            c.executeDuration = 12.5f + static_cast<float>(y) * 0.1f;
            c.executeStartTick = kTick + x;
            // LL makes the product 64 bits wide; in a 32-bit int it would overflow from y = 215.
            c.executeEndTick = kTick + 10'000'000LL * y;
            c.savedProgress = static_cast<float>(y) / 99.0f;
            // Every cell carries a shrub record, whatever its cellType says.
            c.data = engine::ToJson(SiteAt(x, y));
        }
    }
    // These lie on the diagonal up to (49, 49) whatever the side, so a garden with a side below 50
    // has decorations beyond its cells.
    for (int i = 0; i < 50; ++i) g.decorations.push_back({{i, i}, i % 3});
    for (int i = 0; i < 30; ++i) {
        BrewlingData b;
        b.brewlingId = i;
        b.firstName = "Bob";
        b.name = "Mossy Fang";
        b.worldPosition = Vector3(i * 0.5f, 0.25f, i * 1.5f);
        g.brewlings.push_back(b);
    }
    return g;
}

} // namespace stand_in
