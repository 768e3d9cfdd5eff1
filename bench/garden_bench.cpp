// The garden on a 100 x 100 world: the grid path search against Boost.Graph's
// A* on the same grids, the offline catch-up of 50 workers (and of 10 to 1000)
// and a frame of 50 workers walking and working, the frames in which idle
// workers look for work together on worlds of 12 to 256 cells a side, and a
// frame of the largest world at rest. The world record's write and read are in
// bench_serial.
#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/install/Install.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "engine/serial/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "framework/PlayerData.h"
#include "framework/GameTypes.h"
#include "framework/PlayerData.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/GardenGrid.h"
#include "garden/GardenGridPathFinding.h"
#include "garden/GardenPOI.h"
#include "garden/GardenPanelInView.h"
#include "garden/GardenPool.h"
#include "screens/UI_Garden.h"
#include "bench/HeadlessGame.h"
#include "garden/GardenWorldChanges.h"
#include "engine/storage/KeyValueStore.h"

using Cell = engine::Vector2Int;
using PF = GardenGridPathFinding;

namespace {

constexpr int kSide = 100;

// The controllers save their worlds: into a folder of the benchmark's own,
// never the player's saved data.
const std::string kDataDir = [] {
    std::string templ = (std::filesystem::temp_directory_path() / "brewbench-XXXXXX").string();
    if (mkdtemp(templ.data())) engine::Application::SetPersistentDataPath(templ);
    return templ;
}();

// A world with about a fifth of its cells taken by sites, the corners kept free.
std::vector<unsigned char> SiteMap(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned char> site(kSide * kSide, 0);
    for (auto& s : site) s = (rng() % 100) < 20 ? 1 : 0;
    site[0] = site[kSide * kSide - 1] = 0;
    return site;
}

void UseSiteMap(const std::vector<unsigned char>& site) {
    PF::currentWorld = [&site] {
        PF::WorldView v;
        v.width = v.height = kSide;
        v.site = [&site](int x, int y) { return site[x * kSide + y] ? 0 : -1; };
        return v;
    };
    PF::GetWalkableArea();
}

const std::vector<std::pair<Cell, Cell>> kQueries = {
    {{0, 0}, {99, 99}}, {{0, 99}, {99, 0}}, {{10, 50}, {90, 50}}, {{50, 0}, {50, 99}}};

void BM_GardenPathSearch(benchmark::State& state) {
    auto site = SiteMap(7);
    UseSiteMap(site);
    std::vector<Cell> path;
    std::size_t cells = 0;
    for (auto _ : state) {
        for (auto [a, b] : kQueries) {
            PF::GetPath(a, b, path, false);
            cells += path.size();
        }
        benchmark::DoNotOptimize(path);
    }
    state.counters["searches"] = benchmark::Counter(static_cast<double>(state.iterations() * kQueries.size()),
                                                    benchmark::Counter::kIsRate);
    PF::currentWorld = nullptr;
}
BENCHMARK(BM_GardenPathSearch)->Unit(benchmark::kMillisecond);

// The same moves as a graph: 8 neighbours, steps of 1 and the square root of 2,
// sites enterable only as the target. Built once per target, outside the timing.
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;
Graph MakeGraph(const std::vector<unsigned char>& site, Cell target) {
    Graph g(kSide * kSide);
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y)
            for (std::size_t k = 0; k < PF::neighbors.size(); ++k) {
                const Cell n = Cell{x, y} + PF::neighbors[k];
                if (n.x < 0 || n.y < 0 || n.x >= kSide || n.y >= kSide) continue;
                if (site[n.x * kSide + n.y] && n != target) continue;
                boost::add_edge(x * kSide + y, n.x * kSide + n.y, k < 4 ? 1.0f : PF::kDiagonal, g);
            }
    return g;
}

struct Manhattan : boost::astar_heuristic<Graph, float> {
    Cell target;
    explicit Manhattan(Cell t) : target(t) {}
    float operator()(std::size_t v) const {
        const int x = static_cast<int>(v) / kSide, y = static_cast<int>(v) % kSide;
        return static_cast<float>(std::abs(x - target.x) + std::abs(y - target.y));
    }
};
struct Found {};
struct StopAtTarget : boost::default_astar_visitor {
    std::size_t target;
    explicit StopAtTarget(std::size_t t) : target(t) {}
    void examine_vertex(std::size_t v, const Graph&) const {
        if (v == target) throw Found{};
    }
};

void BM_BoostAStar(benchmark::State& state) {
    auto site = SiteMap(7);
    std::vector<Graph> graphs;
    for (auto [a, b] : kQueries) graphs.push_back(MakeGraph(site, b));
    std::vector<std::size_t> pred(kSide * kSide);
    std::vector<float> dist(kSide * kSide);
    for (auto _ : state) {
        for (std::size_t q = 0; q < kQueries.size(); ++q) {
            auto [a, b] = kQueries[q];
            const std::size_t target = static_cast<std::size_t>(b.x * kSide + b.y);
            try {
                boost::astar_search(graphs[q], static_cast<std::size_t>(a.x * kSide + a.y), Manhattan(b),
                                    boost::predecessor_map(pred.data()).distance_map(dist.data()).visitor(
                                        StopAtTarget(target)));
            } catch (const Found&) {
            }
        }
        benchmark::DoNotOptimize(pred);
    }
    state.counters["searches"] = benchmark::Counter(static_cast<double>(state.iterations() * kQueries.size()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoostAStar)->Unit(benchmark::kMillisecond);

class BenchSite : public GardenPOI {
public:
    void OnValueChanged() override {}
    void LoadCellData(GardenGrid::CellData&) override {}
    GardenGrid::CellData SaveCellData() override { return baseData(); }
    void ExecuteDone() override {}
};

// `workers` workers, each at a site of its own with 10 minutes of work started
// before the game closed, half of them tiring before it is done; the catch-up
// runs after `days` away.
void CatchUp(benchmark::State& state, int workers, double days) {
    engine::World& world = engine::World::Get();
    world.Reset();
    engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
    const engine::DateTime last = engine::DateTime::FromDate(2026, 12, 18, 12);
    engine::WallClock::Set(last + engine::TimeSpan::FromDays(days));
    GardenController::ResetInstance();
    auto c = engine::GameObject::Create("Garden")->AddComponent<GardenController>();
    c->grid.width = c->grid.height = kSide;
    c->grid.InitGrid();
    c->ResetPois();
    c->grid.lastUpdateTick = last.ticks;
    std::vector<engine::Ref<BenchSite>> sites;
    for (int i = 0; i < workers; ++i) {
        // Distinct cells for up to kSide * kSide workers, spread over the world.
        const Cell at{(i * 37) % kSide, (i * 53 + i / kSide) % kSide};
        c->grid.GetCell(at)->cellType = GardenGrid::CellType::Shrub;
        auto go = engine::GameObject::Create("site");
        go->transform()->SetParent(c->transform());
        auto s = go->AddComponent<BenchSite>();
        c->SetGardenPOI(at, s);
        s->LoadCell(at);
        sites.push_back(s);
        GardenGrid::BrewlingData b;
        b.brewlingId = i + 1;
        b.poiPosition = at;
        c->grid.brewlings.push_back(b);
        auto bo = engine::GameObject::Create("brewling");
        bo->transform()->SetParent(c->transform());
        auto w = bo->AddComponent<GardenBrewling>();
        w->SetBrewlingData(b);
        c->brewlings.push_back(w);
    }
    auto reset = [&] {
        for (int i = 0; i < workers; ++i) {
            auto& cell = sites[static_cast<std::size_t>(i)]->baseData();
            cell.isExecuting = true;
            cell.isExecuteCompleted = false;
            cell.executingBrewlingId = i + 1;
            cell.executeStartTick = (last - engine::TimeSpan::FromSeconds(60)).ticks;
            cell.executeEndTick = (last + engine::TimeSpan::FromSeconds(540)).ticks;
            auto& b = c->grid.brewlings[static_cast<std::size_t>(i)];
            b.brewlingState = BrewlingState::ExecutingPOI;
            // Half of them tire before the work is done.
            b.stamina = i % 2 ? 100.0f : 1000.0f;
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        reset();
        state.ResumeTiming();
        for (auto& s : sites) s->TimeCatchup();
    }
    world.Reset();
    engine::WallClock::UseSystemClock();
    engine::Log::SetSink(nullptr);
}

// 50 workers after `days` away: the cost must not depend on it.
void BM_GardenCatchUp(benchmark::State& state) { CatchUp(state, 50, static_cast<double>(state.range(0))); }
BENCHMARK(BM_GardenCatchUp)->Arg(1)->Arg(30)->Arg(3650)->Unit(benchmark::kMicrosecond);

// N workers after a day away: the cost must grow with the workers, not faster.
void BM_GardenCatchUpWorkers(benchmark::State& state) { CatchUp(state, static_cast<int>(state.range(0)), 1.0); }
BENCHMARK(BM_GardenCatchUpWorkers)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A shrub that grows back at once, so the workers never run out of work.
class RegrowingSite : public BenchSite {
public:
    void ExecuteDone() override {
        auto& cell = baseData();
        cell.isExecuteCompleted = false;
        cell.isReadyToExecute = true;
    }
};

// A garden controller of its own on an empty world of side x side cells, in a
// world of fixed 60 Hz frames whose wall clock keeps pace with them.
engine::Ref<GardenController> EmptyGarden(int side) {
    engine::Install(RegisterGameTypes);
    engine::World& world = engine::World::Get();
    world.Reset();
    // Game time runs at 60 frames a second whatever the machine's speed.
    world.SetFixedFrameDelta(1.0f / 60.0f);
    engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
    engine::WallClock::Set(engine::DateTime::FromDate(2026, 12, 18, 12));
    GardenController::ResetInstance();
    // The garden's screen (put away) and its pool stand in the scene as in the
    // game, so that the sites and workers find them rather than search the
    // world for them on every ask.
    auto screen = engine::GameObject::Create("UI_Garden");
    screen->SetActive(false);
    screen->AddComponent<UI_Garden>();
    engine::GameObject::Create("GardenPool")->AddComponent<GardenPool>();
    auto c = engine::GameObject::Create("Garden")->AddComponent<GardenController>();
    // Whatever world the enable found makes way for the benchmark's own.
    for (auto& b : c->brewlings)
        if (b) engine::DestroyImmediate(b->gameObject());
    c->brewlings.clear();
    c->grid = GardenGrid{};
    c->grid.width = c->grid.height = side;
    c->grid.InitGrid();
    // The sites that world set up go with it: the store keeps the last run's
    // world, and its thousands of site objects would otherwise stay in the
    // scene, unlisted, costing every frame of the runs after the first.
    c->SetupGridObjs();
    return c;
}

void EndGarden() {
    engine::World& world = engine::World::Get();
    // The garden goes before its pool, which its sites give their visuals back to.
    if (auto c = GardenController::Current()) engine::DestroyImmediate(c->gameObject());
    world.Reset();
    world.SetFixedFrameDelta(std::nullopt);
    engine::WallClock::UseSystemClock();
    engine::Log::SetSink(nullptr);
}

// A frame, the wall clock keeping pace so that work completes.
void GardenFrame() {
    engine::WallClock::AdvanceSeconds(1.0 / 60.0);
    engine::World::Get().Step();
}

// A site of the given kind on a cell; ready sites offer 2 s of work.
template <typename Site>
engine::Ref<Site> AddSite(GardenController& c, Cell at, GardenGrid::CellType type, bool ready) {
    auto* cell = c.grid.GetCell(at);
    cell->cellType = type;
    cell->isReadyToExecute = ready;
    cell->executeDuration = 2.0f;
    auto go = engine::GameObject::Create("site");
    go->transform()->SetParent(c.transform());
    auto s = go->AddComponent<Site>();
    c.SetGardenPOI(at, s);
    s->LoadCell(at);
    return s;
}

// An idle worker on a cell, with a kinematic body unless `body` is false.
engine::Ref<GardenBrewling> AddWorker(GardenController& c, int id, Cell at, bool body = true) {
    GardenGrid::BrewlingData b;
    b.brewlingId = id;
    b.position = at;
    b.stamina = 100.0f;
    c.grid.brewlings.push_back(b);
    auto bo = engine::GameObject::Create("brewling");
    bo->transform()->SetParent(c.transform());
    if (body) {
        auto rb = bo->AddComponent<engine::Rigidbody>();
        rb->SetIsKinematic(true);
        rb->SetUseGravity(false);
        auto capsule = bo->AddComponent<engine::CapsuleCollider>();
        capsule->SetIsTrigger(true);
    }
    auto w = bo->AddComponent<GardenBrewling>();
    w->LoadData(b);
    w->SetIdle();
    c.brewlings.push_back(w);
    return w;
}

// One frame (input, physics steps, routines, no drawing) of a 100 x 100 world
// where N workers, each with a kinematic body, look for work once a second,
// walk grid paths to 400 shrubs of 2 s each and work there; each finished
// shrub commits to the saved data, as in the game.
void BM_GardenWorkersFrame(benchmark::State& state) {
    auto c = EmptyGarden(kSide);
    std::mt19937 rng(11);
    for (int i = 0; i < 400; ++i) {
        const Cell at{static_cast<int>(rng() % kSide), static_cast<int>(rng() % kSide)};
        if (c->GetGardenPOI(at)) continue;
        AddSite<RegrowingSite>(*c, at, GardenGrid::CellType::Shrub, true);
    }
    for (int i = 0; i < state.range(0); ++i)
        AddWorker(*c, i + 1, {static_cast<int>(rng() % kSide), static_cast<int>(rng() % kSide)});
    // A few seconds in, so every worker is on its way or at work.
    for (int i = 0; i < 300; ++i) GardenFrame();
    int walking = 0, working = 0;
    for (auto _ : state) {
        GardenFrame();
        state.PauseTiming();
        for (auto& b : c->brewlings) {
            const auto st = b->brewlingData().brewlingState;
            walking += st == BrewlingState::WalkingToPOI;
            working += st == BrewlingState::ExecutingPOI;
        }
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["walking"] = walking / frames;
    state.counters["working"] = working / frames;
    EndGarden();
}
BENCHMARK(BM_GardenWorkersFrame)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

// A site that stands in the way: a wall's stone or a built building, never work.
class StandingSite : public BenchSite {
public:
    int priority = 0;
    int pritority() override { return priority; }
};

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The frames after `brewlings` idle workers of a side x side world are set
// down together, as a world's load sets down its saved ones, until each of
// them has looked for work once. The world: walls across it every 16 columns,
// each with a gap every 16 cells; a built 2 x 2 building in every 16 x 16
// block; a fifth of the other cells ready shrubs of 2 s; the workers on free
// cells, without bodies, so that the frames hold their looks and walks and
// not the physics of a crowd. The figure is the slowest of those frames, CPU
// time of the game's thread: before the looks were spread, the frame in
// which all of them looked. "looks_ms" is all those frames' time together,
// "rest_ms" a frame's before the looks, when all of them stand idle.
void BM_GardenLookBurst(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    auto c = EmptyGarden(side);
    std::mt19937 rng(5);
    for (int x = 8; x < side; x += 16)
        for (int y = 0; y < side; ++y)
            if (y % 16 != 4) AddSite<StandingSite>(*c, {x, y}, GardenGrid::CellType::Shrub, false);
    for (int x0 = 0; x0 + 14 <= side; x0 += 16)
        for (int y0 = 0; y0 + 14 <= side; y0 += 16)
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) {
                    auto b = AddSite<StandingSite>(*c, {x0 + 12 + i, y0 + 12 + j}, GardenGrid::CellType::Building,
                                                   false);
                    b->priority = 999;
                }
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            if (!c->GetGardenPOI({x, y}) && rng() % 100 < 20)
                AddSite<RegrowingSite>(*c, {x, y}, GardenGrid::CellType::Shrub, true);
    std::vector<Cell> starts;
    for (int i = 0; i < state.range(1); ++i) {
        Cell at{static_cast<int>(rng() % static_cast<unsigned>(side)), static_cast<int>(rng() % static_cast<unsigned>(side))};
        while (c->GetGardenPOI(at)) at = {static_cast<int>(rng() % static_cast<unsigned>(side)), static_cast<int>(rng() % static_cast<unsigned>(side))};
        starts.push_back(at);
        AddWorker(*c, i + 1, at, false);
    }
    double looks = 0.0, rest = 0.0;
    int walking = 0;
    for (auto _ : state) {
        // Every worker back on its cell and idle, all with the same phase.
        for (std::size_t i = 0; i < starts.size(); ++i) {
            auto& b = c->brewlings[i];
            b->SetBusy();
            b->brewlingData().position = starts[i];
            b->transform()->SetPosition(c->grid.GridPosToWorld(starts[i]) + engine::Vector3(0.0f, b->zeroY, 0.0f));
            b->SetIdle();
        }
        // Their second runs out on the 60th frame; they have all looked half a
        // second later.
        for (int f = 0; f < 58; ++f) {
            const double t0 = ThreadSeconds();
            GardenFrame();
            if (f >= 18) rest += ThreadSeconds() - t0;
        }
        double slowest = 0.0;
        for (int f = 0; f < 36; ++f) {
            const double t0 = ThreadSeconds();
            GardenFrame();
            const double t = ThreadSeconds() - t0;
            slowest = std::max(slowest, t);
            looks += t;
        }
        for (auto& b : c->brewlings) walking += b->brewlingData().brewlingState == BrewlingState::WalkingToPOI;
        state.SetIterationTime(slowest);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["looks_ms"] = 1000.0 * looks / n;
    // A frame before the looks, when every worker stands idle.
    state.counters["rest_ms"] = 1000.0 * rest / (40.0 * n);
    state.counters["walking"] = walking / n;
    EndGarden();
}
BENCHMARK(BM_GardenLookBurst)
    ->Args({12, 1000})
    ->Args({100, 300})
    ->Args({256, 200})
    ->UseManualTime()
    ->MinTime(0.05)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the largest world at rest

// The largest world the saved form allows, opened through the game itself:
// the shipped first world's shrubs and building laid again and again over
// it, and `brewlings` Brewlings at work on long jobs, so nothing changes from
// frame to frame. Opening it (the boot's start-up pass and the garden button)
// is timed once, then a frame at a time. Nothing is drawn, in the opening
// either: the software rasterizer stands in for a device's GPU, and its
// frames cost the same for a world of any size (opening a 24 x 24 world with
// drawing takes some 9 s of this machine's time, without it 0.2 s).
namespace bigworld {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// One folder per process: two runs side by side must not open each other's world.
const std::string kDir =
    (std::filesystem::temp_directory_path() / ("brewlings-bench-big-world-" + std::to_string(getpid()))).string();

// The seed layout's shrubs and buildings (with their secondary cells) tiled
// over a side x side world; its one-off sites (portal, gems, tree, chest)
// are left out, their cells empty.
Json TiledWorld(int side, int brewlings, engine::DateTime now) {
    const auto seed = engine::Resources::LoadText("initGridLayout0");
    Json layout = Json::parse(seed.value_or("{}"));
    const int sw = layout.value("width", 0), sh = layout.value("height", 0);
    Json world = layout;
    world["width"] = side;
    world["height"] = side;
    world["lastUpdateTick"] = now.ticks;
    world["decorations"] = Json::array();
    world["brewlings"] = Json::array();
    auto emptyCell = [](int x, int y) {
        return Json{{"data", ""},
                    {"cellType", 0},
                    {"gridPosition", {{"x", x}, {"y", y}}},
                    {"size", {{"x", 1}, {"y", 1}}},
                    {"executingBrewlingId", -1}};
    };
    Json columns = Json::array();
    for (int x = 0; x < side; ++x) {
        Json column = Json::array();
        for (int y = 0; y < side; ++y) {
            const int tx = x / sw, ty = y / sh, sx = x % sw, sy = y % sh;
            const bool wholeTile = (tx + 1) * sw <= side && (ty + 1) * sh <= side;
            Json cell = wholeTile ? layout["grid"][sx]["column"][sy] : emptyCell(x, y);
            const int type = cell.value("cellType", 0);
            if (type == 1 || type == 5 || type == 6) {
                cell["gridPosition"] = {{"x", cell["gridPosition"]["x"].get<int>() + tx * sw},
                                        {"y", cell["gridPosition"]["y"].get<int>() + ty * sh}};
                if (type == 6) {
                    Json owner = Json::parse(cell["data"].get<std::string>());
                    owner["ownerGridPosition"]["x"] = owner["ownerGridPosition"]["x"].get<int>() + tx * sw;
                    owner["ownerGridPosition"]["y"] = owner["ownerGridPosition"]["y"].get<int>() + ty * sh;
                    cell["data"] = owner.dump();
                }
            } else if (wholeTile) {
                cell = emptyCell(x, y);
            }
            column.push_back(std::move(cell));
        }
        columns.push_back(Json{{"column", std::move(column)}});
    }
    world["grid"] = std::move(columns);
    // Each Brewling works a shrub of the first tiles for a day, standing beside it.
    int placed = 0;
    for (int x = 0; x < side && placed < brewlings; ++x)
        for (int y = 1; y < side && placed < brewlings; ++y) {
            Json& cell = world["grid"][x]["column"][y];
            if (cell["cellType"] != 1 || world["grid"][x]["column"][y - 1]["cellType"] != 0) continue;
            const int id = ++placed;
            cell["executingBrewlingId"] = id;
            cell["isReadyToExecute"] = false;
            cell["isExecuting"] = true;
            cell["executeStartTick"] = (now - engine::TimeSpan::FromSeconds(60)).ticks;
            cell["executeEndTick"] = (now + engine::TimeSpan::FromDays(1)).ticks;
            world["brewlings"].push_back(Json{{"brewlingId", id},
                                              {"brewlingState", 2},
                                              {"position", {{"x", x}, {"y", y - 1}}},
                                              {"moveToPosition", {{"x", x}, {"y", y - 1}}},
                                              {"poiPosition", {{"x", x}, {"y", y}}},
                                              {"stamina", 100000.0}});
        }
    return world;
}

void Step() {
    engine::World::Get().Step();
    engine::WallClock::AdvanceSeconds(engine::Time::unscaledDeltaTime());
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Opening {
    double seconds = 0, longestFrameMs = 0, peakMiB = 0;
    int framesOver100ms = 0;
    bool shown = false;
};

// Boots the game on a saved world of that side and opens its garden: the
// seconds the frames from the first scene's load to the garden standing
// whole and still take, and the longest of them.
Opening Open(int side, int brewlings) {
    bench_game::SaveCollection(kDir, brewlings);
    {
        engine::KeyValueStore store;
        store.Open(kDir + "/savedata.db");
        // The clock the game starts on.
        const auto now = engine::DateTime::FromDate(2026, 12, 18, 12);
        store.SetString(std::string("PlayerData:") + PlayerData::gardenGrid, TiledWorld(side, brewlings, now).dump());
        store.Save();
        store.Close();
    }
    bench_game::Start(kDir);
    engine::RenderSystem::Get().SetDrawInterval(std::numeric_limits<int>::max());
    Opening o;
    double longest = 0;
    // Frames come at 60 Hz, as on a device: what a frame leaves of its 1/60 s
    // is idle time (in which the store's own thread writes), not counted.
    double worked = 0;
    auto timed = [&](auto&& step) {
        const auto t0 = Clock::now();
        step();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        worked += ms;
        longest = std::max(longest, ms);
        o.framesOver100ms += ms > 100;
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
    };
    auto timedStep = [&] { timed(Step); };
    timed([] { engine::SceneManager::LoadSceneImmediate(0); });
    for (int i = 0; i < 240; ++i) timedStep();
    engine::Input::QueueMouseButton(0, true, {185, 230}); // the main panel's garden button
    timedStep();
    engine::Input::QueueMouseButton(0, false, {185, 230});
    // Until the world stands whole (a big one is built over as many frames as
    // its budget a frame takes on this machine), and a second after.
    auto whole = [] {
        auto garden = GardenController::Current();
        return garden && garden->WorldWhole();
    };
    for (int i = 0; i < 1800 && !whole(); ++i) timedStep();
    for (int i = 0; i < 60; ++i) timedStep();
    o.seconds = worked / 1000.0;
    o.longestFrameMs = longest;
    o.peakMiB = PeakMiB();
    auto garden = GardenController::Current();
    o.shown = garden && garden->grid.width == side && garden->brewlings.size() == static_cast<std::size_t>(brewlings);
    return o;
}

} // namespace bigworld

void BM_GardenBigWorldFrame(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0)), brewlings = static_cast<int>(state.range(1));
    const double before = bigworld::PeakMiB();
    const bigworld::Opening opened = bigworld::Open(side, brewlings);
    if (!opened.shown) {
        state.SkipWithError("the garden did not open on the big world");
    } else {
        for (auto _ : state) bigworld::Step();
        int working = 0;
        for (auto& b : GardenController::Current()->brewlings)
            working += b && b->brewlingData().brewlingState == BrewlingState::ExecutingPOI;
        state.counters["working"] = working;
        // The world panels at rest, and those of them up (the rest wait off the screen).
        int up = 0;
        const auto panels = engine::World::Get().FindObjectsOfType<GardenPanelInView>();
        for (const auto& p : panels)
            if (auto canvas = p->GetComponent<engine::Canvas>(); canvas && canvas->enabled()) ++up;
        state.counters["panels"] = static_cast<double>(panels.size());
        state.counters["panels_up"] = up;
        state.counters["open_s"] = opened.seconds;
        state.counters["open_longest_frame_ms"] = opened.longestFrameMs;
        state.counters["open_frames_over_100ms"] = opened.framesOver100ms;
        state.counters["open_peak_MiB"] = opened.peakMiB;
        state.counters["peak_MiB_before"] = before;
    }
    bench_game::Stop(bigworld::kDir);
    engine::Application::SetPersistentDataPath(kDataDir);
}
// Opened once, so a fixed count of frames; in a process of its own for the
// peak memory: --benchmark_filter=BigWorld.
BENCHMARK(BM_GardenBigWorldFrame)->Args({GardenGrid::kMaxSide, 10})->Iterations(120)->Unit(benchmark::kMillisecond);

// The frame in which the ten-second full save lands: a world of `side` x `side`
// with about a fifth of its cells taken by shrubs, a wall of buildings along
// one edge, and `brewlings` Brewlings, saved through a store file of the
// benchmark's own after a finished work has left its records. The frame's
// share only: what the store finishes off the frame is waited for outside the
// timing, as the ten seconds before the next one would.
void BM_GardenFullSave(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    engine::World& world = engine::World::Get();
    const std::string file =
        kDataDir + "/full-save-" + std::to_string(side) + "-" + std::to_string(count) + ".db";
    std::error_code ec;
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(file + end, ec);
    // The store first: the garden reads its world from it as it is enabled.
    engine::SaveStore::Open(file);
    auto c = EmptyGarden(side);
    std::mt19937 rng(5);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            const bool wall = y == side - 1 && x % 3 != 1;
            if (!wall && rng() % 100 >= 20) continue;
            auto* cell = c->grid.GetCell(x, y);
            cell->cellType = wall ? GardenGrid::CellType::Building : GardenGrid::CellType::Shrub;
            cell->isReadyToExecute = true;
            cell->executeDuration = 2.0f;
            cell->data = wall ? R"({"level":2,"slots":[{"id":0,"end":0},{"id":0,"end":0}]})"
                              : R"({"kind":1,"rocks":1,"wood":1,"grown":true})";
            auto go = engine::GameObject::Create("site");
            go->transform()->SetParent(c->transform());
            auto s = go->AddComponent<BenchSite>();
            c->SetGardenPOI({x, y}, s);
            s->LoadCell({x, y});
        }
    for (int i = 0; i < count; ++i) {
        GardenGrid::BrewlingData b;
        b.brewlingId = i + 1;
        b.firstName = "Bob";
        b.name = "Mossy Fang";
        b.position = {static_cast<int>(rng() % side), static_cast<int>(rng() % side)};
        b.stamina = 100.0f;
        c->grid.brewlings.push_back(b);
        auto bo = engine::GameObject::Create("brewling");
        bo->transform()->SetParent(c->transform());
        auto w = bo->AddComponent<GardenBrewling>();
        w->LoadData(b);
        c->brewlings.push_back(w);
    }
    c->SaveEverything(GardenSaveMode::Periodic);
    for (auto _ : state) {
        state.PauseTiming();
        // A finished work's records: its cell and the ring round it, the stock.
        const Cell at{side / 2, side / 2};
        GardenWorldChanges::Work work(0);
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j) work.Cell(*c->grid.GetCell(at.x + i, at.y + j));
        work.Inventory(c->grid.inventory);
        work.Write();
        state.ResumeTiming();
        c->SaveEverything(GardenSaveMode::Periodic);
    }
    state.counters["bytes"] = static_cast<double>(PlayerData::SavedGardenGrid().size());
    world.Reset();
    engine::SaveStore::Close();
    engine::WallClock::UseSystemClock();
    engine::Log::SetSink(nullptr);
}
BENCHMARK(BM_GardenFullSave)->Args({12, 1000})->Args({100, 300})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engine::World::Get().Reset();
    std::error_code ec;
    std::filesystem::remove_all(kDataDir, ec);
    return 0;
}
