// The garden screen's card strip scrolled by the finger in the shipped game,
// booted headless at 540 x 960 with 5000 saved Brewlings none of which is
// placed: the finger drags the strip sideways across its width again and
// again, then flings it and lets it coast. Each iteration is one frame, run
// without drawing (the software renderer is no phone's GPU): the game's own
// work, every Brewling's portrait stored as a brew stores one. Goal: a
// scrolling frame under 2 ms.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/DataFiles.h"
#include "engine/ui/RectTransformUtility.h"
#include "bench/HeadlessGame.h"
#include "level/BrewlingImages.h"
#include "screens/BrewlingElement.h"
#include "screens/UI_Garden.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBrewlings = 5000;

void Step() {
    engine::World::Get().Step();
    engine::WallClock::AdvanceSeconds(engine::Time::unscaledDeltaTime());
}

// The game booted once, the garden screen open; with `portraits` every saved
// Brewling has its portrait stored (copies of the first one's).
engine::Ref<UI_Garden> OpenGarden(bool portraits) {
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("brewlings-bench-strip-" + std::to_string(getpid()) + (portraits ? "-p" : "")))
                                .string();
    bench_game::SaveCollection(dir, kBrewlings);
    bench_game::Start(dir);
    engine::RenderSystem::Get().SetDrawInterval(1 << 30);
    engine::SceneManager::LoadSceneImmediate(0);
    for (int i = 0; i < 300; ++i) Step();
    if (portraits) {
        BrewlingImages::Portray(1);
        const auto first = dir + "/" + BrewlingImages::GetPath(1);
        for (int id = 2; id <= kBrewlings; ++id)
            std::filesystem::copy_file(first, dir + "/" + BrewlingImages::GetPath(id),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    engine::Input::QueueMouseButton(0, true, {185, 230});
    Step();
    engine::Input::QueueMouseButton(0, false, {185, 230});
    for (int i = 0; i < 120; ++i) Step();
    return UI_Garden::panel();
}

void BM_CardStripScroll(benchmark::State& state) {
    auto screen = OpenGarden(true);
    if (!screen || !screen->scrollRect || screen->brewlingElements.empty()) {
        state.SkipWithError("the garden screen did not open with its cards");
        return;
    }
    const auto strip = engine::RectTransformUtility::ScreenRect(
        screen->scrollRect->GetComponent<engine::RectTransform>().Get(), nullptr);
    const float y = strip.y + strip.height / 2, left = strip.x + 30, right = strip.x + strip.width - 30;
    // 20 frames a sweep: about 2.4 cards' width a frame.
    constexpr int kSweep = 20;
    int frame = 0;
    double total = 0, worst = 0;
    std::vector<double> frames;
    std::size_t mostCards = 0;
    for (auto _ : state) {
        const int at = frame % (kSweep + 2);
        if (at == 0) {
            engine::Input::QueueMouseButton(0, true, {right, y});
        } else if (at <= kSweep) {
            engine::Input::QueueMouseMove({right + (left - right) * static_cast<float>(at) / kSweep, y});
        } else {
            engine::Input::QueueMouseButton(0, false, {left, y});
        }
        const auto start = Clock::now();
        Step();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        worst = std::max(worst, seconds);
        frames.push_back(seconds);
        mostCards = std::max(mostCards, screen->brewlingElements.size());
        ++frame;
    }
    int first = -1;
    if (!screen->brewlingElements.empty())
        first = screen->StripIndexOf(screen->brewlingElements.front()->savedBrewling.brewlingId);
    state.counters["frame_ms"] = 1000.0 * total / static_cast<double>(frame);
    state.counters["worst_ms"] = 1000.0 * worst;
    std::sort(frames.begin(), frames.end());
    state.counters["p99_ms"] = 1000.0 * frames[frames.size() * 99 / 100];
    state.counters["over_2ms"] = static_cast<double>(
        frames.end() - std::upper_bound(frames.begin(), frames.end(), 0.002));
    int stored = 0;
    for (int id = 1; id <= kBrewlings; ++id) stored += engine::DataFiles::Exists(BrewlingImages::GetPath(id)) ? 1 : 0;
    state.counters["portraits_stored"] = stored;
    state.counters["most_cards"] = static_cast<double>(mostCards);
    state.counters["reached_place"] = first;
}
BENCHMARK(BM_CardStripScroll)->Iterations(1200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
