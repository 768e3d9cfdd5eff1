// The shipped game booted headless at 540 x 960 with a collection of saved
// Brewlings none of which is placed and none with a portrait yet: the time
// from the preloader to the main panel, the time from the garden button to
// the garden screen with its card strip, and the peak resident memory of the
// whole run. Each size runs in a process of its own, so one run's peak is not
// another's. Goal: with 5000 Brewlings each time within 2 x the time with 10,
// and the peak under 400 MB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Graphics.h"
#include "engine/storage/KeyValueStore.h"
#include "bench/HeadlessGame.h"
#include "screens/UI_Garden.h"
#include "screens/UI_Main.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double startupSeconds = -1, gardenSeconds = -1;
    double cards = 0;
};

void Step() {
    engine::World::Get().Step();
    engine::WallClock::AdvanceSeconds(engine::Time::unscaledDeltaTime());
}

// Steps until done answers true, at most `frames` frames; the seconds it took, or -1.
double TimeUntil(const std::function<bool()>& done, int frames) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        Step();
        if (done()) return std::chrono::duration<double>(Clock::now() - start).count();
    }
    return -1;
}

bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

// One whole run in this process, from the saved data to the garden screen.
Figures Run(int brewlings, const std::string& dir) {
    bench_game::SaveCollection(dir, brewlings);
    bench_game::Start(dir);

    Figures f;
    auto mainShown = [] {
        auto found = engine::World::Get().FindObjectsOfType<UI_Main>(false);
        return !found.empty() && Shown(found.front()->gameObject());
    };
    const auto start = Clock::now();
    engine::SceneManager::LoadSceneImmediate(0);
    if (TimeUntil(mainShown, 600) >= 0) f.startupSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The main panel's fade settles before the garden button is pressed.
    for (int i = 0; i < 60; ++i) Step();

    engine::Input::QueueMouseButton(0, true, {185, 230});
    Step();
    engine::Input::QueueMouseButton(0, false, {185, 230});
    auto gardenShown = [] {
        auto panel = UI_Garden::panel();
        return panel && Shown(panel->gameObject()) && !panel->brewlingElements.empty();
    };
    f.gardenSeconds = TimeUntil(gardenShown, 600);
    if (auto panel = UI_Garden::panel()) f.cards = static_cast<double>(panel->brewlingElements.size());

    bench_game::Stop(dir);
    return f;
}

void BM_CollectionStartupAndGarden(benchmark::State& state) {
    const int brewlings = static_cast<int>(state.range(0));
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("brewlings-bench-collection-" + std::to_string(getpid()))).string();
    Figures sum;
    double peakMiB = 0;
    int runs = 0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(out[0]);
            const Figures f = Run(brewlings, dir);
            struct rusage usage {};
            getrusage(RUSAGE_SELF, &usage);
            const double figures[4] = {f.startupSeconds, f.gardenSeconds, f.cards,
                                       static_cast<double>(usage.ru_maxrss) / 1024.0};
            const ssize_t written = write(out[1], figures, sizeof figures);
            _exit(written == sizeof figures ? 0 : 1);
        }
        close(out[1]);
        double figures[4] = {-1, -1, 0, 0};
        const ssize_t got = read(out[0], figures, sizeof figures);
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (got != sizeof figures || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || figures[0] < 0 ||
            figures[1] < 0) {
            state.SkipWithError("the run did not reach the garden screen");
            return;
        }
        state.SetIterationTime(figures[0] + figures[1]);
        sum.startupSeconds += figures[0];
        sum.gardenSeconds += figures[1];
        sum.cards = figures[2];
        peakMiB = std::max(peakMiB, figures[3]);
        ++runs;
    }
    state.counters["startup_s"] = sum.startupSeconds / runs;
    state.counters["garden_s"] = sum.gardenSeconds / runs;
    state.counters["cards"] = sum.cards;
    state.counters["peak_MiB"] = peakMiB;
}
BENCHMARK(BM_CollectionStartupAndGarden)
    ->Arg(10)
    ->Arg(5000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
