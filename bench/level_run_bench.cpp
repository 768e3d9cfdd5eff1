// A whole level played on the executable, headless, every frame drawn: the
// first level's road (the mushroom cut and stirred in, the fox tuft dropped in,
// the wand waved, the game-over popup's Next to the garden), from a fresh data
// folder each time. Each iteration is one run of the game in a process of its
// own; its time is the processor time of that process, every thread counted
// (the software renderer's own draw on threads of their own), and wall_s is
// its real time beside it. The argument is the quality level given with
// --quality, -1 for none: the level the game starts at by itself, which
// start_level reports from the game's own log line.
// Run the levels side by side so the load falls on all of them alike:
//   bench_level_run --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// The closing line compares the start-up level with --quality 3 (medians).
// BREW_LEVEL_RUN_APP names another build's executable to time instead.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

struct Run {
    double cpuSeconds = 0, wallSeconds = 0;
    int startLevel = -1; // as the game's log says; -1 when it says nothing
    bool ok = false;
};

// The level named by the game's line "Graphics quality: starting at level N"
// or "Graphics quality: level N", whichever it wrote.
int StartLevel(const std::string& log) {
    for (const char* lead : {"Graphics quality: starting at level ", "Graphics quality: level "}) {
        const size_t at = log.find(lead);
        if (at != std::string::npos) return std::atoi(log.c_str() + at + std::char_traits<char>::length(lead));
    }
    return -1;
}

Run PlayLevel(int quality) {
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("brewlings-bench-level-run-" + std::to_string(getpid()));
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work / "data");
    const std::string log = (work / "log.txt").string();
    const char* app = std::getenv("BREW_LEVEL_RUN_APP");
    std::vector<std::string> args{app && *app ? app : BREW_APP_EXE,
                                  "--headless",
                                  "--ad-seconds",
                                  "0",
                                  "--data-dir",
                                  (work / "data").string(),
                                  "--input",
                                  std::string(BREW_SOURCE_DIR) + "/tests/app/scripts/roads/level_cutting.txt"};
    if (quality >= 0) {
        args.push_back("--quality");
        args.push_back(std::to_string(quality));
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run run;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    std::ifstream in(log);
    run.startLevel = StartLevel(std::string(std::istreambuf_iterator<char>(in), {}));
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::filesystem::remove_all(work);
    return run;
}

std::map<int, std::vector<double>> cpuByQuality;

void BM_LevelRun(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    Run last;
    double wall = 0;
    for (auto _ : state) {
        last = PlayLevel(quality);
        if (!last.ok) {
            state.SkipWithError("the game did not finish the level's road");
            return;
        }
        state.SetIterationTime(last.cpuSeconds);
        wall += last.wallSeconds;
        cpuByQuality[quality].push_back(last.cpuSeconds);
    }
    state.counters["wall_s"] = wall / static_cast<double>(state.iterations());
    state.counters["start_level"] = last.startLevel;
}
BENCHMARK(BM_LevelRun)
    ->ArgName("quality")
    ->Arg(-1)
    ->Arg(3)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto& byDefault = cpuByQuality[-1];
    const auto& lowest = cpuByQuality[3];
    if (!byDefault.empty() && !lowest.empty())
        std::printf("start-up level / --quality 3, processor time: %.2f (medians of %zu and %zu runs; goal at most "
                    "1.3)\n",
                    Median(byDefault) / Median(lowest), byDefault.size(), lowest.size());
    return 0;
}
