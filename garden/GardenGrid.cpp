/*
 * Holds the working logic of a garden world: timed work on cells, decorations, lookup of Brewling
 * records by id, and the repair of a world after it has been read. FromJson reads the text and
 * passes the result straight to Repair, which brings sizes, cells, decorations, stock and
 * Brewlings within their limits in that order, because later checks index and clamp by the width
 * and height settled first. Cell timing rests on a start and an end tick: Execute sets them,
 * ProgressAt measures against them, and savedProgress carries a fraction of the work over to the
 * next Execute. Record lookups share one index, brewlingPositions, and hand out pointers into the
 * brewlings list itself.
 */
#include "garden/GardenGrid.h"

#include <algorithm>
#include <set>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/serial/Json.h"

namespace {

// Spans are rounded to whole milliseconds, so 0.0004 s counts as no time at all.
engine::TimeSpan Seconds(double s) { return engine::TimeSpan::FromSecondsRoundedToMilliseconds(s); }

bool Finite(float f) { return std::isfinite(f); }
bool Finite(const engine::Vector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const engine::Quaternion& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

std::string Text(engine::Vector2Int v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")"; }

// One log line per repaired field, all under the name of what was read.
struct Repairs {
    // A view, not a copy: the text it refers to must outlive this object.
    std::string_view what;
    int count = 0;
    void operator()(const std::string& line) {
        ++count;
        // Lines of one field of many cells or Brewlings are of one kind: the
        // field's path without its indices.
        std::string kind(what);
        // The kind is the text up to the first space with its digits dropped.
        // "grid[3].column[5].cellType 9 is unknown" gives "grid[].column[].cellType", so the same
        // fault in a thousand cells shares one kind, while the full line still names the exact
        // cell. Messages must therefore begin with the field's path and a space.
        kind += ": ";
        for (char c : line.substr(0, line.find(' ')))
            if (c < '0' || c > '9') kind += c;
        engine::Log::Repeated(engine::LogLevel::Error, kind, std::string(what) + ": " + line);
    }
};

// Compares as a 64-bit number, so a negative value read into an enum is caught too. The bound last
// is itself allowed.
template <typename E> bool InRange(E value, int last) {
    const auto n = static_cast<long long>(value);
    return n >= 0 && n <= last;
}

} // namespace

// Progress is measured back from the end: with 30 s remaining of 40 s the result is 1 - 30/40 =
// 0.25. It is not clamped, so a moment before the start gives a negative value and one past the
// end gives more than 1.
float GardenCellData::ProgressAt(engine::DateTime moment) const {
    const double remaining = (executeEndTime() - moment).TotalSeconds();
    const double total = timeTotal().TotalSeconds();
    if (total == 0.0) {
        // No span to measure against: done once the end is reached, and not a
        // finite number, as the division would give.
        if (remaining > 0.0) return -std::numeric_limits<float>::infinity();
        if (remaining < 0.0) return std::numeric_limits<float>::infinity();
        return std::numeric_limits<float>::quiet_NaN();
    }
    return static_cast<float>(1.0 - remaining / total);
}

void GardenCellData::Execute(int brewlingId, float durationSecs) {
    executingBrewlingId = brewlingId;
    isReadyToExecute = false;
    isExecuting = true;
    // Saved progress moves the start into the past. With savedProgress 0.25 and a duration of 40
    // s, s is 10: the start lies 10 s back and the end 30 s ahead, so the span is still 40 s with
    // a quarter of it done. Zero, negative or NaN progress counts as none.
    const float s = savedProgress > 0.0f ? savedProgress * durationSecs : 0.0f;
    executeStartTick = (engine::DateTime::Now() - Seconds(s)).ticks;
    executeEndTick = (engine::DateTime::Now() + Seconds(static_cast<double>(durationSecs) - s)).ticks;
}

void GardenCellData::ExecuteComplete() {
    isExecuting = false;
    // Cleared so that the next Execute on this cell starts from nothing instead of resuming the
    // finished work.
    savedProgress = 0.0f;
    isExecuteCompleted = true;
}

// Takes the last update time from the world now loaded. Without one there is no moment to measure
// from, so savedProgress stays as it was.
void GardenCellData::AddTimeToExecuteProgress(float progressTimeSinceLastUpdate) {
    const GardenGrid* world = GardenGrid::CurrentWorld();
    if (!world) {
        engine::Log::Error("AddTimeToExecuteProgress: no garden world is loaded");
        return;
    }
    AddTimeToExecuteProgress(progressTimeSinceLastUpdate, world->lastUpdateTime());
}

void GardenCellData::AddTimeToExecuteProgress(float progressTimeSinceLastUpdate, engine::DateTime lastUpdate) {
    // The result replaces savedProgress; it is not added to it. The work's own ticks already hold
    // what was done earlier, so adding would count that part twice.
    savedProgress = ProgressAt(lastUpdate + Seconds(progressTimeSinceLastUpdate));
}

void GardenGrid::BrewlingData::SetIdle() {
    // Stamped from engine::Time, not from the DateTime clock that the cells' ticks use, so the two
    // cannot be compared directly.
    lastIdleTime = engine::Time::time();
    brewlingState = BrewlingState::Idle;
}

std::string GardenGrid::BrewlingData::RandomName() {
    const int length = engine::Random::Range(4, 8);
    std::string name;
    for (int i = 0; i < length; ++i)
        name += static_cast<char>('A' + engine::Random::Range(0, 26));
    return name;
}

// Compares content, so brewlingPositions is left out: it serves lookups and says nothing about the
// world. A field added to the world's content has to be added here too, or differences in it go
// unnoticed.
bool GardenGrid::operator==(const GardenGrid& o) const {
    return worldOffset == o.worldOffset && cellSize == o.cellSize && width == o.width && height == o.height &&
           lastUpdateTick == o.lastUpdateTick && grid == o.grid && decorations == o.decorations &&
           inventory == o.inventory && hasCameraPos == o.hasCameraPos && cameraPos == o.cameraPos &&
           cameraOffset == o.cameraOffset && increaseWorkSpeedTime == o.increaseWorkSpeedTime &&
           increasedWorkSpeed == o.increasedWorkSpeed && brewlings == o.brewlings;
}

GardenGrid::CellData GardenGrid::GetDefault(int x, int y) const {
    CellData cell;
    cell.cellType = CellType::Empty;
    cell.gridPosition = {x, y};
    cell.data = "";
    return cell;
}

void GardenGrid::SetDecoration(engine::Vector2Int pos, DecorationType decorationType) {
    // Nothing is drawn there, and the world's text would carry it for good.
    if (!IsInsideGrid(pos)) return;
    // A position that already has an entry gets its type overwritten, so repeated calls do not
    // pile up entries. Setting None also keeps the entry rather than erasing it.
    for (auto& d : decorations) {
        if (d.pos == pos) {
            d.decorationType = decorationType;
            return;
        }
    }
    decorations.push_back({pos, decorationType});
}

// Returns null for an unknown id. The pointer leads into the brewlings vector, so adding or
// erasing records can leave it dangling; look the record up again after such a change.
GardenGrid::BrewlingData* GardenGrid::GetBrewlingData(int brewlingId) {
    const std::size_t at = brewlingPositions.Find(
        brewlings, brewlingId, [](const BrewlingData& b) { return std::optional<int>(b.brewlingId); });
    return at == IdPositions::npos ? nullptr : &brewlings[at];
}

GardenGrid::BrewlingData* GardenGrid::GetBrewlingData(int brewlingId, std::size_t& hint) {
    // The hint is trusted only after three checks: it lies within the list, the entry there has
    // the wanted id, and ids are not repeated. With repeated ids the hinted entry might be a
    // different one from the entry the plain lookup returns. A stale hint just costs a full
    // lookup, which then renews it.
    if (hint < brewlings.size() && brewlings[hint].brewlingId == brewlingId && brewlingPositions.OneEach(brewlings))
        return &brewlings[hint];
    BrewlingData* found = GetBrewlingData(brewlingId);
    hint = found ? static_cast<std::size_t>(found - brewlings.data()) : IdPositions::npos;
    return found;
}

void GardenGrid::SetBrewlingData(const BrewlingData& record) {
    // A full save writes every worker's record back, most often the list's own
    // entry: with one entry per id the index finds it, else every entry of
    // the id is written.
    BrewlingData* first = GetBrewlingData(record.brewlingId);
    if (first && brewlingPositions.OneEach(brewlings)) {
        // The record may be the very entry found, in which case there is nothing to copy.
        if (first != &record) *first = record;
        return;
    }
    // Reached with repeated ids, or with an id that is not in the list. In the second case nothing
    // matches and the record is dropped, not appended.
    for (auto& b : brewlings)
        if (b.brewlingId == record.brewlingId && &b != &record) b = record;
}

std::optional<GardenGrid> GardenGrid::FromJson(std::string_view json, std::string_view what) {
    auto read = Grid::FromJson(json, what);
    // Text that cannot be read gives an empty result and skips the repair. Otherwise the caller
    // gets the repaired world, with the number of repairs discarded.
    if (read) read->Repair(what);
    return read;
}

// Returns the number of repairs, each logged as one line; 0 means the world was left unchanged.
// Every change below is paired with a call to repair, and a new check has to keep to that for the
// count to hold.
int GardenGrid::Repair(std::string_view what, float maxStamina) {
    Repairs repair{what};
    const GardenGrid defaults;

    // Written as a negated test so that NaN, which fails every comparison, is caught along with
    // zero, negative and infinite sizes.
    if (!(std::isfinite(cellSize) && cellSize > 0.0f)) {
        repair("cellSize " + std::to_string(cellSize) + " is not a positive size; set to 2");
        cellSize = defaults.cellSize;
    }
    auto finiteVector = [&](engine::Vector3& v, const char* name) {
        if (Finite(v)) return;
        repair(std::string(name) + " is not finite; set to (0, 0, 0)");
        v = {0.0f, 0.0f, 0.0f};
    };
    finiteVector(worldOffset, "worldOffset");
    finiteVector(cameraPos, "cameraPos");
    finiteVector(cameraOffset, "cameraOffset");

    // Takes 64 bits so that a list's length can be tested before it is narrowed to int.
    auto plausible = [](long long n) { return n >= 1 && n <= kMaxSide; };
    if (!plausible(width)) {
        // An unusable width is taken from the columns actually present, which keeps their cells:
        // width 0 over 12 columns becomes 12 if kMaxSide allows it. A plausible width is believed
        // instead, and the grid is fitted to it further down.
        const int fix = plausible(static_cast<long long>(grid.size())) ? static_cast<int>(grid.size()) : defaults.width;
        repair("width " + std::to_string(width) + " is not plausible; set to " + std::to_string(fix));
        width = fix;
    }
    if (!plausible(height)) {
        // The first column stands for all of them here; columns of another length are cut or
        // filled later. The empty test guards front(), which needs at least one column.
        const long long listed = grid.empty() ? 0 : static_cast<long long>(grid.front().column.size());
        const int fix = plausible(listed) ? static_cast<int>(listed) : defaults.height;
        repair("height " + std::to_string(height) + " is not plausible; set to " + std::to_string(fix));
        height = fix;
    }

    if (grid.size() != static_cast<std::size_t>(width)) {
        repair("grid has " + std::to_string(grid.size()) + " columns for width " + std::to_string(width) +
               "; cut or filled with empty columns");
        // Both cases share this path. With 7 columns for width 5, had is 5 and the loop adds
        // nothing; with 3 columns, had is 3 and columns 3 and 4 are appended.
        const std::size_t had = std::min(grid.size(), static_cast<std::size_t>(width));
        grid.resize(had);
        for (int x = static_cast<int>(had); x < width; ++x)
            grid.push_back(GetDefaultColumn(x));
    }
    for (int x = 0; x < width; ++x) {
        auto& column = grid[static_cast<std::size_t>(x)].column;
        if (column.size() != static_cast<std::size_t>(height)) {
            repair("grid[" + std::to_string(x) + "] has " + std::to_string(column.size()) + " cells for height " +
                   std::to_string(height) + "; cut or filled with empty cells");
            const std::size_t had = std::min(column.size(), static_cast<std::size_t>(height));
            column.resize(had);
            for (int y = static_cast<int>(had); y < height; ++y)
                column.push_back(GetDefault(x, y));
        }
        for (int y = 0; y < height; ++y) {
            CellData& cell = column[static_cast<std::size_t>(y)];
            // Built only when something is repaired: a sound world costs no text.
            auto at = [x, y] { return "grid[" + std::to_string(x) + "].column[" + std::to_string(y) + "]."; };
            const engine::Vector2Int own{x, y};
            // A cell's place in the lists decides where it is; the stored position merely has to
            // agree.
            if (cell.gridPosition != own) {
                repair(at() + "gridPosition " + Text(cell.gridPosition) + " is not the cell's own; set to " + Text(own));
                cell.gridPosition = own;
            }
            // Cauldron is taken as the highest known type. One added after it would be reset to
            // Empty on reading unless this bound moves along; the other enum checks below work the
            // same way.
            if (!InRange(cell.cellType, static_cast<int>(CellType::Cauldron))) {
                repair(at() + "cellType " + std::to_string(static_cast<long long>(cell.cellType)) +
                       " is unknown; set to Empty");
                cell.cellType = CellType::Empty;
            }
            // In 64 bits: a footprint near the int limits must not wrap round.
            const long long fx = cell.size.x, fy = cell.size.y;
            if (fx < 1 || fy < 1 || x + fx > width || y + fy > height) {
                // The footprint keeps its anchor and shrinks to what fits: at x = 8 in a grid 10
                // wide, a size of 4 becomes 2. As x is below width, width - x is at least 1, so
                // the clamp's bounds stay in order.
                const engine::Vector2Int fit{static_cast<int>(std::clamp<long long>(fx, 1, width - x)),
                                             static_cast<int>(std::clamp<long long>(fy, 1, height - y))};
                repair(at() + "size " + Text(cell.size) + " is off the grid; set to " + Text(fit));
                cell.size = fit;
            }
            if (!Finite(cell.executeDuration)) {
                repair(at() + "executeDuration is not finite; set to 0");
                cell.executeDuration = 0.0f;
            }
            // ProgressAt can produce such a value itself when the work has no length.
            if (!Finite(cell.savedProgress)) {
                repair(at() + "savedProgress is not finite; set to 0");
                cell.savedProgress = 0.0f;
            }
        }
    }

    for (std::size_t i = 0; i < decorations.size(); ++i) {
        auto& d = decorations[i];
        if (!InRange(d.decorationType, static_cast<int>(DecorationType::Clover))) {
            repair("decorations[" + std::to_string(i) + "].decorationType " +
                   std::to_string(static_cast<long long>(d.decorationType)) + " is unknown; set to None");
            d.decorationType = DecorationType::None;
        }
    }

    if (inventory.rocks() < 0) {
        repair("inventory._rocks " + std::to_string(inventory.rocks()) + " is below zero; set to 0");
        inventory.rocks(0);
    }
    if (inventory.wood() < 0) {
        repair("inventory._wood " + std::to_string(inventory.wood()) + " is below zero; set to 0");
        inventory.wood(0);
    }

    // One worker per Brewling: a second record of the same id would make a
    // second body of it.
    std::set<int> placed;
    // The first record of an id wins. After an erase, i stays put because the next record has slid
    // into its place; for ids 7, 7, 7 both removals are therefore logged as brewlings[1].
    for (std::size_t i = 0; i < brewlings.size();) {
        if (placed.insert(brewlings[i].brewlingId).second) {
            ++i;
            continue;
        }
        repair("brewlings[" + std::to_string(i) + "] places Brewling " + std::to_string(brewlings[i].brewlingId) +
               " a second time; removed");
        brewlings.erase(brewlings.begin() + static_cast<std::ptrdiff_t>(i));
    }

    const BrewlingData fresh;
    for (std::size_t i = 0; i < brewlings.size(); ++i) {
        auto& b = brewlings[i];
        const std::string at = "brewlings[" + std::to_string(i) + "].";
        if (!InRange(b.brewlingState, static_cast<int>(BrewlingState::Busy))) {
            repair(at + "brewlingState " + std::to_string(static_cast<long long>(b.brewlingState)) +
                   " is unknown; set to Idle");
            b.brewlingState = BrewlingState::Idle;
        }
        if (!InRange(b.rarity, static_cast<int>(BrewlingRarity::Mythical))) {
            repair(at + "rarity " + std::to_string(static_cast<long long>(b.rarity)) + " is unknown; set to Common");
            b.rarity = BrewlingRarity::Common;
        }
        if (!Finite(b.worldPosition)) {
            repair(at + "worldPosition is not finite; set to the centre of its cell");
            // Position is brought inside the grid further down, so it may still be outside here.
            // Clamping it the same way puts the body in the cell that position will end up naming.
            b.worldPosition = GridPosToWorld(std::clamp(b.position.x, 0, width - 1),
                                             std::clamp(b.position.y, 0, height - 1));
        }
        if (!Finite(b.worldRotation)) {
            repair(at + "worldRotation is not finite; set to (0, 0, 0, 0)");
            b.worldRotation = fresh.worldRotation;
        }
        if (!Finite(b.lastIdleTime)) {
            repair(at + "lastIdleTime is not finite; set to 0");
            b.lastIdleTime = 0.0f;
        }
        if (!Finite(b.stamina)) {
            repair(at + "stamina is not finite; set to " + std::to_string(static_cast<int>(fresh.stamina)));
            b.stamina = fresh.stamina;
        } else if (b.stamina < 0.0f || b.stamina > maxStamina) {
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp requires. With maxStamina 100, a stamina of 130 becomes 100 and -5
            // becomes 0.
            const float fit = std::clamp(b.stamina, 0.0f, std::max(0.0f, maxStamina));
            repair(at + "stamina " + std::to_string(b.stamina) + " is out of range; set to " + std::to_string(fit));
            b.stamina = fit;
        }
        auto inside = [&](engine::Vector2Int& cell, const char* name) {
            if (IsInsideGrid(cell)) return;
            // Moves to the nearest cell on each axis separately: in a 10 by 10 grid, (12, -3)
            // becomes (9, 0).
            const engine::Vector2Int fit{std::clamp(cell.x, 0, width - 1), std::clamp(cell.y, 0, height - 1)};
            repair(at + name + " " + Text(cell) + " is outside the grid; set to " + Text(fit));
            cell = fit;
        };
        inside(b.position, "position");
        inside(b.moveToPosition, "moveToPosition");
        inside(b.poiPosition, "poiPosition");
        inside(b.buildingPosition, "buildingPosition");
    }
    // Closes the series of lines given to Log::Repeated, so that it does not run on into the next
    // world's repair.
    engine::Log::FlushRepeated();
    return repair.count;
}
