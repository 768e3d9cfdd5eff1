// The game writes a burst of values and then saves (a garden save, a finished
// level); the burst plus the save must stay well inside a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"

namespace {

std::string MakeFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "brewbench-XXXXXX").string();
    return mkdtemp(templ.data()) ? templ : std::string();
}

// range(0) = 1: the burst ends with a Save; 0: the writes alone (each one
// already committed, safe against a crash but not yet synced to disk).
void BM_HundredWritesAndSave(benchmark::State& state) {
    const bool save = state.range(0) != 0;
    const std::string folder = MakeFolder();
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i)
        keys.push_back("PlayerData:key" + std::to_string(i));
    const std::string text(200, 'g');
    {
        engine::KeyValueStore store;
        store.Open(folder + "/bench.db");
        int round = 0;
        for (auto _ : state) {
            ++round;
            for (int i = 0; i < 100; ++i) {
                if (i % 4 == 0)
                    store.SetString(keys[i], text);
                else
                    store.SetInt(keys[i], round + i);
            }
            if (save) benchmark::DoNotOptimize(store.Save());
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HundredWritesAndSave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_HundredReads(benchmark::State& state) {
    const std::string folder = MakeFolder();
    {
        engine::KeyValueStore store;
        store.Open(folder + "/bench.db");
        std::vector<std::string> keys;
        for (int i = 0; i < 100; ++i) {
            keys.push_back("PlayerData:key" + std::to_string(i));
            store.SetInt(keys.back(), i);
        }
        for (auto _ : state) {
            int sum = 0;
            for (auto& k : keys)
                sum += store.GetInt(k, 0);
            benchmark::DoNotOptimize(sum);
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HundredReads)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
