// The garden world record: its saved text, the timed-work fields of a cell and
// the repair of damaged saved worlds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <set>

#include "engine/serial/Json.h"
#include "garden/GardenGrid.h"
#include "tests/support/TestWorld.h"

using engine::DateTime;
using engine::TimeSpan;
using GG = GardenGrid;

namespace {

// A fixed moment, so expected times can be worked out without reading the real clock.
const DateTime kNoon = DateTime::FromDate(2026, 12, 18, 12, 0, 0);

TEST(GardenGridTest, DefaultCellIsWrittenExactly) {
    GG grid;
    // The whole text is compared, so a field that is renamed, moved or added fails here.
    // GetDefault needs no InitGrid: the coordinates just fill gridPosition.
    EXPECT_EQ(engine::ToJson(grid.GetDefault(3, 4)),
              R"({"data":"","cellType":0,"gridPosition":{"x":3,"y":4},"size":{"x":1,"y":1},)"
              R"("executingBrewlingId":0,"isReadyToExecute":false,"isExecuting":false,"executeDuration":0.0,)"
              R"("executeStartTick":0,"executeEndTick":0,"isExecuteCompleted":false,"savedProgress":0.0})");
}

TEST(GardenGridTest, WorldReadsBackEqualWithLargeTicksNestedRecordsAndTheBoostEndLeftOut) {
    GG grid;
    grid.width = 3;
    grid.height = 2;
    // InitGrid builds the cells from width and height, so both are set first; GetCell(1, 1) below
    // relies on that.
    grid.InitGrid();
    // At this size doubles lie 2 apart, so a reader that went through double would return 2^53 and
    // lose the last tick.
    grid.lastUpdateTick = (std::int64_t{1} << 53) + 1; // not representable as a double
    GG::CellData* cell = grid.GetCell(1, 1);
    cell->cellType = GG::CellType::MultiCell;
    // data is itself JSON but is stored as a string, so its quotes are escaped in the saved text
    // and must come back unescaped.
    cell->data = R"({"ownerGridPosition":{"x":0,"y":1}})";
    // Near 2^62 doubles lie 1024 apart, so the 7 would vanish in the same way.
    cell->executeEndTick = (std::int64_t{1} << 62) + 7;
    // 0.1 has no exact binary form; the digits written must lead back to the very same float for
    // the records to compare equal.
    cell->savedProgress = 0.1f;
    grid.decorations.push_back({{2, 0}, GG::DecorationType::Clover});
    grid.inventory.rocks(7);
    grid.increaseWorkSpeedTime = kNoon;
    GG::BrewlingData b;
    b.brewlingId = 4;
    b.firstName = "Pip";
    b.worldPosition = {1.5f, 0.25f, -3.0f};
    grid.brewlings.push_back(b); // worldRotation stays the all-zero default
    const std::string text = grid.ToJson();
    EXPECT_EQ(text.find("increaseWorkSpeedTime"), std::string::npos);
    EXPECT_NE(text.find(R"("data":"{\"ownerGridPosition\")"), std::string::npos);
    EXPECT_NE(text.find(R"("worldRotation":{"x":0.0,"y":0.0,"z":0.0,"w":0.0})"), std::string::npos);

    auto read = GG::FromJson(text);
    ASSERT_TRUE(read);
    // A field that is not saved comes back as its default. It is copied over by hand next, so the
    // comparison of the whole records can then cover everything else.
    EXPECT_EQ(read->increaseWorkSpeedTime, DateTime{});
    read->increaseWorkSpeedTime = grid.increaseWorkSpeedTime;
    EXPECT_TRUE(*read == grid);
    EXPECT_EQ(read->lastUpdateTick, (std::int64_t{1} << 53) + 1);
    EXPECT_FALSE(GG::FromJson(""));
}

TEST(GardenGridTest, GridGeometryRoundsHalvesToEvenAndChecksTheListsAsTheyStand) {
    GG grid; // offset 0, cell size 2
    // Half cells go to the even neighbour: 1 / 2 = 0.5 becomes 0 and 3 / 2 = 1.5 becomes 2. The
    // height of 9 plays no part.
    EXPECT_EQ(grid.WorldToGrid({1.0f, 9.0f, 3.0f}), engine::Vector2Int(0, 2));
    // 1.5 goes up to 2 and 2.5 goes down to 2; rounding halves away from zero would give 3 for the
    // second.
    EXPECT_EQ(grid.WorldToGrid({3.0f, 0.0f, 5.0f}), engine::Vector2Int(2, 2));
    EXPECT_EQ(grid.GridPosToWorld(2, 3), engine::Vector3(4.0f, 0.0f, 6.0f));
    grid.InitGrid();
    EXPECT_NE(grid.GetCell(4, 5), nullptr);
    EXPECT_EQ(grid.GetCell(5, 0), nullptr);
    // height still says 6, so a range check against the declared size would let (4, 3) through and
    // read past the two cells left in the column.
    grid.grid[4].column.resize(2); // declared 6 rows, two listed
    EXPECT_EQ(grid.GetCell(4, 3), nullptr);
    // SetCell takes its place from the cell's own gridPosition, here (9, 9), which lies outside
    // the 5 by 6 grid.
    GG::CellData outside = grid.GetDefault(9, 9);
    grid.SetCell(outside); // ignored
}

TEST(GardenGridTest, CellWorkContinuesFromSavedProgressAndIsNeverClamped) {
    testing_support::TestWorld tw;
    tw.SetWallClock(kNoon);
    GG::CellData cell;
    cell.savedProgress = 0.25f;
    cell.Execute(3, 100.0f);
    // A quarter of 100 seconds counts as done, so the start is set 25 seconds before now and the
    // end 75 seconds after. Progress then follows from the clock alone.
    EXPECT_EQ(cell.executeStartTime(), kNoon - TimeSpan::FromSeconds(25));
    EXPECT_EQ(cell.executeEndTime(), kNoon + TimeSpan::FromSeconds(75));
    EXPECT_FLOAT_EQ(cell.progress(), 0.25f);
    EXPECT_TRUE(cell.isExecuting);
    EXPECT_EQ(cell.executingBrewlingId, 3);
    tw.AdvanceWallClock(TimeSpan::FromSeconds(150));
    // 175 of 100 seconds have passed since the shifted start. Callers have to expect values above
    // 1.
    EXPECT_FLOAT_EQ(cell.progress(), 1.75f);

    GG::CellData instant;
    instant.Execute(1, 0.0f);
    // Start and end coincide, so the span to divide by is zero. The negated comparison also holds
    // for NaN, and instant work never looks unfinished.
    EXPECT_FALSE(instant.progress() < 1.0f);

    // Seconds become whole milliseconds, halves away from zero.
    GG::CellData odd;
    odd.Execute(1, 1.5f);
    EXPECT_EQ(odd.executeEndTick - odd.executeStartTick, 1500 * TimeSpan::kTicksPerMillisecond);
    // 2.5 milliseconds become 3 and -2.5 become -3, while 2.49 stays at 2. This differs from the
    // grid geometry, which rounds halves to even.
    EXPECT_EQ(TimeSpan::FromSecondsRoundedToMilliseconds(0.0025).ticks, 3 * TimeSpan::kTicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromSecondsRoundedToMilliseconds(-0.0025).ticks, -3 * TimeSpan::kTicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromSecondsRoundedToMilliseconds(0.00249).ticks, 2 * TimeSpan::kTicksPerMillisecond);
    // NaN has no meaningful tick count, so it is mapped to zero instead of being converted.
    EXPECT_EQ(TimeSpan::FromSecondsRoundedToMilliseconds(std::nan("")).ticks, 0);
    // 1e300 seconds is far beyond 64-bit ticks; the result must stay positive and not wrap into
    // the past.
    EXPECT_GT(TimeSpan::FromSecondsRoundedToMilliseconds(1e300).ticks, 0);
}

TEST(GardenGridTest, InventoryRaisesOnEverySetAndDecorationsKeepOneEntryPerCell) {
    GG grid;
    int raised = 0;
    // The event is static and the listener refers to the local counter, so it has to be removed
    // before the test ends; a later set would otherwise write to a dead variable.
    auto h = GG::Inventory::onInventoryUpdated.AddListener([&] { ++raised; });
    // Setting the value already there still raises the event, which is why three sets give three
    // calls.
    grid.inventory.rocks(0);
    grid.inventory.rocks(0);
    grid.inventory.wood(5);
    EXPECT_EQ(raised, 3);
    GG::Inventory::onInventoryUpdated.RemoveListener(h);
    EXPECT_EQ(engine::ToJson(grid.inventory), R"({"_rocks":0,"_wood":5})");

    grid.SetDecoration({1, 1}, GG::DecorationType::Flowers);
    // The second call finds the entry for (1, 1) and changes its type, so the list stays at one.
    grid.SetDecoration({1, 1}, GG::DecorationType::Clover);
    ASSERT_EQ(grid.decorations.size(), 1u);
    EXPECT_EQ(grid.decorations[0].decorationType, GG::DecorationType::Clover);

    GG::BrewlingData b;
    b.brewlingId = 2;
    // Two records share an id on purpose: SetBrewlingData updates both of them, while a lookup by
    // id returns the first.
    grid.brewlings = {b, b};
    b.tier = 1;
    grid.SetBrewlingData(b);
    EXPECT_EQ(grid.brewlings[0].tier, 1);
    EXPECT_EQ(grid.brewlings[1].tier, 1);
    b.brewlingId = 9;
    // No record has id 9, so the call changes nothing and, above all, does not append one.
    grid.SetBrewlingData(b);
    EXPECT_EQ(grid.brewlings.size(), 2u);
    EXPECT_EQ(grid.GetBrewlingData(9), nullptr);
    // The name is random, so only its length can be checked.
    const std::string name = GG::BrewlingData::RandomName();
    EXPECT_GE(name.size(), 4u);
    EXPECT_LE(name.size(), 7u);
}

// The lookup by id answers what a scan for the first record of that id
// answers, whatever was done to the list in between: records pushed (a second
// record of an id among them), erased before and after the one looked up,
// the list cleared, the world read again at the same length or another, and
// the world copied.
TEST(GardenGridTest, BrewlingRecordsAreFoundByIdThroughEveryChangeOfTheList) {
    std::mt19937 rng(5);
    GG grid;
    // Returns the address of the record in the list itself. The comparison below is by pointer, so
    // a lookup that returned a copy or an address from before a reallocation would fail.
    auto scan = [](GG& g, int id) -> GG::BrewlingData* {
        for (auto& b : g.brewlings)
            if (b.brewlingId == id) return &b;
        return nullptr;
    };
    auto record = [](int id) {
        GG::BrewlingData b;
        b.brewlingId = id;
        return b;
    };
    // A world as it reads back: every id once, in a shuffled order.
    auto readWorld = [&](std::size_t n) {
        std::vector<int> ids(40);
        std::iota(ids.begin(), ids.end(), 1);
        std::shuffle(ids.begin(), ids.end(), rng);
        std::vector<GG::BrewlingData> list;
        // The list may have grown past 40 records, while there are just 40 distinct ids, so the
        // requested length is cut to that.
        for (std::size_t i = 0; i < std::min(n, ids.size()); ++i) list.push_back(record(ids[i]));
        return list;
    };
    for (int step = 0; step < 4000; ++step) {
        // Pushes are twice as likely as erases, so the list tends to grow between reloads. Some
        // draws change nothing, and the lookups then run against an unchanged list.
        const unsigned op = rng() % 10;
        if (op < 4) {
            // Ids come from 1 to 40 and are drawn again and again, so duplicates arise and the
            // first one has to win.
            grid.brewlings.push_back(record(static_cast<int>(rng() % 40) + 1));
        } else if (op < 6 && !grid.brewlings.empty()) {
            // The test for an empty list guards the modulo, which would divide by zero.
            grid.brewlings.erase(grid.brewlings.begin() + static_cast<std::ptrdiff_t>(rng() % grid.brewlings.size()));
        } else if (op == 6) {
            // About half of the reloads ask for the current length, so a changed size alone cannot
            // reveal that the records are different ones.
            grid.brewlings = readWorld(rng() % 2 ? grid.brewlings.size() : rng() % 30);
        } else if (op == 7 && rng() % 20 == 0) {
            grid.brewlings.clear();
        } else if (op == 8) {
            // The copy dies at the end of this block. Anything the lookup remembers must
            // afterwards refer to grid's own list, not to that of the copy.
            GG copy = grid;
            grid = copy;
        }
        SCOPED_TRACE("step " + std::to_string(step));
        // Ids 0 and 41 are never handed out, so each step also checks that a miss gives null.
        for (int id = 0; id <= 41; ++id) ASSERT_EQ(grid.GetBrewlingData(id), scan(grid, id)) << "id " << id;
    }
}

// One damaged saved world per row: the repair names the field, and the world
// then loads with everything the garden reads in range.
TEST(GardenGridTest, DamagedWorldsAreRepairedFieldByField) {
    struct Row {
        const char* what;
        std::string json;
        const char* logged;
    };
    // Wraps the given fields in the single cell of a 1 by 1 world, where the cell's own position
    // is (0, 0) and no footprint above (1, 1) fits.
    auto cell = [](const std::string& extra) {
        return R"({"width":1,"height":1,"grid":[{"column":[{)" + extra + R"(}]}]})";
    };
    // Fields left out keep their defaults, among them the 5 by 6 grid: a Brewling at (-3, 40) is
    // therefore moved to (0, 5), while x 5 and y 6 are just outside. JSON has no number for NaN or
    // infinity, so these are given as strings.
    const std::vector<Row> rows = {
        {"too few columns", R"({"width":3,"height":1,"grid":[{"column":[{}]}]})", "grid has 1 columns for width 3"},
        {"too many cells", R"({"width":1,"height":1,"grid":[{"column":[{},{},{}]}]})", "grid[0] has 3 cells"},
        {"short column", R"({"width":2,"height":3,"grid":[{"column":[]},{"column":[{},{},{}]}]})", "grid[0] has 0"},
        {"size not plausible", R"({"width":-4,"height":100000,"grid":[]})", "width -4 is not plausible"},
        {"height not plausible", R"({"width":1,"height":0,"grid":[{"column":[{}]}]})", "height 0 is not plausible"},
        {"cell size zero", R"({"cellSize":0})", "cellSize"},
        {"cell size NaN", R"({"cellSize":"NaN"})", "cellSize"},
        {"cell size infinite", R"({"cellSize":"Infinity"})", "cellSize"},
        {"cell elsewhere", cell(R"("gridPosition":{"x":7,"y":-2})"), "gridPosition (7, -2) is not the cell's own"},
        {"unknown cell type", cell(R"("cellType":11)"), "cellType 11 is unknown"},
        {"negative cell type", cell(R"("cellType":-1)"), "cellType -1 is unknown"},
        {"unknown state", R"({"brewlings":[{"brewlingState":7}]})", "brewlingState 7 is unknown"},
        {"unknown rarity", R"({"brewlings":[{"rarity":4}]})", "rarity 4 is unknown"},
        {"unknown decoration", R"({"decorations":[{"decorationType":3}]})", "decorationType 3 is unknown"},
        {"footprint off the grid", cell(R"("size":{"x":3,"y":1})"), "size (3, 1) is off the grid"},
        {"footprint at the int limit", cell(R"("size":{"x":2147483647,"y":2147483647})"), "is off the grid"},
        {"empty footprint", cell(R"("size":{"x":0,"y":-5})"), "size (0, -5) is off the grid"},
        {"NaN duration", cell(R"("executeDuration":"NaN")"), "executeDuration is not finite"},
        {"infinite progress", cell(R"("savedProgress":"-Infinity")"), "savedProgress is not finite"},
        {"NaN offset", R"({"worldOffset":{"x":"NaN","y":0,"z":0}})", "worldOffset is not finite"},
        {"NaN camera", R"({"cameraOffset":{"x":0,"y":"Infinity","z":0}})", "cameraOffset is not finite"},
        {"NaN stamina", R"({"brewlings":[{"stamina":"NaN"}]})", "stamina is not finite"},
        {"NaN body", R"({"brewlings":[{"worldPosition":{"x":"NaN","y":0,"z":0}}]})", "worldPosition is not finite"},
        {"NaN rotation", R"({"brewlings":[{"worldRotation":{"x":0,"y":0,"z":0,"w":"NaN"}}]})", "worldRotation"},
        {"Brewling off the grid", R"({"brewlings":[{"position":{"x":-3,"y":40}}]})",
         "position (-3, 40) is outside the grid; set to (0, 5)"},
        {"walk target off the grid", R"({"brewlings":[{"moveToPosition":{"x":5,"y":0}}]})", "moveToPosition (5, 0)"},
        {"site off the grid", R"({"brewlings":[{"poiPosition":{"x":0,"y":6}}]})", "poiPosition (0, 6)"},
        {"building off the grid", R"({"brewlings":[{"buildingPosition":{"x":-1,"y":0}}]})", "buildingPosition"},
        {"tireless Brewling", R"({"brewlings":[{"stamina":3e38}]})", "is out of range; set to 100.000000"},
        {"negative stamina", R"({"brewlings":[{"stamina":-4}]})", "stamina -4.000000 is out of range; set to 0"},
        {"rock below zero", R"({"inventory":{"_rocks":-5,"_wood":3}})", "_rocks -5 is below zero"},
        {"wood below zero", R"({"inventory":{"_wood":-2147483648}})", "_wood -2147483648 is below zero"},
        {"Brewling placed twice", R"({"brewlings":[{"brewlingId":4},{"brewlingId":2},{"brewlingId":4}]})",
         "brewlings[2] places Brewling 4 a second time"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new capture for each row, so a message from an earlier row cannot satisfy this one.
        testing_support::LogCapture log;
        // The second argument names the source of the text and appears as the prefix "seed: " in
        // the log.
        auto world = GG::FromJson(row.json, "seed");
        ASSERT_TRUE(world) << log.Dump();
        EXPECT_TRUE(log.Contains(row.logged)) << log.Dump();
        EXPECT_TRUE(log.Contains("seed: ")) << log.Dump();
        // Everything the garden reads is now in range and a second pass finds nothing.
        ASSERT_EQ(world->grid.size(), static_cast<std::size_t>(world->width));
        for (int x = 0; x < world->width; ++x) {
            ASSERT_EQ(world->grid[x].column.size(), static_cast<std::size_t>(world->height));
            for (int y = 0; y < world->height; ++y) {
                const auto* c = world->GetCell(x, y);
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->gridPosition, engine::Vector2Int(x, y));
                // A footprint starts at its cell and must end inside the grid, so the room left
                // shrinks with x: at the last column a width of 1 is the most that fits.
                EXPECT_LE(x + c->size.x, world->width);
                EXPECT_LE(y + c->size.y, world->height);
            }
        }
        std::set<int> ids;
        for (const auto& b : world->brewlings) {
            EXPECT_TRUE(world->IsInsideGrid(b.position));
            // Written as two positive comparisons, so NaN fails as well.
            EXPECT_TRUE(b.stamina >= 0.0f && b.stamina <= 100.0f) << b.stamina;
            // insert reports false for an id already present, which would mean a Brewling placed
            // twice had survived the repair.
            EXPECT_TRUE(ids.insert(b.brewlingId).second) << "Brewling " << b.brewlingId << " twice";
        }
        EXPECT_GE(world->inventory.rocks(), 0);
        EXPECT_GE(world->inventory.wood(), 0);
        EXPECT_TRUE(std::isfinite(world->cellSize) && world->cellSize > 0.0f);
        // Repair returns the number of corrections. FromJson has already applied them, so zero
        // shows that no correction creates new damage.
        EXPECT_EQ(world->Repair(), 0);
    }
}

// Thousands of cells damaged the same way log that once, with a count.
TEST(GardenGridTest, ManyRepairsOfOneFieldAreLoggedOnceWithACount) {
    std::string columns;
    for (int x = 0; x < 100; ++x) {
        std::string cells;
        // Each cell carries its correct position, so the cell type is the one thing wrong with it.
        // The comma goes before each entry but the first.
        for (int y = 0; y < 100; ++y)
            cells += std::string(y ? "," : "") + R"({"cellType":42,"gridPosition":{"x":)" + std::to_string(x) +
                     R"(,"y":)" + std::to_string(y) + "}}";
        columns += std::string(x ? "," : "") + R"({"column":[)" + cells + "]}";
    }
    testing_support::LogCapture log;
    // 100 by 100 is accepted as a plausible size, so the cells are kept and each is repaired by
    // itself.
    auto world = GG::FromJson(R"({"width":100,"height":100,"grid":[)" + columns + R"(],"inventory":{"_rocks":-1}})",
                              "seed");
    ASSERT_TRUE(world);
    EXPECT_EQ(log.CountContaining("is unknown; set to Empty"), 1) << log.Dump();
    // 10000 cells are damaged: the first is logged in full and the other 9999 are summed up in one
    // line.
    EXPECT_EQ(log.CountContaining("seed: grid[].column[].cellType: 9999 more like the line above"), 1) << log.Dump();
    EXPECT_EQ(log.CountContaining("_rocks -1 is below zero"), 1) << "another kind speaks for itself";
    // Three lines are accounted for above: the first cell type, its count and the rocks. The limit
    // leaves room for one more.
    EXPECT_LE(log.lines().size(), 4u) << log.Dump();
}

TEST(GardenGridTest, TextThatIsNoWorldGivesNone) {
    testing_support::LogCapture log;
    EXPECT_FALSE(GG::FromJson("{\"width\":"));
    EXPECT_FALSE(GG::FromJson("[1,2]"));
    // A value of the wrong type makes the whole text unreadable, unlike a number out of range,
    // which is repaired.
    EXPECT_FALSE(GG::FromJson(R"({"width":"wide"})"));
    // Three texts are refused and each should leave an error; the bound allows for more than one
    // line per text.
    EXPECT_GE(log.Count(engine::LogLevel::Error), 3);
}

} // namespace
