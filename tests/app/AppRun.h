#pragma once
// Running the built game executable from a test, and reading what it left:
// its saved store, its log and its pictures.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <iostream>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Png.h"
#include "tests/support/ScreenCheckPolicy.h"

extern char** environ;

namespace app_run {

inline std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("brewlings-app-" + std::to_string(getpid()) + "-" + name))
        .string();
}

// A run that died of a signal says so first, with the sanitizer's summary
// and the first lines of its report: a long log is cut in the middle where a
// failure is shown, and that is where the report would lie.
inline std::string EndedBySignal(int signal, const std::string& log) {
    std::string head = "[the app was ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")]\n";
    std::istringstream lines(log);
    std::string line;
    int reportLines = 0;
    while (std::getline(lines, line)) {
        const bool starts = line.find("ERROR: AddressSanitizer") != std::string::npos ||
                            line.find("ERROR: LeakSanitizer") != std::string::npos ||
                            line.find("runtime error:") != std::string::npos;
        if (starts && reportLines == 0) reportLines = 12;
        if (reportLines > 0) {
            head += "  " + line + "\n";
            --reportLines;
        } else if (line.find("SUMMARY: ") != std::string::npos || line.find("terminate called") != std::string::npos) {
            head += "  " + line + "\n";
        }
    }
    return head;
}

// The wait status of the app run with these arguments (no shell in between)
// and these extra environment entries ("NAME=value"); what it wrote to
// standard error goes to *errors when asked for; it runs in the folder
// `workingDir` when one is given. -1 when it could not be started.
inline int RunAppWaitStatus(std::vector<std::string> args, std::string* errors, const std::string& workingDir,
                            const std::vector<std::string>& extraEnv) {
    args.insert(args.begin(), BREW_APP_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy(extraEnv);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    for (auto& e : envCopy)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string errorFile = TempPath("stderr-" + std::to_string(std::rand()) + ".txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errors) posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, BREW_APP_EXE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (errors) {
        std::ifstream in(errorFile);
        *errors = std::string(std::istreambuf_iterator<char>(in), {});
        std::filesystem::remove(errorFile);
        if (WIFSIGNALED(status)) *errors = EndedBySignal(WTERMSIG(status), *errors) + *errors;
    }
    return status;
}

// The exit status of the app run with these arguments, as RunAppWaitStatus
// runs it; -1 when it did not exit by itself.
inline int RunApp(std::vector<std::string> args, std::string* errors = nullptr,
                  const std::string& workingDir = "") {
    const int status = RunAppWaitStatus(std::move(args), errors, workingDir, {});
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One pixel's colour (RGB), counted from the top left.
inline std::array<int, 3> PixelAt(const engine::ImageRGBA& img, int x, int yFromTop) {
    const std::uint8_t* p = &img.pixels[(static_cast<size_t>(yFromTop) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// A rectangle of a screenshot, in pixels from the top left, and the colour
// most of it must show. Answers what is wrong, or "" when at least `share` of
// its pixels lie within `tolerance` of the colour on every channel.
struct Region {
    int x0, y0, x1, y1;
    std::array<int, 3> colour;
};
inline std::string CheckRegion(const engine::ImageRGBA& img, const Region& r, double share = 0.8, int tolerance = 24) {
    int inside = 0, total = 0;
    std::array<long, 3> sum{0, 0, 0};
    for (int y = std::max(0, r.y0); y < std::min<int>(r.y1, img.height); ++y)
        for (int x = std::max(0, r.x0); x < std::min<int>(r.x1, img.width); ++x) {
            auto c = PixelAt(img, x, y);
            ++total;
            bool near = true;
            for (int k = 0; k < 3; ++k) {
                sum[k] += c[k];
                near = near && std::abs(c[k] - r.colour[k]) <= tolerance;
            }
            inside += near;
        }
    if (total == 0) return "the region lies outside the picture";
    if (inside >= share * total) return "";
    std::ostringstream out;
    out << "only " << inside << " of " << total << " pixels near (" << r.colour[0] << "," << r.colour[1] << ","
        << r.colour[2] << "); the mean is (" << sum[0] / total << "," << sum[1] / total << "," << sum[2] / total << ")";
    return out.str();
}

// A saved text value of a data folder's store, if there is one.
inline std::optional<std::string> SavedString(const std::string& dataDir, const std::string& key) {
    engine::KeyValueStore store;
    if (!store.Open(dataDir + "/savedata.db")) return std::nullopt;
    std::optional<std::string> value;
    if (store.HasKey(key)) value = store.GetString(key, "");
    store.Close();
    return value;
}

// Copies the pictures in `folder` to the folder $BREW_REPLAY_PICTURES names,
// if it names one, as "<prefix>-<picture>": the README's screenshots come
// from there.
inline void KeepPictures(const std::string& folder, const std::string& prefix) {
    const char* keep = std::getenv("BREW_REPLAY_PICTURES");
    if (!keep || !*keep) return;
    std::error_code ec;
    std::filesystem::create_directories(keep, ec);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".png")
            std::filesystem::copy_file(entry.path(),
                                       std::filesystem::path(keep) / (prefix + "-" + entry.path().filename().string()),
                                       std::filesystem::copy_options::overwrite_existing, ec);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the executable's screen check (--check-screens) found on a picture in
// `folder`: nothing a player cannot read or press. The report is looked at
// once (a later run that takes a picture of the same name writes a new one).
// A picture of something laid over the game on purpose (the developers'
// menu) names it in `over`: findings of what it covers are expected there.
inline void ExpectScreenCheck(const std::string& folder, const std::string& picture, const std::string& road,
                              const std::string& over = "") {
    const std::string report = folder + "/" + picture + ".check.json", seen = report + ".seen";
    std::error_code ec;
    if (!std::filesystem::exists(report) && std::filesystem::exists(seen)) return; // looked at already
    const auto findings = nlohmann::json::parse(ReadFile(report), nullptr, false);
    std::filesystem::rename(report, seen, ec);
    if (!findings.is_array()) {
        ADD_FAILURE() << road << ", " << picture << ": no screen check beside the picture";
        return;
    }
    std::string listed;
    int unexpected = 0;
    for (const auto& f : findings) {
        const std::string detail = f.value("detail", "");
        // What it covers, and its own texts running into what lies under them.
        if (!over.empty() && (detail.find("covered by " + over) != std::string::npos ||
                              detail.find("is taken by " + over) != std::string::npos ||
                              detail.find("drawn over by " + over) != std::string::npos ||
                              (f.value("kind", "") == "overlap" && f.value("path", "").starts_with(over))))
            continue;
        ++unexpected;
        listed += "  " + f.value("kind", "") + ": \"" + f.value("text", "") + "\" at " + f.value("path", "") + ": " +
                  detail + "\n";
    }
    if (unexpected == 0) return;
    const std::string message = road + ", " + picture + ": what a player cannot read or press\n" + listed;
    if (testing_support::kScreenFindingsFail)
        ADD_FAILURE() << message;
    else
        std::cerr << "screen check (not yet failing): " << message;
}

// Every screen check left in `folder` (the pictures a road took and did not look at).
inline void ExpectScreenChecks(const std::string& folder, const std::string& road) {
    constexpr std::string_view suffix = ".check.json";
    std::vector<std::string> pictures;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (const std::string file = entry.path().filename().string();
            file.size() > suffix.size() && file.ends_with(suffix))
            pictures.push_back(file.substr(0, file.size() - suffix.size()));
    for (const auto& picture : pictures) ExpectScreenCheck(folder, picture, road);
}

} // namespace app_run
