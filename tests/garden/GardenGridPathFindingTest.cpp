// Grid path finding: hand-checked grids, reachability, and the search against
// a literal copy of its defining loop on many random grids.
#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "garden/GardenGridPathFinding.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/TestWorld.h"

using PF = GardenGridPathFinding;
using Cell = engine::Vector2Int;

namespace {

// Rows from the top (highest y) down; '#' is a site, '.' open ground.
void UseMap(const std::vector<std::string>& rows) {
    // The width is read from the first row alone, so a map needs at least one row and rows of
    // equal length; the site lookup below does no range check of its own.
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    // The rows are captured by value because the function stays in PF::currentWorld after the
    // caller's temporary list is gone.
    PF::currentWorld = [rows, w, h] {
        PF::WorldView v;
        v.width = w;
        v.height = h;
        // Strings run downwards while y runs upwards, so the row index is flipped: with h = 3, y =
        // 0 reads rows[2], the bottom line.
        v.site = [rows, h](int x, int y) { return rows[static_cast<std::size_t>(h - 1 - y)][x] == '#' ? 0 : -1; };
        return v;
    };
}

// currentWorld is static and outlives a test, so it is reset after each one.
// SitesOfTheControllerDecideWalkability sets no map itself and would otherwise search one left
// behind.
class PathTest : public ::testing::Test {
protected:
    void TearDown() override { PF::currentWorld = nullptr; }
};

TEST_F(PathTest, OpenGridGoesDiagonalFirstAndCutsCorners) {
    UseMap({".....", ".....", ".....", ".....", ".....", "....."});
    std::vector<Cell> path;
    ASSERT_TRUE(PF::GetPath({0, 0}, {4, 5}, path, true));
    // From (0, 0) a straight step has F 9 (G 1 + H 8), while the diagonal has H 7 plus kDiagonal
    // and goes first as long as kDiagonal is below 2. Four diagonals use up the x distance and
    // leave one step up.
    EXPECT_EQ(path, (std::vector<Cell>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {4, 5}}));
    // path still holds six cells here, so the single cell expected next also shows that a search
    // replaces the list instead of extending it.
    ASSERT_TRUE(PF::GetPath({2, 2}, {2, 2}, path, true));
    EXPECT_EQ(path, (std::vector<Cell>{{2, 2}}));

    // Both cells beside the diagonal are sites: the step is still taken.
    UseMap({"#.", ".#"});
    ASSERT_TRUE(PF::GetPath({0, 0}, {1, 1}, path, true));
    EXPECT_EQ(path, (std::vector<Cell>{{0, 0}, {1, 1}}));
}

TEST_F(PathTest, ASiteCanEndAPathButNotBeCrossedAndAStartOffTheGridIsClamped) {
    UseMap({"....", ".##.", "...."});
    std::vector<Cell> path;
    ASSERT_TRUE(PF::GetPath({0, 1}, {1, 1}, path, true));
    EXPECT_EQ(path, (std::vector<Cell>{{0, 1}, {1, 1}}));
    ASSERT_TRUE(PF::GetPath({0, 1}, {3, 1}, path, true));
    // Both ends are skipped, since a target may be a site. Comparing i + 1 with size() keeps an
    // empty path from wrapping the unsigned bound.
    for (std::size_t i = 1; i + 1 < path.size(); ++i)
        EXPECT_TRUE(PF::isWalkable(path[i]));
    // Each coordinate is clamped by itself: x -5 becomes 0 and y 40 becomes 2, the top of three
    // rows.
    ASSERT_TRUE(PF::GetPath({-5, 40}, {3, 0}, path, true));
    EXPECT_EQ(path.front(), Cell(0, 2));

    // Enclosed on all eight sides: no way in.
    UseMap({"###.", "#.#.", "###."});
    EXPECT_FALSE(PF::GetPath({3, 0}, {1, 1}, path, true));
    // The previous search left a path in the vector, so a failed one has to clear it.
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(PF::GetPath({3, 0}, {9, 9}, path, true)); // a target off the grid is never reached
}

TEST_F(PathTest, EqualCostsAreTakenInOpeningOrder) {
    // Around a site in the middle, up (0, 1) and right (1, 0) both cost F 4;
    // up was opened first, so the path goes round the left side.
    UseMap({"...", ".#.", "..."});
    std::vector<Cell> path;
    ASSERT_TRUE(PF::GetPath({0, 0}, {2, 2}, path, true));
    // Once up is expanded, (1, 2) has F 2 + kDiagonal (G 1 + kDiagonal, H 1), below the 4 of the
    // waiting (1, 0). The search therefore stays on the left and never expands the right side.
    EXPECT_EQ(path, (std::vector<Cell>{{0, 0}, {0, 1}, {1, 2}, {2, 2}}));
    ASSERT_TRUE(PF::GetPath({0, 0}, {2, 0}, path, true));
    EXPECT_EQ(path, (std::vector<Cell>{{0, 0}, {1, 0}, {2, 0}}));
}

TEST_F(PathTest, ReachableSitesAreThoseBesideTheWalkableArea) {
    // A pocket at the bottom left, walled by sites on every side and corner.
    UseMap({".....", "###..", "..#..", "..#.."});
    auto reach = PF::GetAccessablePositions({0, 0}, true);
    EXPECT_EQ(reach, (PF::CellSet{{0, 2}, {1, 2}, {2, 0}, {2, 1}})); // (2, 2) touches only by a corner
    EXPECT_EQ(PF::GetAccessablePositions({-3, -3}, true), reach);   // clamped to (0, 0)
    EXPECT_TRUE(PF::GetAccessablePositions({1, 2}, true).empty());  // starting on a site
    // From outside, (2, 2) is reached as well, because (2, 3) and (3, 2) share a side with it.
    auto outside = PF::GetAccessablePositions({4, 0}, true);
    EXPECT_EQ(outside, (PF::CellSet{{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}));
}

TEST_F(PathTest, FloodFillListsInDepthFirstOrderWithoutRecursion) {
    UseMap({"..", "#."});
    PF::GetWalkableArea();
    std::vector<Cell> spots;
    PF::GetEmptyNeighbors({0, 1}, spots);
    // From (0, 1) the one open side leads right to (1, 1), and from there down to (1, 0); (0, 0)
    // is a site and is not listed.
    EXPECT_EQ(spots, (std::vector<Cell>{{0, 1}, {1, 1}, {1, 0}}));
    // A wide open world does not exhaust the stack.
    PF::currentWorld = [] {
        // site is left unset; the count at the end shows that such a world is open everywhere.
        PF::WorldView v;
        v.width = 400;
        v.height = 400;
        return v;
    };
    PF::GetWalkableArea();
    spots.clear();
    // A fill that called itself for each cell could nest up to 160000 calls deep here.
    PF::GetEmptyNeighbors({0, 0}, spots);
    EXPECT_EQ(spots.size(), 160000u);
}

TEST_F(PathTest, SitesOfTheControllerDecideWalkability) {
    testing_support::TestWorld tw;
    auto garden = MakeGarden(4, 3);
    auto wall = AddSite(garden, {1, 1});
    auto gate = AddSite(garden, {2, 1});
    // A site blocks unless this flag is set, as wall shows. It has to be set before
    // GetWalkableArea reads the sites.
    gate->walkable = true;
    const auto& map = PF::GetWalkableArea();
    EXPECT_FALSE(map(1, 1));
    EXPECT_TRUE(map(2, 1));
    EXPECT_TRUE(map(0, 0));
    std::vector<Cell> path;
    ASSERT_TRUE(PF::GetPath({0, 1}, {1, 1}, path, true)); // the site itself is the target
    EXPECT_EQ(path.back(), Cell(1, 1));
}

// The search as first written: the open list re-sorted (stably) by F every
// round and searched linearly.
bool LiteralPath(const PF::WalkMap& map, Cell start, Cell end, std::vector<Cell>& path) {
    // start must lie inside the map: nothing is clamped here, and its node is indexed directly.
    const int w = map.width, h = map.height;
    std::vector<std::vector<PF::Node>> nodes(w, std::vector<PF::Node>(h));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            auto& n = nodes[x][y];
            n.position = {x, y};
            n.parentNodePosition = {x, y};
            // Infinity marks a cell not reached yet, so the first route to it always counts as
            // cheaper.
            n.G = std::numeric_limits<float>::infinity();
            // The target counts as walkable even when it is a site. The start is never tested, so
            // a search may also begin on one.
            n.isWalkable = Cell{x, y} == end ? true : map(x, y);
            // Manhattan distance rates a diagonal neighbour of the target at 2, more than the step
            // costs. Paths need not be the cheapest, so the order of expansion decides which one
            // comes out.
            n.H = static_cast<float>(std::abs(x - end.x) + std::abs(y - end.y));
        }
    path.clear();
    std::vector<Cell> open{start};
    nodes[start.x][start.y].G = 0;
    auto node = [&](Cell c) -> PF::Node& { return nodes[c.x][c.y]; };
    while (true) {
        if (open.empty()) return false;
        // Equal F keeps the order of the previous round. With A at 5 and B at 6 in the list, a
        // round that appends D at 5 and then lowers B to 5 gives A, B, D, although B was lowered
        // last.
        std::stable_sort(open.begin(), open.end(), [&](Cell a, Cell b) { return node(a).F() < node(b).F(); });
        const Cell current = open.front();
        // The search ends when the target comes to the front, not when it is first reached, so a
        // cheaper parent can still replace the first.
        if (current == end) break;
        open.erase(open.begin());
        for (std::size_t k = 0; k < PF::neighbors.size(); ++k) {
            const Cell n = current + PF::neighbors[k];
            // The range test must come before node(n), which indexes without a check.
            if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || !node(n).isWalkable) continue;
            const float step = k < 4 ? 1.0f : PF::kDiagonal;
            // The strict comparison leaves the first parent in place on equal cost. No closed list
            // exists, so an expanded cell that becomes cheaper is opened again.
            if (node(n).G > node(current).G + step) {
                node(n).parentNodePosition = current;
                node(n).G = node(current).G + step;
                // A cell already open is not added twice and keeps its place in the list, which
                // the tie order depends on.
                if (std::find(open.begin(), open.end(), n) == open.end()) open.push_back(n);
            }
        }
    }
    Cell c = end;
    path.push_back(c);
    // Each parent has a lower G than its child, so the walk back ends at start; when start equals
    // end it adds nothing.
    while (c != start) {
        c = node(c).parentNodePosition;
        path.push_back(c);
    }
    std::reverse(path.begin(), path.end());
    return true;
}

// A plain heap ordered by F and then by when an entry was pushed: the obvious
// faster loop, which breaks ties otherwise. Kept to show the comparison bites.
bool InsertionOrderHeapPath(const PF::WalkMap& map, Cell start, Cell end, std::vector<Cell>& path) {
    const int w = map.width, h = map.height;
    std::vector<float> G(w * h, std::numeric_limits<float>::infinity());
    std::vector<Cell> parent(w * h);
    auto H = [&](Cell c) { return static_cast<float>(std::abs(c.x - end.x) + std::abs(c.y - end.y)); };
    auto walk = [&](Cell c) { return c == end || map(c); };
    using Entry = std::tuple<float, long, int, int>;
    // std::greater puts the smallest entry on top. pushed is unique, so x and y never decide a
    // comparison.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    long pushed = 0;
    G[start.x * h + start.y] = 0;
    parent[start.x * h + start.y] = start;
    heap.push({H(start), pushed++, start.x, start.y});
    path.clear();
    while (!heap.empty()) {
        // The entry is copied, so x and y stay valid after the pop below.
        auto [f, order, x, y] = heap.top();
        const Cell current{x, y};
        // Lowering a cell pushes a second entry and leaves the old one in the heap. Its F no
        // longer matches the current G + H, which marks it as outdated.
        if (f != G[x * h + y] + H(current)) {
            heap.pop();
            continue;
        }
        if (current == end) break;
        heap.pop();
        for (std::size_t k = 0; k < PF::neighbors.size(); ++k) {
            const Cell n = current + PF::neighbors[k];
            if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || !walk(n)) continue;
            const float cost = G[x * h + y] + (k < 4 ? 1.0f : PF::kDiagonal);
            if (G[n.x * h + n.y] > cost) {
                G[n.x * h + n.y] = cost;
                parent[n.x * h + n.y] = current;
                heap.push({cost + H(n), pushed++, n.x, n.y});
            }
        }
    }
    if (!(G[end.x * h + end.y] < std::numeric_limits<float>::infinity())) return false;
    for (Cell c = end;; c = parent[c.x * h + c.y]) {
        path.push_back(c);
        if (c == start) break;
    }
    std::reverse(path.begin(), path.end());
    return true;
}

TEST_F(PathTest, SearchGivesTheSamePathsAsTheLiteralLoopOnRandomGrids) {
    // The fixed seed gives the same grids on each run, so a failing round can be repeated.
    std::mt19937 rng(20261218);
    int compared = 0, found = 0;
    for (int round = 0; round < 400; ++round) {
        const int w = 1 + static_cast<int>(rng() % 24), h = 1 + static_cast<int>(rng() % 24);
        const double density = (rng() % 60) / 100.0;
        std::vector<std::string> rows(h, std::string(w, '.'));
        for (auto& r : rows)
            for (auto& ch : r)
                if ((rng() % 1000) / 1000.0 < density) ch = '#';
        UseMap(rows);
        for (int q = 0; q < 5; ++q) {
            // Braces evaluate from left to right, so x is drawn before y whatever the compiler.
            const Cell start{static_cast<int>(rng() % w), static_cast<int>(rng() % h)};
            const Cell end{static_cast<int>(rng() % w), static_cast<int>(rng() % h)};
            std::vector<Cell> fast, literal;
            const bool a = PF::GetPath(start, end, fast, true);
            // GetPath runs first because it brings PF::isWalkable up to date with the new map;
            // both searches then see the same grid.
            const bool b = LiteralPath(PF::isWalkable, start, end, literal);
            ASSERT_EQ(a, b) << "round " << round;
            ASSERT_EQ(fast, literal) << "round " << round << " " << w << "x" << h;
            ++compared;
            found += a ? 1 : 0;
        }
    }
    EXPECT_EQ(compared, 2000);
    // Guards against a run in which nearly all searches fail and the comparison sees little but
    // empty paths.
    EXPECT_GT(found, 500);
}

// One of the rare grids (about 4 in 100,000 random searches) where a heap
// ordered by F and push order takes a tie the other way.
TEST_F(PathTest, TieOrderMattersWhereAPlainHeapWouldDiffer) {
    UseMap({"#.........###.##.##.#..#", "##.#..#....#.....#.#.#.#", ".........#.##.#..#..####",
            "##.##.....#..........#.#", ".##.##.##..##.#......#.#", "......##...##...........",
            "..###.#..#.#.#.##..##..#", ".#.#..#.....#.###....#.#", "...#................##.#",
            "#.......##..###....##.#.", "...#..#..#..###....#.#.#", "..##.##..#...#..#.#.....",
            "###..#.#.........#####.#", "#.##..##..#.##.##......#", "..#.#.###.#.##.#..##..#.",
            "......#..####..##...#.##", "#.#..#...#.#..#.#.#.##..", "###..##....#..#..####..#",
            ".#..#.#.#####.##.#...#..", ".#........##.#......#...", "...###......#....#..#.#."});
    // Ten straight steps and four diagonals. The comparison is cell by cell, so another route of
    // equal cost would fail.
    const std::vector<Cell> expected{{13, 1}, {13, 2}, {13, 3}, {13, 4},  {14, 5},  {14, 6},  {14, 7}, {15, 8},
                                     {16, 8}, {17, 9}, {18, 10}, {18, 11}, {18, 12}, {18, 13}, {18, 14}};
    std::vector<Cell> fast, literal, naive;
    // (13, 1) is itself a '#': walkability is asked of cells stepped into, not of the start.
    ASSERT_TRUE(PF::GetPath({13, 1}, {18, 14}, fast, true));
    ASSERT_TRUE(LiteralPath(PF::isWalkable, {13, 1}, {18, 14}, literal));
    ASSERT_TRUE(InsertionOrderHeapPath(PF::isWalkable, {13, 1}, {18, 14}, naive));
    EXPECT_EQ(literal, expected);
    EXPECT_EQ(fast, expected);
    // If the heap gave this path too, the grid would no longer tell the two tie orders apart.
    EXPECT_NE(naive, expected);
}

} // namespace
