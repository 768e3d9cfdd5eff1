#include "garden/GardenGridPathFinding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <queue>

using Cell = GardenGridPathFinding::Cell;

GardenGridPathFinding::WalkMap GardenGridPathFinding::isWalkable;
std::function<GardenGridPathFinding::WorldView()> GardenGridPathFinding::currentWorld;

namespace {

GardenGridPathFinding::WorldView World() {
    return GardenGridPathFinding::currentWorld ? GardenGridPathFinding::currentWorld()
                                               : GardenGridPathFinding::WorldView{};
}

// The open list as a heap. The search takes, each round, the first cell of the
// open list after a stable sort by F, so among equal F the list order decides.
// That order is kept as a sequence number: a cell opened this round goes behind
// every older one; a cell whose G dropped this round keeps its old place in the
// list until the sort, so it goes behind the cells whose F it now equals, and
// among several such cells their old order holds; all of them stand before the
// cells opened in the same round.
struct OpenEntry {
    float f;
    std::uint32_t seq;
    std::uint32_t index;
    bool operator>(const OpenEntry& o) const { return f != o.f ? f > o.f : seq > o.seq; }
};

// A cell of the search: its cost from the start, the cell it was reached from,
// and its place in the open list (0 when it is not in the list).
struct SearchCell {
    float g = std::numeric_limits<float>::infinity();
    std::uint32_t seq = 0;
    std::uint32_t parent = 0;
};

// A cell of the open list whose F dropped this round: ordered among the others
// by its F and place before the drop.
struct Lowered {
    float oldF;
    std::uint32_t oldSeq;
    std::uint32_t index;
    float newF;
};

struct SearchTables {
    std::vector<SearchCell> cells;
    std::vector<OpenEntry> heap;
    std::vector<Lowered> lowered;
    std::vector<OpenEntry> opened;
};

SearchTables& Tables() {
    static SearchTables tables;
    return tables;
}

// The walkable areas of a walkability map, 8-connected as the flood of
// GetAccessablePositions goes: per cell its area's number, -1 where it is not
// walkable. Kept with a copy of the map they were made from, so they are made
// again whenever the map differs, however it came to change.
struct Regions {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> madeFrom;
    std::vector<int> label;
    std::vector<std::uint32_t> queue;
};

Regions& CurrentRegions() {
    static Regions regions;
    return regions;
}

const Regions& RegionsOf(const GardenGridPathFinding::WalkMap& map) {
    Regions& r = CurrentRegions();
    if (r.width == map.width && r.height == map.height && r.madeFrom == map.cells) return r;
    r.width = map.width;
    r.height = map.height;
    r.madeFrom = map.cells;
    r.label.assign(map.cells.size(), -1);
    const int w = map.width, h = map.height;
    int next = 0;
    for (std::size_t seed = 0; seed < map.cells.size(); ++seed) {
        if (!map.cells[seed] || r.label[seed] >= 0) continue;
        r.queue.clear();
        r.queue.push_back(static_cast<std::uint32_t>(seed));
        r.label[seed] = next;
        for (std::size_t at = 0; at < r.queue.size(); ++at) {
            const int cx = static_cast<int>(r.queue[at] / static_cast<std::uint32_t>(h));
            const int cy = static_cast<int>(r.queue[at] % static_cast<std::uint32_t>(h));
            for (const Cell& d : GardenGridPathFinding::neighbors) {
                const int nx = cx + d.x, ny = cy + d.y;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const std::size_t n = map.Index(nx, ny);
                if (!map.cells[n] || r.label[n] >= 0) continue;
                r.label[n] = next;
                r.queue.push_back(static_cast<std::uint32_t>(n));
            }
        }
        ++next;
    }
    return r;
}

} // namespace

int GardenGridPathFinding::RegionOf(Cell startPos, bool updateWalkableArea) {
    if (updateWalkableArea) GetWalkableArea();
    if (isWalkable.width <= 0 || isWalkable.height <= 0) return -1;
    startPos.x = std::clamp(startPos.x, 0, isWalkable.width - 1);
    startPos.y = std::clamp(startPos.y, 0, isWalkable.height - 1);
    return RegionsOf(isWalkable).label[isWalkable.Index(startPos.x, startPos.y)];
}

bool GardenGridPathFinding::BordersRegion(Cell site, int region) {
    if (region < 0 || !Inside(site) || isWalkable(site)) return false;
    // The areas RegionOf made or found current for this map.
    const Regions& r = CurrentRegions();
    if (r.label.size() != isWalkable.cells.size()) return false;
    for (const Cell& d : axisNeighbors) {
        const Cell n = site + d;
        if (Inside(n) && r.label[isWalkable.Index(n.x, n.y)] == region) return true;
    }
    return false;
}

const GardenGridPathFinding::WalkMap& GardenGridPathFinding::GetWalkableArea() {
    if (holds > 0) {
        if (heldFresh) return isWalkable;
        heldFresh = true;
    }
    const WorldView world = World();
    const int w = std::max(world.width, 0), h = std::max(world.height, 0);
    if (isWalkable.width != w || isWalkable.height != h ||
        isWalkable.cells.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        isWalkable.width = w;
        isWalkable.height = h;
        isWalkable.cells.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 1);
    }
    std::fill(isWalkable.cells.begin(), isWalkable.cells.end(), static_cast<unsigned char>(1));
    if (world.markSites)
        world.markSites(isWalkable);
    else if (world.site)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                const int site = world.site(x, y);
                if (site >= 0) isWalkable.Set(x, y, site != 0);
            }
    return isWalkable;
}

GardenGridPathFinding::CellSet GardenGridPathFinding::GetAccessablePositions(Cell startPos, bool updateWalkableArea) {
    if (updateWalkableArea) GetWalkableArea();
    CellSet result;
    if (isWalkable.width <= 0 || isWalkable.height <= 0) return result;
    startPos.x = std::clamp(startPos.x, 0, isWalkable.width - 1);
    startPos.y = std::clamp(startPos.y, 0, isWalkable.height - 1);
    if (!isWalkable(startPos)) return result;

    std::vector<unsigned char> reached(isWalkable.cells.size(), 0);
    std::vector<Cell> reachedCells;
    std::deque<Cell> queue{startPos};
    while (!queue.empty()) {
        const Cell c = queue.front();
        queue.pop_front();
        const std::size_t i = isWalkable.Index(c.x, c.y);
        if (reached[i]) continue;
        reached[i] = 1;
        reachedCells.push_back(c);
        for (const Cell& d : neighbors) {
            const Cell n = c + d;
            if (Inside(n) && isWalkable(n) && !reached[isWalkable.Index(n.x, n.y)]) queue.push_back(n);
        }
    }
    for (const Cell& c : reachedCells)
        GetFullNeighbors(c, result);
    return result;
}

void GardenGridPathFinding::GetFullNeighbors(Cell pos, CellSet& fullSpots) {
    for (const Cell& d : axisNeighbors) {
        const Cell n = pos + d;
        if (Inside(n) && !isWalkable(n)) fullSpots.insert(n);
    }
}

void GardenGridPathFinding::GetEmptyNeighbors(Cell pos, std::vector<Cell>& emptySpots) {
    std::vector<unsigned char> listed(isWalkable.cells.size(), 0);
    for (const Cell& c : emptySpots)
        if (Inside(c)) listed[isWalkable.Index(c.x, c.y)] = 1;
    auto enter = [&](Cell c) {
        if (!Inside(c) || !isWalkable(c) || listed[isWalkable.Index(c.x, c.y)]) return false;
        listed[isWalkable.Index(c.x, c.y)] = 1;
        emptySpots.push_back(c);
        return true;
    };
    // Each frame is a cell and the next neighbour to try, as the recursion would hold them.
    struct Frame {
        Cell cell;
        std::size_t next;
    };
    std::vector<Frame> stack;
    if (enter(pos)) stack.push_back({pos, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == neighbors.size()) {
            stack.pop_back();
            continue;
        }
        const Cell n = top.cell + neighbors[top.next++];
        if (enter(n)) stack.push_back({n, 0});
    }
}

void GardenGridPathFinding::GetNodes(Cell targetPos, bool updateWalkableArea) {
    if (updateWalkableArea) GetWalkableArea();
    const int w = isWalkable.width, h = isWalkable.height;
    nodes.assign(static_cast<std::size_t>(w), std::vector<Node>(static_cast<std::size_t>(h)));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            Node& n = nodes[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            n.position = {x, y};
            n.parentNodePosition = {x, y};
            n.G = std::numeric_limits<float>::infinity();
            n.isWalkable = Cell{x, y} == targetPos ? true : isWalkable(x, y);
            n.H = static_cast<float>(std::abs(x - targetPos.x) + std::abs(y - targetPos.y));
        }
}

std::vector<Cell> GardenGridPathFinding::ReconstructPath(Cell currentPos, Cell startPos) {
    std::vector<Cell> path{currentPos};
    Cell c = currentPos;
    // Every parent link was set by a strictly cheaper node, so the chain ends;
    // the bound only guards against tables not made by GetNodes.
    const std::size_t limit = static_cast<std::size_t>(isWalkable.width) * static_cast<std::size_t>(isWalkable.height);
    while (c != startPos && Inside(c) && path.size() <= limit) {
        const Cell parent = nodes[static_cast<std::size_t>(c.x)][static_cast<std::size_t>(c.y)].parentNodePosition;
        if (parent == c) break;
        c = parent;
        path.push_back(c);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

bool GardenGridPathFinding::GetPath(Cell startPos, Cell endPos, std::vector<Cell>& path, bool updateWalkableArea) {
    if (updateWalkableArea) GetWalkableArea();
    path.clear();
    const int w = isWalkable.width, h = isWalkable.height;
    if (w <= 0 || h <= 0) return false;
    // A saved position may lie off the grid (placement does not clamp).
    startPos.x = std::clamp(startPos.x, 0, w - 1);
    startPos.y = std::clamp(startPos.y, 0, h - 1);

    // Flat tables, kept from search to search: a garden search runs before
    // every walk, and making nodes afresh each time cost more than the search.
    SearchTables& t = Tables();
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    t.cells.assign(count, SearchCell{});
    t.heap.clear();
    const std::uint32_t hh = static_cast<std::uint32_t>(h);
    const bool endInside = Inside(endPos);
    const std::uint32_t endIndex = endInside ? static_cast<std::uint32_t>(isWalkable.Index(endPos.x, endPos.y))
                                             : std::numeric_limits<std::uint32_t>::max();
    const unsigned char* walk = isWalkable.cells.data();
    auto heuristic = [&](int x, int y) { return static_cast<float>(std::abs(x - endPos.x) + std::abs(y - endPos.y)); };
    // Neighbour offsets in the flat table, in search order.
    std::array<std::ptrdiff_t, 8> offset;
    for (std::size_t k = 0; k < neighbors.size(); ++k)
        offset[k] = static_cast<std::ptrdiff_t>(neighbors[k].x) * h + neighbors[k].y;

    std::uint32_t seq = 0;
    const std::uint32_t startIndex = static_cast<std::uint32_t>(isWalkable.Index(startPos.x, startPos.y));
    t.cells[startIndex].g = 0.0f;
    t.cells[startIndex].parent = startIndex;
    t.cells[startIndex].seq = ++seq;
    t.heap.push_back({heuristic(startPos.x, startPos.y), seq, startIndex});

    auto push = [&](std::uint32_t index, float f) {
        t.cells[index].seq = ++seq;
        t.heap.push_back({f, seq, index});
        std::push_heap(t.heap.begin(), t.heap.end(), std::greater<>{});
    };
    while (true) {
        // Entries of cells that left the list, or whose place changed, are stale.
        while (!t.heap.empty() && t.heap.front().seq != t.cells[t.heap.front().index].seq) {
            std::pop_heap(t.heap.begin(), t.heap.end(), std::greater<>{});
            t.heap.pop_back();
        }
        if (t.heap.empty()) return false;
        const std::uint32_t ci = t.heap.front().index;
        if (ci == endIndex) break;
        std::pop_heap(t.heap.begin(), t.heap.end(), std::greater<>{});
        t.heap.pop_back();
        t.cells[ci].seq = 0;

        const int cx = static_cast<int>(ci / hh), cy = static_cast<int>(ci % hh);
        const bool interior = cx > 0 && cy > 0 && cx < w - 1 && cy < h - 1;
        const float g = t.cells[ci].g;
        t.lowered.clear();
        t.opened.clear();
        for (std::size_t k = 0; k < neighbors.size(); ++k) {
            if (!interior && !Inside({cx + neighbors[k].x, cy + neighbors[k].y})) continue;
            const std::uint32_t ni = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(ci) + offset[k]);
            // A site's cell can end a path but not be crossed.
            if (!walk[ni] && ni != endIndex) continue;
            SearchCell& n = t.cells[ni];
            const float cost = g + (k < 4 ? 1.0f : kDiagonal);
            if (!(n.g > cost)) continue;
            const float h0 = heuristic(cx + neighbors[k].x, cy + neighbors[k].y);
            const float oldF = n.g + h0;
            n.parent = ci;
            n.g = cost;
            if (n.seq == 0) {
                t.opened.push_back({cost + h0, 0, ni});
            } else if (cost + h0 != oldF) {
                // Sums of the same steps in another order can differ in the last
                // bit: a G that drops without changing F keeps its place.
                t.lowered.push_back({oldF, n.seq, ni, cost + h0});
            }
        }
        if (t.lowered.size() > 1)
            std::sort(t.lowered.begin(), t.lowered.end(), [](const Lowered& a, const Lowered& b) {
                return a.oldF != b.oldF ? a.oldF < b.oldF : a.oldSeq < b.oldSeq;
            });
        for (const Lowered& l : t.lowered)
            push(l.index, l.newF);
        for (const OpenEntry& o : t.opened)
            push(o.index, o.f);
    }
    for (std::uint32_t c = endIndex;; c = t.cells[c].parent) {
        path.push_back({static_cast<int>(c / hh), static_cast<int>(c % hh)});
        if (c == startIndex) break;
    }
    std::reverse(path.begin(), path.end());
    return true;
}
