#pragma once
// Walkability, reachable sites and grid paths of the garden world on show. A
// static service: its working tables live between calls.
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "engine/math/MathTypes.h"

class GardenGridPathFinding {
public:
    using Cell = engine::Vector2Int;

    struct Node {
        Cell position{0, 0};
        Cell parentNodePosition{0, 0};
        float G = 0.0f;
        float H = 0.0f;
        bool isWalkable = true;
        float F() const { return G + H; }
    };

    // A [width, height] map of flags, x outer.
    struct WalkMap {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> cells;
        bool operator()(int x, int y) const { return cells[Index(x, y)] != 0; }
        bool operator()(Cell c) const { return (*this)(c.x, c.y); }
        void Set(int x, int y, bool value) { cells[Index(x, y)] = value ? 1 : 0; }
        bool Inside(Cell c) const { return c.x >= 0 && c.x < width && c.y >= 0 && c.y < height; }
        std::size_t Index(int x, int y) const {
            return static_cast<std::size_t>(x) * static_cast<std::size_t>(height) + static_cast<std::size_t>(y);
        }
    };

    struct CellLess {
        bool operator()(Cell a, Cell b) const { return a.x != b.x ? a.x < b.x : a.y < b.y; }
    };
    using CellSet = std::set<Cell, CellLess>;

    // The world on show as the search sees it: its size and, per cell, -1 when
    // no site stands there, else whether the site lets a Brewling walk on it.
    // The garden controller points this at itself.
    struct WorldView {
        int width = 0;
        int height = 0;
        std::function<int(int x, int y)> site;
        // When given, used instead of `site`: sets the walkability of every
        // cell that holds a site in a map that starts all walkable, so a world
        // of few sites is not asked about each of its cells.
        std::function<void(WalkMap& map)> markSites;
    };
    static std::function<WorldView()> currentWorld;

    // Search nodes as GetNodes makes them for a target, x outer. GetPath keeps
    // flat tables of its own, reused from search to search, and leaves these be.
    inline static std::vector<std::vector<Node>> nodes;
    static WalkMap isWalkable;
    // Search order: up, down, right, left, then the diagonals.
    static constexpr std::array<Cell, 8> neighbors{Cell{0, 1},  Cell{0, -1}, Cell{1, 0},  Cell{-1, 0},
                                                   Cell{1, 1},  Cell{-1, 1}, Cell{1, -1}, Cell{-1, -1}};
    static constexpr std::array<Cell, 4> axisNeighbors{Cell{0, 1}, Cell{0, -1}, Cell{1, 0}, Cell{-1, 0}};
    // The cost of a diagonal step.
    static constexpr float kDiagonal = 1.41421354f;

    static const WalkMap& GetWalkableArea();
    // While one is held, the map is made once, at the first ask for a fresh
    // one, and kept: for a run of questions about a world that does not
    // change in between (one Brewling's look for work and its path there).
    class HeldMap {
    public:
        HeldMap() { ++holds; }
        ~HeldMap() {
            if (--holds == 0) heldFresh = false;
        }
        HeldMap(const HeldMap&) = delete;
        HeldMap& operator=(const HeldMap&) = delete;
    };
    // The sites (non-walkable cells) bordering, left, right, above or below,
    // the area a Brewling on startPos can walk to.
    static CellSet GetAccessablePositions(Cell startPos, bool updateWalkableArea);
    // An 8-connected path from startPos to endPos, both included; false with
    // an empty path when there is none.
    static bool GetPath(Cell startPos, Cell endPos, std::vector<Cell>& path, bool updateWalkableArea);
    static void GetNodes(Cell targetPos, bool updateWalkableArea);
    static std::vector<Cell> ReconstructPath(Cell currentPos, Cell startPos);
    static void GetFullNeighbors(Cell pos, CellSet& fullSpots);
    // Flood fill over walkable cells in depth-first order, kept on a stack of
    // its own so a large open garden cannot exhaust the call stack.
    static void GetEmptyNeighbors(Cell pos, std::vector<Cell>& emptySpots);

    // The area a Brewling on startPos can walk to, as a number that
    // BordersRegion takes: the same cells GetAccessablePositions floods, the
    // start clamped into the grid; -1 when the start is not walkable. The
    // areas are worked out once for each walkability map, not for each ask.
    static int RegionOf(Cell startPos, bool updateWalkableArea);
    // Whether a site cell is one GetAccessablePositions would answer for the
    // area: not walkable, with a walkable cell of the area left, right, above
    // or below it. Asks about the map as the last RegionOf saw it.
    static bool BordersRegion(Cell site, int region);

private:
    static bool Inside(Cell c) { return isWalkable.Inside(c); }
    inline static int holds = 0;
    inline static bool heldFresh = false;
};
