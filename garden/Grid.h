#pragma once
// A square-celled grid record: its geometry, its cell columns, the conversions
// between cells and world points, and its saved text. T is the cell record, U
// the concrete grid that derives from Grid<T, U>.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/WallClock.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Mathf.h"
#include "engine/serial/Json.h"

template <typename T> struct GridCellColumn {
    std::vector<T> column;

    void VisitFields(engine::FieldVisitor& v) { v("column", column); }
    bool operator==(const GridCellColumn&) const = default;
};

template <typename T, typename U> class Grid {
public:
    using CellColumn = GridCellColumn<T>;

    engine::Vector3 worldOffset{0.0f, 0.0f, 0.0f};
    float cellSize = 2.0f;
    int width = 5;
    int height = 6;
    std::int64_t lastUpdateTick = 0;
    std::vector<CellColumn> grid;

    // Declared, so a world of tens of thousands of cells is moved, not copied,
    // where it is handed on (the declared destructor would otherwise leave the
    // cells with copies only).
    Grid() = default;
    Grid(const Grid&) = default;
    Grid(Grid&&) noexcept = default;
    Grid& operator=(const Grid&) = default;
    Grid& operator=(Grid&&) noexcept = default;
    virtual ~Grid() = default;

    engine::DateTime lastUpdateTime() const { return engine::DateTime::FromTicks(lastUpdateTick); }
    engine::Vector2Int gridMax() const { return {width, height}; }

    void InitGrid() {
        grid.clear();
        for (int x = 0; x < width; ++x)
            grid.push_back(GetDefaultColumn(x));
    }

    virtual T GetDefault(int x, int y) const = 0;
    virtual CellColumn GetDefaultColumn(int x) const {
        CellColumn c;
        c.column.reserve(height > 0 ? static_cast<std::size_t>(height) : 0);
        for (int y = 0; y < height; ++y)
            c.column.push_back(GetDefault(x, y));
        return c;
    }
    virtual std::string ToJson() const { return engine::ToJson(static_cast<const U&>(*this)); }

    // The grid read from its saved text; nothing for an empty or unreadable text.
    static std::optional<U> FromJson(std::string_view json, std::string_view what = "grid") {
        if (json.empty()) return std::nullopt;
        U read;
        if (!engine::FromJson(json, read, what)) return std::nullopt;
        return read;
    }

    engine::Vector3 GridPosToWorld(int x, int y) const {
        return worldOffset + cellSize * engine::Vector3(static_cast<float>(x), 0.0f, static_cast<float>(y));
    }
    engine::Vector3 GridPosToWorld(engine::Vector2Int cell) const { return GridPosToWorld(cell.x, cell.y); }
    engine::Vector2 WorldToGridFloat(engine::Vector3 point) const {
        return {(point.x - worldOffset.x) / cellSize, (point.z - worldOffset.z) / cellSize};
    }
    engine::Vector2Int WorldToGrid(engine::Vector3 point) const {
        engine::Vector2 f = WorldToGridFloat(point);
        return {engine::RoundToInt(f.x), engine::RoundToInt(f.y)};
    }
    engine::Vector3 SnapToGrid(engine::Vector3 point) const { return GridPosToWorld(WorldToGrid(point)); }

    bool IsInsideGrid(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    bool IsInsideGrid(engine::Vector2Int cell) const { return IsInsideGrid(cell.x, cell.y); }
    bool IsInsideGrid(engine::Vector3 point) const { return IsInsideGrid(WorldToGrid(point)); }

    // Checked against the lists as they stand as well as the declared size, so
    // a record whose lists are short is never read past their end.
    T* GetCell(int x, int y) {
        if (!IsInsideGrid(x, y) || static_cast<std::size_t>(x) >= grid.size()) return nullptr;
        auto& column = grid[static_cast<std::size_t>(x)].column;
        if (static_cast<std::size_t>(y) >= column.size()) return nullptr;
        return &column[static_cast<std::size_t>(y)];
    }
    const T* GetCell(int x, int y) const { return const_cast<Grid*>(this)->GetCell(x, y); }
    T* GetCell(engine::Vector2Int cell) { return GetCell(cell.x, cell.y); }
    const T* GetCell(engine::Vector2Int cell) const { return GetCell(cell.x, cell.y); }

    void SetCell(const T& cell) {
        if (T* slot = GetCell(cell.gridPosition)) *slot = cell;
    }

protected:
    void VisitGridFields(engine::FieldVisitor& v) {
        v("worldOffset", worldOffset);
        v("cellSize", cellSize);
        v("width", width);
        v("height", height);
        v("lastUpdateTick", lastUpdateTick);
        v("grid", grid);
    }
};
