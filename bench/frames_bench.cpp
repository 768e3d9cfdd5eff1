// Frames of the shipped game, as the executable runs it headless at 540 x 960
// (Mesa's software renderer without a GPU): the main panel, the first level
// with its tray in, the first level's stir (the wand circling under the finger,
// the splat cameras drawing the liquid's pictures), and the first garden world
// with 50 Brewlings at work.
// Each iteration is one frame, timed by its real time (its inverse is the
// headless frame rate). Each reports cpu_ms, the processor time the game's
// thread spent on the frame (its drawing calls included, the software
// renderer's own threads not), and two real times beside it: game_wall_ms,
// the frame without its drawing phase (the game's own work, which a phone's
// GPU would not share), and draw_wall_ms, the drawing phase. On a loaded
// machine the real times also hold the waits for a processor; cpu_ms does not.
// The game starts at the quality level its renderer calls for.
#include <chrono>
#include <ctime>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/install/Install.h"
#include "engine/platform/PlatformOptions.h"
#include "engine/render/Graphics.h"
#include "engine/render/QualitySettings.h"
#include "engine/serial/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/AdOverlay.h"
#include "framework/GameTypes.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/GardenPanelInView.h"
#include "screens/UI_Garden.h"
#include "level/Level.h"
#include "minigames/Liquid.h"
#include "minigames/MoveSpoon.h"
#include "bench/DroppedBrewlings.h"
#include "bench/HeadlessGame.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kDataDir = (std::filesystem::temp_directory_path() / "brewlings-bench-frames").string();
constexpr int kWorkers = 50;

// A frame's processor time on this thread, and the real time it spends in its
// drawing phase, taken from the frame's system trace: each system call runs
// until the next one starts.
struct PhaseClock {
    static double ThreadSeconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }
    double threadSeconds = 0; // of the last frame
    double drawSeconds = 0;
    bool inDraw = false;
    Clock::time_point mark;
    void Install() {
        engine::World::Get().SetSystemTrace([this](const char* phase, const engine::EngineSystem&) {
            const auto now = Clock::now();
            if (inDraw) drawSeconds += std::chrono::duration<double>(now - mark).count();
            inDraw = std::string(phase) == "Draw";
            mark = now;
        });
    }
    // One frame: its whole time and its drawing time, in seconds.
    std::pair<double, double> Frame() {
        drawSeconds = 0;
        inDraw = false;
        const double threadStart = ThreadSeconds();
        const auto start = Clock::now();
        engine::World::Get().Step();
        const auto end = Clock::now();
        threadSeconds = ThreadSeconds() - threadStart;
        if (inDraw) drawSeconds += std::chrono::duration<double>(end - mark).count();
        inDraw = false;
        engine::WallClock::AdvanceSeconds(engine::Time::unscaledDeltaTime());
        return {std::chrono::duration<double>(end - start).count(), drawSeconds};
    }
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }
};
PhaseClock phases;

void Tap(float x, float y) {
    engine::Input::QueueMouseButton(0, true, {x, y});
    phases.Frame();
    engine::Input::QueueMouseButton(0, false, {x, y});
    phases.Frame();
}

// The game booted once for every benchmark: 50 saved Brewlings and the garden
// button unlocked, then the preloader and the main panel.
void Boot() {
    static bool booted = false;
    if (booted) return;
    booted = true;
    bench_game::SaveCollection(kDataDir, kWorkers);
    bench_game::Start(kDataDir);
    phases.Install();
    engine::SceneManager::LoadSceneImmediate(0);
    phases.Steps(240);
}

// `before` runs ahead of each frame, untimed.
template <typename Before> void Measure(benchmark::State& state, Before&& before) {
    double game = 0, drawing = 0, cpu = 0;
    for (auto _ : state) {
        before();
        const auto [whole, draw] = phases.Frame();
        state.SetIterationTime(whole);
        game += whole - draw;
        drawing += draw;
        cpu += phases.threadSeconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = 1000.0 * cpu / n;
    state.counters["game_wall_ms"] = 1000.0 * game / n;
    state.counters["draw_wall_ms"] = 1000.0 * drawing / n;
    state.counters["quality"] = engine::QualitySettings::GetQualityLevel();
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}
void Measure(benchmark::State& state) {
    Measure(state, [] {});
}

void BM_MainPanelFrame(benchmark::State& state) {
    Boot();
    Measure(state);
}
BENCHMARK(BM_MainPanelFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first level after Play: the tray in, the liquid and the wand live.
void BM_LevelFrame(benchmark::State& state) {
    Boot();
    Tap(270, 405); // Play
    phases.Steps(150);
    Measure(state);
    Tap(480, 885); // the level's Back, top right
    phases.Steps(60);
}
BENCHMARK(BM_LevelFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first level's stir: the wand sent to the cauldron as an ingredient's end
// sends it, the finger circling over the liquid, both splat cameras drawing.
void BM_StirringFrame(benchmark::State& state) {
    Boot();
    Tap(270, 405); // Play
    phases.Steps(150);
    auto level = Level::current;
    if (!level || !level->wand || !level->liquid || !engine::Camera::main()) {
        state.SkipWithError("the level has no wand or liquid");
        return;
    }
    level->wand->gameObject()->SetActive(true);
    level->wand->StartStir(nullptr);
    const engine::Vector3 centre = engine::Camera::main()->WorldToScreenPoint(level->liquid->transform()->position());
    engine::Input::QueueMouseButton(0, true, {centre.x, centre.y});
    phases.Steps(30);
    int frame = 0;
    Measure(state, [&] {
        const float a = 0.3f * static_cast<float>(frame++);
        engine::Input::QueueMouseMove({centre.x + 40 * std::cos(a), centre.y + 40 * std::sin(a)});
        // Keeps the stir going however long the bench runs.
        if (level && level->wand && level->wand->progress > 0.9f) level->wand->progress = 0.1f;
    });
    engine::Input::QueueMouseButton(0, false, {centre.x, centre.y});
    phases.Steps(2);
    Tap(480, 885); // the level's Back, top right
    phases.Steps(60);
}
BENCHMARK(BM_StirringFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first world with 50 Brewlings dropped in, walking to work and working.
// The library calls a benchmark more than once to size its runs, so the garden
// is opened and filled only on the first call and left open after it.
// The garden opened once and filled with the workers; false when it did not open.
bool GardenWithWorkers() {
    Boot();
    static bool filled = false;
    if (!filled) {
        filled = true;
        Tap(185, 230); // the main panel's garden button
        phases.Steps(90);
        auto garden = GardenController::Current();
        if (!garden) return false;
        int placed = 0;
        for (int x = 0; x < garden->grid.width && placed < kWorkers; ++x)
            for (int y = 0; y < garden->grid.height && placed < kWorkers; ++y)
                if (garden->IsEmptyCell(x, y) && bench_game::DropBrewling(*garden, placed + 1, {x, y}))
                    ++placed;
        // A few seconds in, so every worker is on its way or at work.
        phases.Steps(300);
    }
    return GardenController::Current().Get() != nullptr;
}

void BM_GardenFrame50Workers(benchmark::State& state) {
    if (!GardenWithWorkers()) {
        state.SkipWithError("the garden did not open");
        return;
    }
    Measure(state);
    const auto workers = engine::World::Get().FindObjectsOfType<GardenBrewling>().size();
    state.counters["workers"] = static_cast<double>(workers);
    if (auto garden = GardenController::Current()) bench_game::CountWork(*garden, state);
    // A tap that missed the garden button measures some other screen.
    if (workers == 0) state.SkipWithError("no Brewling in the garden");
}
BENCHMARK(BM_GardenFrame50Workers)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The part of the screen the garden screen leaves free, which laying out the
// site panels needs: worked out once a frame for all of them, where each
// panel used to work it out again in its own late update ("panels" of them
// on this frame).
void BM_GardenFreeView(benchmark::State& state) {
    if (!GardenWithWorkers()) {
        state.SkipWithError("the garden did not open");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(UI_Garden::FreeViewOfTheGarden());
    state.counters["panels"] =
        static_cast<double>(engine::World::Get().FindObjectsOfType<GardenPanelInView>().size());
}
BENCHMARK(BM_GardenFreeView)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return bench_game::RunBenchmarks(argc, argv, kDataDir); }
