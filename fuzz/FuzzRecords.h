#pragma once
// Records shaped like the saved garden world, with every kind of field the
// reader handles, for the fuzz targets.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/serial/Field.h"

namespace fuzz {

using engine::FieldVisitor;

enum class CellType { Empty, Shrub, FlowerBed, BuriedTreasure, HiddenBuilding, Building, MultiCell };
enum class Tiny : std::uint8_t { A, B, C };

struct Site {
    int level = 0;
    std::int64_t readyTick = 0;
    std::vector<std::string> rewards;
    void VisitFields(FieldVisitor& v) {
        v("level", level);
        v("readyTick", readyTick);
        v("rewards", rewards);
    }
};

struct Cell {
    std::string data;
    CellType cellType = CellType::Empty;
    engine::Vector2Int gridPosition{0, 0};
    Tiny tiny = Tiny::A;
    bool isExecuting = false;
    float executeDuration = 0;
    double precise = 0;
    std::int64_t executeEndTick = 0;
    void VisitFields(FieldVisitor& v) {
        v("data", data);
        v("cellType", cellType);
        v("gridPosition", gridPosition);
        v("tiny", tiny);
        v("isExecuting", isExecuting);
        v("executeDuration", executeDuration);
        v("precise", precise);
        v("executeEndTick", executeEndTick);
    }
};

struct Column {
    std::vector<Cell> column;
    void VisitFields(FieldVisitor& v) { v("column", column); }
};

struct World {
    engine::Vector3 worldOffset{0.0f};
    engine::Vector4 v4{0.0f};
    engine::Vector3Int i3{0};
    engine::Quaternion rotation{0, 0, 0, 0};
    engine::Color color;
    engine::AnimationCurve curve;
    std::vector<Column> grid;
    Site site;
    std::vector<std::vector<int>> nested;
    void VisitFields(FieldVisitor& v) {
        v("worldOffset", worldOffset);
        v("v4", v4);
        v("i3", i3);
        v("rotation", rotation);
        v("color", color);
        v("curve", curve);
        v("grid", grid);
        v("site", site);
        v("nested", nested);
    }
};

// Failures are expected by the thousand; printing them would only slow the run.
inline void SilenceLog() {
    static bool done = [] {
        engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)done;
}

} // namespace fuzz
