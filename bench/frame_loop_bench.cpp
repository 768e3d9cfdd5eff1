// One frame of the loop with a crowd of behaviours and routines, the load a
// busy garden puts on it.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {
// Update is a single addition, so the time measured is mostly the loop's cost of reaching each
// behaviour.
class Ticker : public Behaviour {
public:
    float value = 0;
    void Update() override { value += 1.0f; }
};

// Never finishes: each pass counts once, then suspends twice, for the next frame and for the end
// of a frame. The counter it points to must outlive every resumption.
Routine Waiter(int* counter) {
    for (;;) {
        ++*counter;
        co_await WaitForNextFrame{};
        co_await WaitForEndOfFrame{};
    }
}

void BM_FrameLoop(benchmark::State& state) {
    World& world = World::Get();
    world.Reset();
    world.SetFixedFrameDelta(1.0f / 60.0f);
    const int behaviours = static_cast<int>(state.range(0));
    const int routines = static_cast<int>(state.range(1));
    std::vector<Ref<Ticker>> tickers;
    for (int i = 0; i < behaviours; ++i) tickers.push_back(GameObject::Create("b")->AddComponent<Ticker>());
    int counter = 0;
    // Deals the routines out in turn. With 10000 behaviours and 1000 routines, the first 1000
    // tickers get one each. At least one behaviour is needed, or the remainder divides by zero.
    for (int i = 0; i < routines; ++i) tickers[static_cast<size_t>(i) % tickers.size()]->StartRoutine(Waiter(&counter));
    world.Step(3);
    for (auto _ : state) {
        world.Step();
        benchmark::DoNotOptimize(counter);
    }
    // Read before the reset, while the routines still belong to the world.
    state.counters["routines"] = static_cast<double>(world.runningRoutineCount());
    world.Reset();
}
BENCHMARK(BM_FrameLoop)->Args({10000, 1000})->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
