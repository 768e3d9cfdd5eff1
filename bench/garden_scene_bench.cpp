// The shipped game's garden, the first world, with 100 and then 1000 Brewlings
// dropped in, a frame at a time with nothing drawn: the game's own work for a
// garden that has grown, which must grow with its Brewlings and not faster.
// CPU time of the game's thread per frame.
#include <filesystem>
#include <limits>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "bench/DroppedBrewlings.h"
#include "bench/HeadlessGame.h"

namespace {

const std::string kDataDir = (std::filesystem::temp_directory_path() / "brewlings-bench-garden-scene").string();
constexpr int kMostBrewlings = 1000;

void Step() {
    engine::World::Get().Step();
    engine::WallClock::AdvanceSeconds(engine::Time::unscaledDeltaTime());
}

void Steps(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

// The game booted once, on the garden, with `brewlings` placed in it: more are
// dropped in, a few on every free cell in turn, and a few seconds pass so they
// are at work or wandering. False when the garden did not open.
bool GardenWith(int brewlings) {
    static bool booted = false;
    static int placed = 0;
    if (!booted) {
        booted = true;
        bench_game::SaveCollection(kDataDir, kMostBrewlings);
        bench_game::Start(kDataDir);
        engine::SceneManager::LoadSceneImmediate(0);
        Steps(240);
        engine::Input::QueueMouseButton(0, true, {185, 230}); // the main panel's garden button
        Step();
        engine::Input::QueueMouseButton(0, false, {185, 230});
        Steps(90);
        engine::RenderSystem::Get().SetDrawInterval(std::numeric_limits<int>::max());
    }
    auto garden = GardenController::Current();
    if (!garden) return false;
    if (placed >= brewlings) return placed == brewlings;
    while (placed < brewlings) {
        const int before = placed;
        for (int x = 0; x < garden->grid.width && placed < brewlings; ++x)
            for (int y = 0; y < garden->grid.height && placed < brewlings; ++y)
                if (garden->IsEmptyCell(x, y) && bench_game::DropBrewling(*garden, placed + 1, {x, y}))
                    ++placed;
        if (placed == before) return false;
    }
    Steps(300);
    return true;
}

void BM_GardenSceneFrame(benchmark::State& state) {
    const int brewlings = static_cast<int>(state.range(0));
    if (!GardenWith(brewlings)) {
        state.SkipWithError("the garden did not open with that many Brewlings");
        return;
    }
    for (auto _ : state) Step();
    state.counters["workers"] =
        static_cast<double>(engine::World::Get().FindObjectsOfType<GardenBrewling>().size());
    if (auto garden = GardenController::Current()) bench_game::CountWork(*garden, state);
}
// Runs in this order: the second size adds to the first.
BENCHMARK(BM_GardenSceneFrame)->Arg(100)->Arg(kMostBrewlings)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) { return bench_game::RunBenchmarks(argc, argv, kDataDir); }
