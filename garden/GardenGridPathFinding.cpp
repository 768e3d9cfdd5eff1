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
    std::uint64_t seq;
    std::size_t index;
    bool operator>(const OpenEntry& o) const { return f != o.f ? f > o.f : seq > o.seq; }
};

} // namespace

const GardenGridPathFinding::WalkMap& GardenGridPathFinding::GetWalkableArea() {
    const WorldView world = World();
    const int w = std::max(world.width, 0), h = std::max(world.height, 0);
    if (isWalkable.width != w || isWalkable.height != h ||
        isWalkable.cells.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        isWalkable.width = w;
        isWalkable.height = h;
        isWalkable.cells.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 1);
    }
    std::fill(isWalkable.cells.begin(), isWalkable.cells.end(), static_cast<unsigned char>(1));
    if (world.site)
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
    GetNodes(endPos, updateWalkableArea);
    path.clear();
    const int w = isWalkable.width, h = isWalkable.height;
    if (w <= 0 || h <= 0) return false;
    // A saved position may lie off the grid (placement does not clamp).
    startPos.x = std::clamp(startPos.x, 0, w - 1);
    startPos.y = std::clamp(startPos.y, 0, h - 1);

    auto node = [&](Cell c) -> Node& { return nodes[static_cast<std::size_t>(c.x)][static_cast<std::size_t>(c.y)]; };
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<std::uint64_t> seqOf(count, 0);
    std::vector<unsigned char> inOpen(count, 0);
    std::priority_queue<OpenEntry, std::vector<OpenEntry>, std::greater<>> heap;
    std::uint64_t seq = 0;
    auto index = [&](Cell c) { return isWalkable.Index(c.x, c.y); };

    node(startPos).G = 0.0f;
    seqOf[index(startPos)] = ++seq;
    inOpen[index(startPos)] = 1;
    heap.push({node(startPos).F(), seq, index(startPos)});

    struct Lowered {
        float oldF;
        std::uint64_t oldSeq;
        std::size_t index;
    };
    std::vector<Lowered> lowered;
    std::vector<std::size_t> opened;
    while (true) {
        while (!heap.empty() && (!inOpen[heap.top().index] || heap.top().seq != seqOf[heap.top().index]))
            heap.pop();
        if (heap.empty()) return false;
        const std::size_t ci = heap.top().index;
        const Cell current{static_cast<int>(ci / static_cast<std::size_t>(h)), static_cast<int>(ci % static_cast<std::size_t>(h))};
        if (current == endPos) break;
        heap.pop();
        inOpen[ci] = 0;

        lowered.clear();
        opened.clear();
        const float g = node(current).G;
        for (std::size_t k = 0; k < neighbors.size(); ++k) {
            const Cell n = current + neighbors[k];
            if (!Inside(n) || !node(n).isWalkable) continue;
            const float step = k < 4 ? 1.0f : kDiagonal;
            Node& nn = node(n);
            const float cost = g + step;
            if (nn.G > cost) {
                const float oldF = nn.F();
                nn.parentNodePosition = current;
                nn.G = cost;
                const std::size_t ni = index(n);
                // Sums of the same steps in another order can differ in the last
                // bit: a G that drops without changing F keeps its place.
                if (inOpen[ni] && nn.F() != oldF)
                    lowered.push_back({oldF, seqOf[ni], ni});
                else if (inOpen[ni])
                    continue;
                else
                    opened.push_back(ni);
            }
        }
        std::sort(lowered.begin(), lowered.end(), [](const Lowered& a, const Lowered& b) {
            return a.oldF != b.oldF ? a.oldF < b.oldF : a.oldSeq < b.oldSeq;
        });
        for (const Lowered& l : lowered) {
            seqOf[l.index] = ++seq;
            heap.push({nodes[l.index / static_cast<std::size_t>(h)][l.index % static_cast<std::size_t>(h)].F(), seq,
                       l.index});
        }
        for (std::size_t ni : opened) {
            seqOf[ni] = ++seq;
            inOpen[ni] = 1;
            heap.push({nodes[ni / static_cast<std::size_t>(h)][ni % static_cast<std::size_t>(h)].F(), seq, ni});
        }
    }
    path = ReconstructPath(endPos, startPos);
    return true;
}
