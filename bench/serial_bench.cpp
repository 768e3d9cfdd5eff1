// Writing and reading back a garden-sized saved world: a 100 x 100 grid whose
// 10,000 cells each carry their site's own record as nested JSON text. The
// world is the garden's own record; the site record stands in for a shrub's.
// Beside the engine's text path: the document path (nlohmann-json) and, when
// rapidjson-dev is installed, RapidJSON's SAX writer and reader.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/serial/Json.h"
#include "garden/GardenGrid.h"
#include "tests/support/StandInGarden.h"
#if BREW_HAVE_RAPIDJSON
#include "bench/RapidJsonRecords.h"
#endif

namespace {
using engine::FieldVisitor;
using engine::Vector2Int;
using engine::Vector3;

using stand_in::kTick;
using stand_in::ShrubSite;
using stand_in::SiteAt;

using CellType = GardenGrid::CellType;
using CellData = GardenGrid::CellData;
using BrewlingData = GardenGrid::BrewlingData;

constexpr int kSide = 100;

GardenGrid MakeGarden() {
    GardenGrid g;
    g.width = g.height = kSide;
    g.lastUpdateTick = kTick;
    g.worldOffset = Vector3(-99.0f, 0.0f, -99.0f);
    g.grid.resize(kSide);
    for (int x = 0; x < kSide; ++x) {
        auto& col = g.grid[x].column;
        col.resize(kSide);
        for (int y = 0; y < kSide; ++y) {
            CellData& c = col[y];
            c.cellType = static_cast<CellType>((x + 3 * y) % 7);
            c.gridPosition = {x, y};
            c.executingBrewlingId = (x + y) % 11 - 1;
            c.isExecuting = (x + y) % 3 == 0;
            c.executeDuration = 12.5f + static_cast<float>(y) * 0.1f;
            c.executeStartTick = kTick + x;
            c.executeEndTick = kTick + 10'000'000LL * y;
            c.savedProgress = static_cast<float>(y) / 99.0f;
            c.data = engine::ToJson(SiteAt(x, y));
        }
    }
    for (int i = 0; i < 50; ++i) g.decorations.push_back({{i, i}, static_cast<GardenGrid::DecorationType>(i % 3)});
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

// The world written as text by `write`.
template <typename Write> void WriteWorld(benchmark::State& state, Write&& write) {
    GardenGrid g = MakeGarden();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = write(g);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// As the game's full save writes it: into the buffer of the text before, so
// no run pays for fresh pages.
void BM_WriteGarden(benchmark::State& state) {
    GardenGrid g = MakeGarden();
    std::string text;
    for (auto _ : state) {
        engine::ToJsonInto(text, g);
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_WriteGarden)->Unit(benchmark::kMillisecond);

void BM_WriteSiteRecords(benchmark::State& state) {
    GardenGrid g = MakeGarden();
    for (auto _ : state)
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y) g.grid[x].column[y].data = engine::ToJson(SiteAt(x, y));
}
BENCHMARK(BM_WriteSiteRecords)->Unit(benchmark::kMillisecond);

void BM_ReadGarden(benchmark::State& state) {
    const std::string text = engine::ToJson(MakeGarden());
    for (auto _ : state) {
        GardenGrid g;
        bool ok = engine::FromJson(text, g, "gardenGrid");
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_ReadGarden)->Unit(benchmark::kMillisecond);

// As a loaded world is read: then checked and repaired (nothing to repair here).
void BM_ReadAndRepairGarden(benchmark::State& state) {
    const std::string text = engine::ToJson(MakeGarden());
    for (auto _ : state) {
        auto g = GardenGrid::FromJson(text);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_ReadAndRepairGarden)->Unit(benchmark::kMillisecond);

void BM_ReadSiteRecords(benchmark::State& state) {
    GardenGrid g = MakeGarden();
    for (auto _ : state)
        for (auto& col : g.grid)
            for (auto& cell : col.column) {
                ShrubSite s;
                benchmark::DoNotOptimize(engine::FromJson(cell.data, s, "site"));
            }
}
BENCHMARK(BM_ReadSiteRecords)->Unit(benchmark::kMillisecond);

// The same record through a document (what templates and data assets use), for comparison.
void BM_WriteGardenDocument(benchmark::State& state) {
    GardenGrid g = MakeGarden();
    for (auto _ : state) {
        std::string text = engine::DumpJson(engine::ToJsonValue(g));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteGardenDocument)->Unit(benchmark::kMillisecond);

void BM_ReadGardenDocument(benchmark::State& state) {
    const std::string text = engine::ToJson(MakeGarden());
    for (auto _ : state) {
        GardenGrid g;
        auto doc = engine::ParseJson(text, "gardenGrid");
        bool ok = doc && engine::FromJsonValue(*doc, g, "gardenGrid");
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ReadGardenDocument)->Unit(benchmark::kMillisecond);

#if BREW_HAVE_RAPIDJSON
// The same record through RapidJSON's SAX writer and reader, for comparison.
void BM_WriteGardenRapidJson(benchmark::State& state) {
    WriteWorld(state, [](const GardenGrid& g) { return rapidjson_records::Write(g); });
}
BENCHMARK(BM_WriteGardenRapidJson)->Unit(benchmark::kMillisecond);

void BM_ReadGardenRapidJson(benchmark::State& state) {
    const std::string text = engine::ToJson(MakeGarden());
    {
        GardenGrid check;
        if (!rapidjson_records::Read(text, check) || engine::ToJson(check) != text) {
            state.SkipWithError("RapidJSON's reading differs from the saved world");
            return;
        }
    }
    for (auto _ : state) {
        GardenGrid g;
        bool ok = rapidjson_records::Read(text, g);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_ReadGardenRapidJson)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
