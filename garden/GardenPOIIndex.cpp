/*
 * Turns changes in the garden into sorted sets of offered sites and picks work from them. Cells
 * are keyed by one number, x * height + y, which indexes the per-cell arrays and gives scan order.
 * Touch queues cells; the outermost Look runs Refresh, which compares the Brewlings with their
 * last snapshot, then drains the queue through AskGroup and Ask, refiling each cell under its
 * present priority. Choose, NearestTo and WorkerAt only read the result, so they need a Look held
 * around them.
 */
#include "garden/GardenPOIIndex.h"

#include <algorithm>
#include <cmath>

#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/GardenGridPathFinding.h"
#include "garden/GardenPOI.h"
#include "garden/MultiCellPOI.h"
#include "garden/sites/GardenShrub.h"
#include "garden/sites/HiddenBuilding.h"

using engine::Ref;

float GardenPOIIndex::GridDistance(Cell a, Cell b) {
    const float dx = static_cast<float>(a.x - b.x), dy = static_cast<float>(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// The member `reading` is built before this body runs, so `quiet` is already raised while Refresh
// reads site records and those reads queue nothing. Only the outermost look refreshes; a nested
// one uses the sets as they stand.
GardenPOIIndex::Look::Look(GardenPOIIndex& index) : index(index), reading(index) {
    if (index.looks++ == 0) index.Refresh();
}

GardenPOIIndex::Look::~Look() { --index.looks; }

void GardenPOIIndex::Touch(Cell cell) {
    if (!Inside(cell) || keptIn.empty()) return;
    const std::uint32_t i = IndexOf(cell);
    // The mark keeps a cell from standing in the queue twice, however often its record is handed
    // out between looks.
    if (touched[i]) return;
    touched[i] = 1;
    waiting.push_back(i);
}

// Width and height are set first because Inside and IndexOf depend on them. The Brewling snapshot
// is emptied too, since its cell numbers were made with the old height and would decode to other
// cells.
void GardenPOIIndex::Remake() {
    width = garden.grid.width;
    height = garden.grid.height;
    poisFor = garden.pois.size();
    const std::size_t cells =
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    byPriority.clear();
    keptIn.assign(cells, kNone);
    touched.assign(cells, 0);
    askedIn.assign(cells, 0);
    round = 0;
    // Every cell that holds a site is asked; the rest have nothing to offer.
    waiting.clear();
    for (const auto& site : garden.SiteCells())
        if (Inside(site.cell)) waiting.push_back(IndexOf(site.cell));
    for (std::uint32_t i : waiting) touched[i] = 1;
    seenWho.clear();
    seenCell.clear();
    firstAt.assign(cells, -1);
    firstAtTaken.clear();
}

void GardenPOIIndex::Refresh() {
    // Forget sets the kept size to -1, which fails this comparison and so brings about a full
    // remake.
    if (garden.grid.width != width || garden.grid.height != height || garden.pois.size() != poisFor) Remake();
    // Must come before the queue is drained, as it adds the cells Brewlings have left or reached.
    SeeBrewlings();
    // Zero in askedIn means never asked, so when the counter wraps the stamps are wiped and the
    // round restarts at 1.
    if (++round == 0) {
        std::fill(askedIn.begin(), askedIn.end(), 0);
        round = 1;
    }
    // Asking a site may touch others (a footprint's cells); those join the queue.
    for (std::size_t k = 0; k < waiting.size(); ++k) {
        // Copied out by position, because asking may append to the vector and move its storage.
        const std::uint32_t i = waiting[k];
        touched[i] = 0;
        AskGroup(i);
    }
    waiting.clear();
    kindPriority.clear();
}

// Compares the list slot by slot with the snapshot. A Brewling that only changed slot counts as a
// change too, since WorkerAt answers with the first in list order.
void GardenPOIIndex::SeeBrewlings() {
    const auto& list = garden.brewlings;
    const std::size_t n = list.size(), before = seenWho.size();
    bool changed = n != before;
    // Stretched to the longer of both lists, so slots that have vanished are still visited, read
    // as nobody, and release their old cell.
    seenWho.resize(std::max(n, before), nullptr);
    seenCell.resize(std::max(n, before), -1);
    for (std::size_t i = 0; i < seenWho.size(); ++i) {
        GardenBrewling* who = i < n ? list[i].Get() : nullptr;
        std::int32_t cell = -1;
        if (who) {
            const auto& d = who->brewlingData();
            if ((d.brewlingState == BrewlingState::WalkingToPOI || d.brewlingState == BrewlingState::ExecutingPOI) &&
                Inside(d.poiPosition))
                cell = static_cast<std::int32_t>(IndexOf(d.poiPosition));
        }
        if (seenWho[i] == who && seenCell[i] == cell) continue;
        changed = true;
        // Undoes IndexOf: with height 10, cell 37 is x 3, y 7.
        if (seenCell[i] >= 0) Touch({seenCell[i] / height, seenCell[i] % height});
        if (cell >= 0) Touch({cell / height, cell % height});
        seenWho[i] = who;
        seenCell[i] = cell;
    }
    seenWho.resize(n);
    seenCell.resize(n);
    if (!changed) return;
    // Clears only the cells set last time, so the cost follows the number of Brewlings and not the
    // size of the grid.
    for (std::uint32_t at : firstAtTaken) firstAt[at] = -1;
    firstAtTaken.clear();
    for (std::size_t i = 0; i < n; ++i)
        if (const std::int32_t at = seenCell[i]; at >= 0 && firstAt[static_cast<std::size_t>(at)] < 0) {
            firstAt[static_cast<std::size_t>(at)] = static_cast<std::int32_t>(i);
            firstAtTaken.push_back(static_cast<std::uint32_t>(at));
        }
}

Ref<GardenBrewling> GardenPOIIndex::WorkerAt(Cell cell) const {
    if (!Inside(cell) || firstAt.empty()) return {};
    const std::int32_t i = firstAt[IndexOf(cell)];
    // The slot is checked against the present list, which may have become shorter since the
    // snapshot.
    return i >= 0 && static_cast<std::size_t>(i) < garden.brewlings.size() ? garden.brewlings[static_cast<std::size_t>(i)]
                                                                            : Ref<GardenBrewling>{};
}

void GardenPOIIndex::AskGroup(std::uint32_t index) {
    // Whether a cell of a larger site is free or what it offers follows its
    // owner and every other cell of the footprint: they are asked together.
    GardenPOI* site = index < garden.pois.size() ? garden.pois[index].Get() : nullptr;
    GardenPOI* owner = site;
    if (auto* multi = dynamic_cast<MultiCellPOI*>(site)) owner = multi->owner().Get();
    if (owner && owner->isMultiCell()) {
        const auto& record = owner->baseData();
        // A 2 by 2 site at (3, 5) asks (3, 5), (3, 6), (4, 5) and (4, 6).
        for (int i = 0; i < record.size.x; ++i)
            for (int j = 0; j < record.size.y; ++j)
                if (const Cell c{record.gridPosition.x + i, record.gridPosition.y + j}; Inside(c)) Ask(IndexOf(c));
    }
    // Covers single-cell sites and cells now empty, whose old entry has to go. If the footprint
    // already included this cell, the round stamp makes it a no-op.
    Ask(index);
}

// Finds the entry by the priority it was filed under, not the site's present one, which may have
// changed since.
void GardenPOIIndex::Drop(std::uint32_t index) {
    const int priority = keptIn[index];
    if (priority == kNone) return;
    keptIn[index] = kNone;
    auto set = byPriority.find(priority);
    if (set == byPriority.end()) return;
    auto& entries = set->second;
    auto at = std::lower_bound(entries.begin(), entries.end(), index,
                               [](const Entry& e, std::uint32_t i) { return e.index < i; });
    if (at != entries.end() && at->index == index) entries.erase(at);
    if (entries.empty()) byPriority.erase(set);
}

void GardenPOIIndex::Ask(std::uint32_t index) {
    // Several touched cells of one footprint each lead to the whole group; the stamp lets a cell
    // be asked only once per refresh.
    if (askedIn[index] == round) return;
    askedIn[index] = round;
    // The old entry goes before any early return, so an empty, unready or occupied cell ends up in
    // no set, and a cell still on offer is never filed twice.
    Drop(index);
    GardenPOI* site = index < garden.pois.size() ? garden.pois[index].Get() : nullptr;
    if (!site) return;
    const auto& record = site->baseData();
    if (!record.isReadyToExecute || site->isOccupied()) return;
    Entry e;
    e.index = index;
    e.at = record.gridPosition;
    auto* multi = dynamic_cast<MultiCellPOI*>(site);
    e.isShrub = GardenController::IsShrub(record.cellType, multi);
    if (e.isShrub) {
        GardenShrub::ShrubType kind{};
        e.hasKind = GardenController::ShrubKindOf(*site, dynamic_cast<GardenShrub*>(site),
                                                  dynamic_cast<HiddenBuilding*>(site), multi, kind);
        e.kind = static_cast<int>(kind);
    }
    const int priority = site->pritority();
    auto& entries = byPriority[priority];
    // Inserting at the lower bound keeps the set sorted by index, which Drop's binary search and
    // the scan order in Choose rely on.
    auto at = std::lower_bound(entries.begin(), entries.end(), index,
                               [](const Entry& x, std::uint32_t i) { return x.index < i; });
    entries.insert(at, e);
    // Has to equal the key of the set just used, or Drop could not find the entry again.
    keptIn[index] = priority;
}

bool GardenPOIIndex::Usable(const Entry& e, int region, bool bySiteCell) const {
    // A site destroyed without a notice is no work, whatever the sets last saw.
    if (e.index >= garden.pois.size() || !garden.pois[e.index].Get()) return false;
    // Either the cell the entry is filed under, decoded from its index, or the cell named in the
    // site's record is tested against the region.
    const Cell cell = bySiteCell ? Cell{static_cast<int>(e.index / static_cast<std::uint32_t>(height)),
                                        static_cast<int>(e.index % static_cast<std::uint32_t>(height))}
                                 : e.at;
    return GardenGridPathFinding::BordersRegion(cell, region);
}

int GardenPOIIndex::KindPriority(const Entry& e) {
    // A shrub without a known kind ranks as 0, level with the starting threshold in Choose.
    if (!e.hasKind) return 0;
    // The table may change between looks; within one it is read once per kind.
    constexpr int kUnknown = std::numeric_limits<int>::min();
    // Kinds outside the 64 cached slots are looked up each time instead of indexing past the
    // table.
    if (e.kind < 0 || e.kind >= 64) return garden.GetShrubPriority(static_cast<GardenShrub::ShrubType>(e.kind));
    if (kindPriority.empty()) kindPriority.assign(64, kUnknown);
    int& p = kindPriority[static_cast<std::size_t>(e.kind)];
    if (p == kUnknown) p = garden.GetShrubPriority(static_cast<GardenShrub::ShrubType>(e.kind));
    return p;
}

Ref<GardenPOI> GardenPOIIndex::Choose(Cell from, int region) {
    kindPriority.clear();
    // The first candidate of the highest priority.
    const Entry* first = nullptr;
    int firstPriority = 0;
    for (const auto& [priority, entries] : byPriority) {
        // Entries are in scan order, so the first usable one here is the earliest of its priority.
        for (const Entry& e : entries)
            if (Usable(e, region, false)) {
                first = &e;
                break;
            }
        if (first) {
            firstPriority = priority;
            break;
        }
    }
    if (!first) return {};
    const Entry* best = nullptr;
    float bestDist = std::numeric_limits<float>::infinity();
    // Nearer, or as near and earlier in scan order (the sets are walked
    // priority by priority, so scan order is kept by the index).
    auto beats = [&](const Entry& e, float d) {
        // At equal distance, index 12 in a low set beats index 40 in a higher set walked earlier.
        return !best || d < bestDist || (d == bestDist && e.index < best->index);
    };
    // The first candidate only selects the rule; the shrub finally chosen may come from any set.
    // Since the threshold starts at 0, kinds with a priority below zero are passed over.
    if (first->isShrub && firstPriority >= 0) {
        // Shrubs of every priority, the most wanted kind first, then the nearest.
        int top = 0;
        for (const auto& set : byPriority)
            for (const Entry& e : set.second) {
                if (!e.isShrub) continue;
                const int p = KindPriority(e);
                // A higher kind priority wins at any distance: kind priority 2 at distance 9 beats
                // 1 at distance 1. Distance and scan order settle only equal kinds.
                if (p < top) continue;
                const float d = GridDistance(e.at, from);
                if (p == top && !beats(e, d)) continue;
                // Tested before `top` is raised, so a wanted shrub outside the region cannot shut
                // out lesser ones that border it.
                if (!Usable(e, region, false)) continue;
                top = p;
                best = &e;
                bestDist = d;
            }
    } else {
        // The nearest of the first's priority; when every priority is below
        // zero, the nearest of all.
        for (const auto& [priority, entries] : byPriority) {
            // With a negative first priority no set is skipped; sets above it held nothing usable,
            // and Usable rejects their entries again.
            if (firstPriority >= 0 && priority != firstPriority) continue;
            for (const Entry& e : entries) {
                const float d = GridDistance(e.at, from);
                if (beats(e, d) && Usable(e, region, false)) {
                    best = &e;
                    bestDist = d;
                }
            }
        }
    }
    return best ? garden.pois[best->index] : Ref<GardenPOI>{};
}

Ref<GardenPOI> GardenPOIIndex::NearestTo(engine::Vector2 point, int region) {
    const Entry* best = nullptr;
    float bestDist = std::numeric_limits<float>::infinity();
    for (const auto& set : byPriority)
        for (const Entry& e : set.second) {
            const float dx = static_cast<float>(e.at.x) - point.x;
            const float dy = static_cast<float>(e.at.y) - point.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Distance is measured to the record's cell, while the region test uses the cell the
            // entry is filed under. The cheap comparison runs first, so Usable is asked only of
            // entries that would take the lead.
            if ((!best || d < bestDist || (d == bestDist && e.index < best->index)) && Usable(e, region, true)) {
                best = &e;
                bestDist = d;
            }
        }
    return best ? garden.pois[best->index] : Ref<GardenPOI>{};
}
